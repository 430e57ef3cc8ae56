/*
 * Fetches the desktop shell's table of entries from its module and accepts it only when the ABI
 * number, the size of DesktopOptions and both needed function pointers check out. LoadDesktopShell
 * hands out the accepted table or the stored reason.
 */
#include "app/desktop_loader.h"

#include "platform/core/modules.h"
#include "platform/desktop/desktop_module.h"

namespace sl {

namespace {

struct Loaded {
    const DesktopShellEntries* entries = nullptr;
    std::string error;
};

Loaded Open() {
    Loaded out;
    std::string why;
    using EntriesFn = const DesktopShellEntries* (*)();
    auto fn = reinterpret_cast<EntriesFn>(
        LoadModuleSymbol(kDesktopModuleFile, "SL_DESKTOP_MODULE", "sl_desktop_shell_entries", why));
    if (!fn) {
        out.error = "the desktop shell " + why;
        return out;
    }
    const DesktopShellEntries* e = fn();
    if (!e || e->abi != kDesktopShellAbi || e->optionsSize != sizeof(DesktopOptions) ||
        !e->windowSystemAvailable || !e->run) {
        out.error = "the desktop shell " + std::string(kDesktopModuleFile) +
                    " belongs to another build of the game (rebuild or reinstall it)";
        return out;
    }
    out.entries = e;
    return out;
}

}  // namespace

const DesktopShellEntries* LoadDesktopShell(std::string& error) {
    // A function-local static runs Open on the first call only, so a failed load is not tried
    // again.
    static const Loaded loaded = Open();
    if (!loaded.entries) error = loaded.error;
    return loaded.entries;
}

}  // namespace sl
