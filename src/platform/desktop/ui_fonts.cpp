#include "platform/desktop/ui_fonts.h"

#include <imgui.h>

#include <filesystem>

namespace sl {

bool LoadUiFonts() {
    ImGuiIO& io = ImGui::GetIO();
    for (ImFont* f : io.Fonts->Fonts)
        if (f->FontSize >= kUiFontPixels) return true;  // loaded before
    // The inspector keeps the small built-in font; it must be the first one in the atlas.
    if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
    const char* candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* file : candidates) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        if (io.Fonts->AddFontFromFileTTF(file, kUiFontPixels)) return true;
    }
    return false;
}

}  // namespace sl
