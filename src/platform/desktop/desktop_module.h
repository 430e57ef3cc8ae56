#pragma once
// The desktop shell as a module the game's binary opens only when it needs a window. A
// headless run (tests, scenarios, benchmarks, servers) then never loads the window, GL and
// sound libraries and everything they pull in, which took most of its start-up.
#include <cstddef>
#include <string>

#include "platform/desktop/desktop_shell.h"

namespace sl {

// Raised whenever the entries or DesktopOptions change shape, so that a binary never runs a
// module of another build.
inline constexpr int kDesktopShellAbi = 1;

// The module's file name, beside the binary in the build and under lib/streetline when
// installed.
inline constexpr const char* kDesktopModuleFile = "streetline-desktop.so";

struct DesktopShellEntries {
    int abi = kDesktopShellAbi;
    std::size_t optionsSize = sizeof(DesktopOptions);
    bool (*windowSystemAvailable)(std::string& why) = nullptr;
    bool (*run)(Engine& engine, const DesktopOptions& options, int& exitCode,
                std::string& error) = nullptr;
};

}  // namespace sl

// The one symbol the binary looks up in the module.
extern "C" const sl::DesktopShellEntries* sl_desktop_shell_entries();
