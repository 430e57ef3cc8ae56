#include "app/app.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/options.h"
#include "app/replay_run.h"
#include "app/scenario.h"
#include "app/shell.h"
#include "app/user_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "replay/race_replay.h"
#include "replay/replay_viewer.h"
#include "scenes/registry.h"
#ifdef SL_HAVE_DESKTOP
#include "app/desktop_loader.h"
#include "platform/desktop/desktop_module.h"
#endif

namespace sl {

namespace {

namespace fs = std::filesystem;

// Exit statuses (also in --help).
constexpr int kBadInput = 2;  // arguments, content or a scenario line
constexpr int kNoWindow = 3;
constexpr int kSaveUnusable = 4;

// The content folder (FindDataDir's search), and where it came from, for the message when it
// is missing.
std::pair<fs::path, std::string> LocateDataDir(const fs::path& given) {
    if (!given.empty()) return {given, "--data-dir"};
    if (const char* env = std::getenv("SL_DATA_DIR"); env && *env) return {env, "SL_DATA_DIR"};
    return {FindDataDir(given), "the installed game or the build"};
}

bool WriteDump(Engine& engine, const fs::path& file) {
    std::ofstream out(file);
    if (!out) {
        Log::Error("cannot write the state dump to " + file.string());
        return false;
    }
    out << DumpState(engine).dump(2) << "\n";
    return true;
}

// A folder beside the save's, for the advice on a save that cannot be used.
fs::path BesideSaveDir(const fs::path& saveDir) {
    std::error_code ec;
    fs::path dir = fs::absolute(saveDir, ec).lexically_normal();
    if (dir.filename().empty()) dir = dir.parent_path();
    return dir.parent_path() / (dir.filename().string() + "-new");
}

// What a player reads when the save cannot be opened: what is wrong, that nothing was changed,
// and how to play on anyway.
std::string SaveAdvice(const fs::path& saveDir, const fs::path& file, const std::string& cause) {
    std::error_code ec;
    if (fs::exists(file, ec))
        return cause + ". The file was kept as it is; to start a new save beside it, run with " +
               "--save-dir " + BesideSaveDir(saveDir).string();
    return cause + ". To play, give a folder the game can write with --save-dir DIR";
}

// Removes the demo's throwaway save when the run ends, however it ends.
struct ThrowawayDir {
    fs::path path;
    ~ThrowawayDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

fs::path MakeThrowawayDir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "streetline-demo-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder in " + base.string());
    return pattern;
}

int Run(int argc, char** argv) {
    AppOptions o;
    if (auto code = ParseCommandLine(argc, argv, o)) return *code;

    auto [dataDir, dataFrom] = LocateDataDir(o.dataDir);
    if (std::error_code ec; !fs::is_directory(dataDir, ec)) {
        Log::Error("the content folder " + dataDir.string() + " (from " + dataFrom +
                   ") does not exist");
        return kBadInput;
    } else if (!fs::is_directory(dataDir / "cars", ec)) {
        // Some other folder: say so once, rather than once per file the game cannot find.
        Log::Error("the content folder " + dataDir.string() + " (from " + dataFrom +
                   ") holds no game content (no cars/ folder)");
        return kBadInput;
    }

    // A replay is read and checked before anything else starts: a bad file is one message.
    std::shared_ptr<ReplayPlayback> playback;
    if (!o.replay.empty()) {
        playback = std::make_shared<ReplayPlayback>();
        std::string error;
        if (!ReadReplayFile(o.replay.string(), playback->replay, error)) {
            Log::Error(error);
            return kBadInput;
        }
        if (std::string why = ReplayMismatch(playback->replay, dataDir); !why.empty()) {
            Log::Error(why);
            return kNoWindow;  // the same status the replay tools have always used for a mismatch
        }
        o.seed = playback->replay.seed;
        o.scene = playback->replay.scene;
    }

    bool haveScenario = !o.scenario.empty();

    // A scenario runs on the virtual clock unless it asks for the window (a sound test).
    bool headless = o.headless || (haveScenario && !o.window);
    if (headless && !o.screenshot.empty()) {
        Log::Error("--screenshot needs a window; it does not go with --headless or --scenario");
        return kBadInput;
    }
    if (headless && !o.soundFile.empty()) {
        Log::Error(
            "--sound-file needs the desktop shell; it does not go with --headless (a "
            "scenario needs --window for it)");
        return kBadInput;
    }
#ifndef SL_HAVE_DESKTOP
    if (!headless) {
        Log::Error(
            "this build has no desktop shell (SDL2, OpenGL, OpenAL and ImGui were missing "
            "when it was built); run with --headless");
        return kNoWindow;
    }
#endif

    // No display and no --headless: most likely `make play` on a server. Say how to get a
    // window, and run a short demo on a throwaway save, so the player's real save (and its
    // first-run state) is never touched by a run nobody sees.
    ThrowawayDir demo;
    if (!headless) {
        const char* forced = std::getenv("SL_HEADLESS");
        std::string why = forced && *forced && std::string(forced) != "0"
                              ? "SL_HEADLESS is set"
                              : "neither DISPLAY nor WAYLAND_DISPLAY is set";
        bool window = DisplayAvailable();
#ifdef SL_HAVE_DESKTOP
        if (window) {
            const DesktopShellEntries* shell = LoadDesktopShell(why);
            window = shell && shell->windowSystemAvailable(why);
        }
#endif
        if (!window) {
            if (haveScenario) {
                Log::Error("--window needs a display, and there is none (" + why + ")");
                return kNoWindow;
            }
            if (!o.screenshot.empty()) {
                Log::Error("--screenshot needs a window, and there is no display (" + why + ")");
                return kNoWindow;
            }
            if (!o.soundFile.empty()) {
                Log::Error("--sound-file needs a window, and there is no display (" + why + ")");
                return kNoWindow;
            }
            headless = true;
            demo.path = MakeThrowawayDir();
            Log::Info("no display (" + why +
                      "): set DISPLAY to play in a window, or run under xvfb-run; now running a " +
                      std::to_string(int(o.seconds.value_or(60.0))) +
                      " s demo on a throwaway save (--headless runs without a window on your "
                      "save)");
        }
    }

    fs::path saveDir = !demo.path.empty()  ? demo.path
                       : o.saveDir.empty() ? PreferenceStore::DefaultPath().parent_path()
                                           : o.saveDir;
    Log::SetFile(saveDir / "streetline.log");

    std::unique_ptr<PreferenceStore> store;
    fs::path saveFile = saveDir / "prefs.sqlite";
    try {
        store = PreferenceStore::OpenFile(saveFile);
    } catch (const StoreError& e) {
        // Never replace a save we cannot read: stop, say which file and what to do.
        Log::Error(SaveAdvice(saveDir, saveFile, e.what()));
        return kSaveUnusable;
    }

    // A playback records nothing, but its viewer shows the kept best run of its course.
    SetReplaySaveDir(saveDir, o.seed);
    EngineOptions eo;
    eo.dataDir = dataDir;
    eo.seed = o.seed;
    Engine engine(eo);
    engine.SetPrefs(std::move(store));
    GameInstallOptions gi;
    gi.desktop = !headless;
    gi.sandbox = o.sandbox;
    gi.remoteConfigUrl = o.remoteConfig;
    gi.saveDir = saveDir;
    gi.configDir = ConfigDir();
    try {
        InstallGame(engine, gi);
    } catch (const StoreError&) {
        throw;
    } catch (const std::exception& e) {
        // Bad content or a bad profile named on the command line: say what, and stop.
        Log::Error(e.what());
        return kBadInput;
    }

    // The scenario is read once the game has added its own ops.
    ScenarioRunner scenario;
    if (haveScenario && !scenario.Load(o.scenario)) {
        Log::Error(scenario.message());
        return scenario.ExitCode();
    }

    if (playback) ArmReplayPlayback(playback);
    // Start scene: the named one, else build index 0.
    if (!o.scene.empty()) {
        if (!engine.scenes().LoadSceneNow(o.scene)) {
            Log::Error("no scene named '" + o.scene + "' (streetline --help lists them)");
            return kBadInput;
        }
    } else if (engine.scenes().SceneCountInBuildSettings() > 0) {
        engine.scenes().LoadScene(0);
        engine.scenes().ProcessPendingLoad();
    }

    int exitCode = 0;
    if (playback && headless) {
        exitCode = RunReplayHeadless(engine, *playback);
    } else if (headless) {
        exitCode = RunHeadless(engine, o, haveScenario ? &scenario : nullptr);
    } else {
#ifdef SL_HAVE_DESKTOP
        DesktopOptions d;
        std::string settingsError;
        const UserSettings user = LoadUserSettings(ConfigDir(), settingsError);
        if (!settingsError.empty()) Log::Error("settings not loaded: " + settingsError);
        // The command line wins over the settings file.
        d.width = o.sizeGiven ? o.width : user.width.value_or(o.width);
        d.height = o.sizeGiven ? o.height : user.height.value_or(o.height);
        d.fullscreen = o.fullscreen || user.fullscreen.value_or(false);
        d.fpsCap = o.fpsCap;
        d.screenshot = o.screenshot;
        d.screenshotAt = o.screenshotAt;
        d.saveDir = saveDir;
        d.soundFile = o.soundFile;
        d.frameDt = o.frameDt;
        if (haveScenario) {
            // The scenario's waits count the frames' time here (real seconds, or --frame-dt
            // each with --sound-file); its end ends the run.
            d.beforeFrame = [&scenario](Engine& e) {
                return scenario.Step(e) == ScenarioRunner::Status::Running;
            };
        }
        std::string error;
        // A replay in a window: the viewer drives the frames from the recording.
        std::unique_ptr<ReplayViewer> viewer;
        if (playback) {
            viewer = std::make_unique<ReplayViewer>(playback->replay);
            if (!viewer->Start(engine, error)) {
                Log::Error(error);
                return kNoWindow;
            }
            if (o.replayAt) {
                // Seconds into the run (a challenge run's session began before it).
                viewer->SeekTo(engine,
                               viewer->FrameAtSeconds(viewer->RunStartSeconds() + *o.replayAt));
                viewer->SetPaused(true);
            }
            if (!viewer->error().empty()) {
                Log::Error(viewer->error());
                return kNoWindow;
            }
        }
        const DesktopShellEntries* shell = LoadDesktopShell(error);
        bool ran = shell && shell->run(engine, d, exitCode, error);
        if (viewer) {
            engine.SetFrameDriver(nullptr);
            if (ran && !viewer->error().empty()) {
                Log::Error(viewer->error());
                exitCode = kNoWindow;
            }
        }
        if (ran && haveScenario) {
            if (scenario.status() == ScenarioRunner::Status::Passed)
                Log::Info(scenario.message());
            else if (scenario.status() != ScenarioRunner::Status::Running)
                Log::Error(scenario.message());
            // A window closed before the script ended is a failed run, not a pass.
            const bool wasRunning = scenario.status() == ScenarioRunner::Status::Running;
            scenario.GameEnded("the window closed");
            if (wasRunning && scenario.status() == ScenarioRunner::Status::Failed)
                Log::Error(scenario.message());
            exitCode = scenario.ExitCode();
        }
        if (!ran) {
            Log::Error("cannot open a window (" + error +
                       "); --headless runs the game without one");
            return kNoWindow;
        }
#endif
    }
    engine.NotifyApplicationQuit();
    if (!o.dumpState.empty() && !WriteDump(engine, o.dumpState) && exitCode == 0) exitCode = 1;
    return exitCode;
}

}  // namespace

int RunApp(int argc, char** argv) {
    // The edge of every input: anything that escapes the run ends it with one message and a
    // status, never an abort.
    try {
        return Run(argc, argv);
    } catch (const StoreError& e) {
        // A save that cannot be placed (no HOME) or a change that cannot be saved mid-run.
        Log::Error(e.what());
        return kSaveUnusable;
    } catch (const SceneLoadError& e) {
        Log::Error(e.what());
        return kBadInput;
    } catch (const std::exception& e) {
        Log::Error(std::string("stopped by an unexpected error: ") + e.what());
        return 1;
    }
}

}  // namespace sl
