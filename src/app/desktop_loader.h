#pragma once
// Opens the desktop shell's module (platform/desktop/desktop_module.h) the first time a window
// is wanted.
#include <string>

namespace sl {

struct DesktopShellEntries;

// The module's entries, or null with the reason (the files tried, the loader's message) in
// `error`. Looked for beside the binary, then in ../lib/streetline; SL_DESKTOP_MODULE names
// another file. Opened once; later calls return the same entries (or the same error).
const DesktopShellEntries* LoadDesktopShell(std::string& error);

}  // namespace sl
