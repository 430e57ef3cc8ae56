/*
 * Fills one static table with the desktop shell's functions on first use and returns its address.
 */
#include "platform/desktop/desktop_module.h"

extern "C" const sl::DesktopShellEntries* sl_desktop_shell_entries() {
    static const sl::DesktopShellEntries entries = [] {
        sl::DesktopShellEntries e;
        e.windowSystemAvailable = &sl::WindowSystemAvailable;
        e.run = &sl::RunDesktop;
        return e;
    }();
    return &entries;
}
