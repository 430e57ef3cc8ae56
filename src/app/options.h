#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

struct AppOptions {
    bool headless = false;
    std::optional<double> seconds;  // headless: stop after this much real (unscaled) game time
    std::optional<int64_t> frames;  // headless: stop after this many frames
    float frameDt = 1.0f / 60.0f;   // headless frame time
    std::filesystem::path saveDir;
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    std::filesystem::path scenario;
    bool window = false;  // run the scenario in the desktop shell (real time, with sound)
    std::string scene;    // start here instead of build index 0
    std::filesystem::path dumpState;
    bool fullscreen = false;
    int width = 1280, height = 720;
    bool sizeGiven = false;  // --size was on the command line
    std::filesystem::path sandbox;
    std::string remoteConfig;
    std::filesystem::path screenshot;
    double screenshotAt = 1.0;
    int fpsCap = 0;
    std::filesystem::path soundFile;  // desktop: the sound into this WAV, on the game's clock
    std::filesystem::path replay;     // play this replay file back
    std::optional<double> replayAt;   // viewer: start paused this many race seconds in
};

// Parses the command line. Returns an exit status when the run should end at once (--help,
// bad arguments), nothing to go on.
// Every mistake is one line naming the option.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& out);

// The arguments a scenario's first line carries ({"op":"args","argv":[...]}); nothing for any
// other line, which the scenario reader then checks and reports with its line number.
std::vector<std::string> ScenarioArgsFromLine(std::string_view line);

}  // namespace sl
