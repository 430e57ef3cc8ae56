/*
 * Turns the command line into AppOptions with CLI11. Arguments carried by a scenario's first line
 * are merged in first, so that the real command line overrides them, and the whole list is then
 * parsed in one go. Some options are bound straight to the caller's struct; others land in locals
 * and are copied over once the parse has succeeded. A returned status means the run ends there,
 * and the struct may then be only partly filled.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "scenes/registry.h"

namespace sl {

namespace {
// A scenario may carry its own arguments on its first line:
//   {"op":"args","argv":["--scene","testdrive"]}
// Anything else on the first line is left to the scenario reader, which names the line.
std::vector<std::string> ScenarioArgs(const std::string& file) {
    std::ifstream in(file);
    std::string first;
    // An unreadable or empty file simply gives no arguments. A missing one is still reported, by
    // the ExistingFile check on --scenario during the parse.
    if (!in || !std::getline(in, first)) return {};
    return ScenarioArgsFromLine(first);
}

// "expected seconds from 0.001 to 1e9, got -5": CLI11 puts the option's name in front.
template <class T>
CLI::Validator Between(T low, T high, std::string what) {
    // CLI11 takes an empty result as a pass and other text as the error. The lambda copies the
    // bounds and the wording because the validator is kept by the option after Between has
    // returned.
    return CLI::Validator(
        [=](const std::string& text) {
            T v{};
            // Both ends are allowed. The range test is negated as a whole so that NaN, for which
            // both comparisons are false, is refused; testing v < low || v > high would let it
            // through.
            if (!CLI::detail::lexical_cast(text, v) || !(v >= low && v <= high)) {
                std::ostringstream out;
                out << "expected " << what << " from " << low << " to " << high << ", got " << text;
                return out.str();
            }
            return std::string();
        },
        "");
}

std::string SceneList() {
    std::string out = "scenes for --scene:\n";
    for (const SceneSummary& s : GameSceneSummaries()) {
        std::string name = "  " + s.name;
        // Pads the name to a column of 16 but keeps at least one space after a longer one: "
        // testdrive" has 11 characters and gets 5 spaces, while a line start of 20 characters
        // grows to 21.
        name.resize(std::max<size_t>(name.size() + 1, 16), ' ');
        out += name + s.about + "\n";
    }
    return out;
}
}  // namespace

std::vector<std::string> ScenarioArgsFromLine(std::string_view line) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which is not an
    // object, so it leaves by the same test as a list or a number.
    auto j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (!j.is_object()) return {};
    auto op = j.find("op");
    auto argv = j.find("argv");
    if (op == j.end() || !op->is_string() || *op != "args" || argv == j.end() || !argv->is_array())
        return {};
    std::vector<std::string> out;
    // Items that are not strings are dropped, so a number has to be quoted: ["--seed","7"].
    for (auto& a : *argv)
        if (a.is_string()) out.push_back(a.get<std::string>());
    return out;
}

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& o) {
    CLI::App app{
        "Streetline: a driving game.\n"
        "Without options it opens the game in a window. Without a display it says how to get "
        "one and runs a short demo on a throwaway save; --headless runs on a virtual clock "
        "without window or sound, on the real save.",
        "streetline"};
    // Options copy these defaults when they are added, so this has to stand before the first
    // add_option. Taking the last value is what lets a repeated option override an earlier one
    // instead of being an error.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer(SceneList() +
               "\nexit status: 0 done, 1 a scenario expectation or the screenshot failed, 2 bad "
               "arguments, content or scenario, 3 no window could be opened, 4 the save cannot "
               "be used");
    std::string size;
    double seconds = 0;
    int64_t frames = 0;
    std::string saveDir, dataDir, scenario, dumpState, sandbox, screenshot;
    app.add_flag("--headless", o.headless, "run without a window or sound device");
    app.add_option("--seconds", seconds, "headless: stop after S seconds of game time")
        ->check(Between(1e-3, 1e9, "seconds"));
    app.add_option("--frames", frames, "headless: stop after N frames")
        ->check(Between<int64_t>(0, int64_t(1) << 53, "a frame count"));
    app.add_option("--frame-dt", o.frameDt,
                   "headless or with --sound-file: seconds per frame (default 1/60)")
        ->check(Between(0.0001, 1.0, "seconds"));
    app.add_option("--save-dir", saveDir, "folder of the save (preference store and log)")
        ->check(
            [](const std::string& dir) {
                // A folder that does not exist yet passes; only an existing path of another kind
                // is refused. The error_code overloads keep a path that cannot be examined from
                // throwing.
                std::error_code ec;
                bool file =
                    std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec);
                return file ? "not a folder: " + dir : std::string();
            },
            "DIR");
    app.add_option("--data-dir", dataDir, "folder of the game's content (assets/)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--seed", o.seed, "seed of the random numbers");
    app.add_option("--scenario", scenario, "drive a headless run with a JSON-lines script")
        ->check(CLI::ExistingFile);
    app.add_flag("--window", o.window,
                 "run the scenario in a window with sound, in real time (sound tests)");
    std::vector<std::string> sceneNames;
    for (const SceneSummary& s : GameSceneSummaries()) sceneNames.push_back(s.name);
    app.add_option("--scene", o.scene, "start in this scene (listed below)")
        ->check(
            [sceneNames](const std::string& name) {
                bool known =
                    std::find(sceneNames.begin(), sceneNames.end(), name) != sceneNames.end();
                return known ? std::string() : "no scene named '" + name + "'";
            },
            "");
    app.add_option("--dump-state", dumpState, "write the state as JSON at the end of the run");
    app.add_flag("--fullscreen", o.fullscreen, "desktop: full-screen window");
    app.add_option("--size", size, "desktop: window size WxH (default 1280x720)");
    app.add_option("--sandbox", sandbox,
                   "behaviour profile of the outside services: a JSON file, or the name of one "
                   "under <data>/sandbox/");
    app.add_option("--remote-config", o.remoteConfig, "address of the remote configuration");
    CLI::Option* shot =
        app.add_option("--screenshot", screenshot, "desktop: save a screenshot (PNG) and quit");
    // Giving --at without --screenshot is a parse error, because of needs().
    app.add_option("--at", o.screenshotAt, "desktop: seconds after start for --screenshot")
        ->check(Between(0.0, 86400.0, "seconds"))
        ->needs(shot);
    std::string replay;
    app.add_option("--replay", replay, "play back a replay file (from the save's replays/)");
    double replayAt = 0;
    app.add_option("--replay-at", replayAt,
                   "viewer: start paused this many seconds into the replay")
        ->check(Between(0.0, 1e6, "seconds"));
    app.set_version_flag("--version", std::string("streetline ") + SL_VERSION);
    std::string soundFile;
    app.add_option("--sound-file", soundFile,
                   "desktop: write the sound to this WAV file instead of playing it, mixed on "
                   "the game's clock (frames of --frame-dt)");
    app.add_option("--fps-cap", o.fpsCap, "desktop: frame rate cap (0 = vsync only)")
        ->check(Between(0, 1000, "frames per second"));

    // The vector form of CLI11's parse reads from the back, so the command line is stored last
    // argument first.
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
        // --help and --version print and end the run with 0; a mistake is one line.
        if (e.get_exit_code() == 0) return app.exit(e);
        Log::Error(std::string(e.what()) + " (streetline --help lists the options)");
        return 2;
    }
    // The count tells an option that was given from one left out, which stays empty so that the
    // run can choose its own bound. A given --frames 0 is therefore a real limit of no frames.
    if (app.count("--seconds")) o.seconds = seconds;
    if (app.count("--frames")) o.frames = frames;
    o.saveDir = saveDir;
    o.dataDir = dataDir;
    o.scenario = scenario;
    o.dumpState = dumpState;
    o.sandbox = sandbox;
    o.screenshot = screenshot;
    o.replay = replay;
    o.soundFile = soundFile;
    if (app.count("--replay-at")) o.replayAt = replayAt;
    if (!size.empty()) {
        int w = 0, h = 0;
        char rest = 0;
        // The extra %c catches trailing text: "1280x720" converts two items and passes,
        // "1280x720p" converts three and "1280" only one, so both are refused.
        if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 160 || h < 120 ||
            w > 16384 || h > 16384) {
            Log::Error("--size wants WxH from 160x120 to 16384x16384, for example 1280x720 (got '" +
                       size + "')");
            return 2;
        }
        o.width = w;
        o.height = h;
        o.sizeGiven = true;
    }
    return std::nullopt;
}

}  // namespace sl
