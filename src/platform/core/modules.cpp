/*
 * Finds a shared library, opens it and hands back the address of one symbol. The first candidate
 * path that exists decides the outcome: if it fails to open or lacks the symbol, later candidates
 * are not tried. Failures return null with the reason in `error`.
 */
#include "platform/core/modules.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace sl {

namespace {

namespace fs = std::filesystem;

// A variable set to an empty string counts as unset. If the link to the running binary cannot be
// read the list is empty, which the caller reports as an unknown folder.
std::vector<fs::path> Candidates(const char* file, const char* envOverride) {
    if (const char* named = envOverride ? std::getenv(envOverride) : nullptr; named && *named)
        return {named};
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path dir = self.parent_path();
    return {dir / file, dir / ".." / "lib" / "streetline" / file};
}

}  // namespace

void* LoadModuleSymbol(const char* file, const char* envOverride, const char* symbol,
                       std::string& error) {
    std::string tried;
    for (const fs::path& path : Candidates(file, envOverride)) {
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + path.lexically_normal().string();
            continue;
        }
        // RTLD_NOW binds the module's functions here, so a missing one fails this call rather than
        // a later use.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = path.string() + " cannot be loaded: " + (why ? why : "unknown reason");
            return nullptr;
        }
        void* sym = dlsym(handle, symbol);
        if (!sym) {
            error = path.string() + " has no " + symbol + " (a module of another build?)";
            return nullptr;
        }
        return sym;
    }
    error = std::string(file) + " was not found (" +
            (tried.empty() ? std::string("the binary's folder is unknown") : tried) + ")";
    return nullptr;
}

}  // namespace sl
