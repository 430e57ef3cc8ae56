/*
 * Builds shell command lines that start the game under xvfb-run and turns the result into an exit
 * status. CaptureScreenshot adds the picture and save options, goes through RunOnVirtualScreen and
 * loads the file the run leaves behind.
 */
#include "support/virtual_screen.h"

#include <sys/wait.h>

#include <cstdlib>

#include "platform/render/texture.h"

namespace sl {

bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

int RunOnVirtualScreen(const std::string& args, const std::filesystem::path& log,
                       const std::string& env) {
    const std::string bin = std::string(SL_BINARY_DIR) + "/bin/streetline";
    // The test runner's main sets SL_HEADLESS, which the child would inherit. The caller's env
    // comes after ASAN_OPTIONS, so it can override it.
    const std::string cmd = "env -u SL_HEADLESS ASAN_OPTIONS=detect_leaks=0 " + env +
                            " xvfb-run -a -s '-screen 0 1280x720x24' '" + bin + "' " + args +
                            " > '" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::shared_ptr<Texture2D> CaptureScreenshot(const std::string& args,
                                             const std::filesystem::path& dir, double atSeconds,
                                             int& exitCode, const std::string& size) {
    // A picture left by an earlier run would otherwise pass for this run's.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path shot = dir / "shot.png";
    exitCode = RunOnVirtualScreen(args + " --size " + size + " --screenshot '" + shot.string() +
                                      "' --at " + std::to_string(atSeconds) + " --save-dir '" +
                                      (dir / "save").string() + "'",
                                  dir / "log.txt");
    std::string error;
    return std::filesystem::exists(shot) ? LoadPng(shot, error) : nullptr;
}

}  // namespace sl
