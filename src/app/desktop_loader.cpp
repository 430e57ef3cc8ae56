#include "app/desktop_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/desktop/desktop_module.h"

namespace sl {

namespace {

namespace fs = std::filesystem;

fs::path BinaryDir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

std::vector<fs::path> Candidates() {
    if (const char* named = std::getenv("SL_DESKTOP_MODULE"); named && *named) return {named};
    const fs::path dir = BinaryDir();
    if (dir.empty()) return {};
    return {dir / kDesktopModuleFile, dir / ".." / "lib" / "streetline" / kDesktopModuleFile};
}

struct Loaded {
    const DesktopShellEntries* entries = nullptr;
    std::string error;
};

Loaded Open() {
    Loaded out;
    std::string tried;
    for (const fs::path& file : Candidates()) {
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            tried += (tried.empty() ? "" : ", ") + file.lexically_normal().string();
            continue;
        }
        // The module stays loaded for the life of the process: nothing closes it.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            out.error = "the desktop shell " + file.string() +
                        " cannot be loaded: " + (why ? why : "unknown reason");
            return out;
        }
        using EntriesFn = const DesktopShellEntries* (*)();
        auto fn = reinterpret_cast<EntriesFn>(dlsym(handle, "sl_desktop_shell_entries"));
        const DesktopShellEntries* e = fn ? fn() : nullptr;
        if (!e || e->abi != kDesktopShellAbi || e->optionsSize != sizeof(DesktopOptions) ||
            !e->windowSystemAvailable || !e->run) {
            out.error = "the desktop shell " + file.string() +
                        " belongs to another build of the game (rebuild or reinstall it)";
            return out;
        }
        out.entries = e;
        return out;
    }
    out.error = "the desktop shell " + std::string(kDesktopModuleFile) + " was not found (" +
                (tried.empty() ? std::string("the binary's folder is unknown") : tried) + ")";
    return out;
}

}  // namespace

const DesktopShellEntries* LoadDesktopShell(std::string& error) {
    static const Loaded loaded = Open();
    if (!loaded.entries) error = loaded.error;
    return loaded.entries;
}

}  // namespace sl
