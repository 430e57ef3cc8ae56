/*
 * Reads the window's back buffer through OpenGL and writes it as a PNG, so it has to run after
 * drawing and before the buffers are swapped.
 */
#include "platform/desktop/screenshot.h"

#include <epoxy/gl.h>

#include <vector>

#include "platform/render/texture.h"

namespace sl {

bool SaveWindowPng(const std::filesystem::path& file, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "cannot take a screenshot of an empty window";
        return false;
    }
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, bottom row first, to match the buffer's width × height × 4
    // bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the window is opaque
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    return SavePng(file, width, height, pixels, error);
}

}  // namespace sl
