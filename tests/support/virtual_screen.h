#pragma once
// The real game binary on a virtual X server, for the tests that look at what the desktop shell
// draws or plays. The test runner marks the environment headless; the shell under test must not
// be. Under the sanitizer build, leak checks are off for the child: the window, GL and sound
// stacks' system libraries keep allocations of their own, and our code's leaks are checked by
// every other test.
#include <filesystem>
#include <memory>
#include <string>

namespace sl {

class Texture2D;

// Whether xvfb-run is on the PATH.
bool HaveXvfb();

// Runs the game under a 1280 × 720 virtual screen with `args` (already quoted where needed),
// stdout and stderr into `log`; `env` is put before it (VAR=value ...). The exit status, or -1
// when the game did not exit normally.
int RunOnVirtualScreen(const std::string& args, const std::filesystem::path& log,
                       const std::string& env = "");

// Runs the game with `args` plus a window of `size`, a screenshot at `atSeconds` into
// `dir`/shot.png and the save in `dir`/save (`dir` is emptied first; its log.txt has the output).
// The screenshot, or null when none was written; `exitCode` is the run's status.
std::shared_ptr<Texture2D> CaptureScreenshot(const std::string& args,
                                             const std::filesystem::path& dir, double atSeconds,
                                             int& exitCode, const std::string& size = "640x360");

}  // namespace sl
