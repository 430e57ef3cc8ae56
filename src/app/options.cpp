#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

namespace sl {

namespace {
// A scenario may carry its own arguments on its first line:
//   {"op":"args","argv":["--scene","testdrive"]}
std::vector<std::string> ScenarioArgs(const std::string& file) {
    std::ifstream in(file);
    std::string first;
    if (!in || !std::getline(in, first)) return {};
    auto j = nlohmann::json::parse(first, nullptr, false);
    if (!j.is_object() || j.value("op", "") != "args" || !j.contains("argv") ||
        !j["argv"].is_array())
        return {};
    std::vector<std::string> out;
    for (auto& a : j["argv"])
        if (a.is_string()) out.push_back(a.get<std::string>());
    return out;
}
}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& o) {
    CLI::App app{
        "Streetline: an open-world driving game.\n"
        "Without options it opens the game in a window; with --headless (automatic when "
        "there is no display) it runs on a virtual clock without window or sound.",
        "streetline"};
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string size;
    double seconds = 0;
    int64_t frames = 0;
    std::string saveDir, dataDir, scenario, dumpState, sandbox, screenshot;
    app.add_flag("--headless", o.headless, "run without a window or sound device");
    app.add_option("--seconds", seconds, "headless: stop after S seconds of game time");
    app.add_option("--frames", frames, "headless: stop after N frames");
    app.add_option("--frame-dt", o.frameDt, "headless: seconds per frame (default 1/60)")
        ->check(CLI::Range(0.0001, 1.0));
    app.add_option("--save-dir", saveDir, "folder of the save (preference store and log)");
    app.add_option("--data-dir", dataDir, "folder of the game's content (assets/)");
    app.add_option("--seed", o.seed, "seed of the random numbers");
    app.add_option("--scenario", scenario, "drive a headless run with a JSON-lines script")
        ->check(CLI::ExistingFile);
    app.add_flag("--window", o.window,
                 "run the scenario in a window with sound, in real time (sound tests)");
    app.add_option("--scene", o.scene, "start in this scene (development and tests)");
    app.add_option("--dump-state", dumpState, "write the state as JSON at the end of the run");
    app.add_flag("--fullscreen", o.fullscreen, "desktop: full-screen window");
    app.add_option("--size", size, "desktop: window size WxH (default 1280x720)");
    app.add_option("--sandbox", sandbox, "behaviour profile of the outside services (JSON)");
    app.add_option("--remote-config", o.remoteConfig, "address of the remote configuration");
    app.add_option("--screenshot", screenshot, "desktop: save a screenshot (PNG) and quit");
    app.add_option("--at", o.screenshotAt, "desktop: seconds after start for --screenshot");
    std::string replay;
    app.add_option("--replay", replay, "play back a replay file (from the save's replays/)");
    double replayAt = 0;
    app.add_option("--replay-at", replayAt,
                   "viewer: start paused this many seconds into the replay")
        ->check(CLI::Range(0.0, 1e6));
    app.set_version_flag("--version", std::string("streetline ") + SL_VERSION);
    app.add_option("--fps-cap", o.fpsCap, "desktop: frame rate cap (0 = vsync only)");

    std::vector<std::string> args;
    for (int i = argc - 1; i >= 1; --i) args.push_back(argv[i]);
    // Scenario arguments go first so the command line can override them.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--scenario") {
            auto extra = ScenarioArgs(argv[i + 1]);
            for (auto it = extra.begin(); it != extra.end(); ++it) args.push_back(*it);
            // CLI11 takes arguments in reverse order.
            std::reverse(args.end() - long(extra.size()), args.end());
            break;
        }
    }
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (app.count("--seconds")) o.seconds = seconds;
    if (app.count("--frames")) o.frames = frames;
    o.saveDir = saveDir;
    o.dataDir = dataDir;
    o.scenario = scenario;
    o.dumpState = dumpState;
    o.sandbox = sandbox;
    o.screenshot = screenshot;
    o.replay = replay;
    if (app.count("--replay-at")) o.replayAt = replayAt;
    if (!size.empty()) {
        int w = 0, h = 0;
        if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 160 || h < 120 || w > 16384 ||
            h > 16384) {
            std::cerr << "streetline: --size wants WxH, for example 1280x720 (got '" << size
                      << "')\n";
            return 2;
        }
        o.width = w;
        o.height = h;
        o.sizeGiven = true;
    }
    return std::nullopt;
}

}  // namespace sl
