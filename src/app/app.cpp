#include "app/app.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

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
#include "platform/desktop/desktop_shell.h"
#endif

namespace sl {

namespace {

std::filesystem::path DefaultSaveDir() {
    return PreferenceStore::DefaultPath().parent_path();
}

bool WriteDump(Engine& engine, const std::filesystem::path& file) {
    std::ofstream out(file);
    if (!out) {
        Log::Error("cannot write the state dump to " + file.string());
        return false;
    }
    out << DumpState(engine).dump(2) << "\n";
    return true;
}

}  // namespace

int RunApp(int argc, char** argv) {
    AppOptions o;
    if (auto code = ParseCommandLine(argc, argv, o)) return *code;

    // A replay is read and checked before anything else starts: a bad file is one message.
    std::shared_ptr<ReplayPlayback> playback;
    if (!o.replay.empty()) {
        playback = std::make_shared<ReplayPlayback>();
        std::string error;
        if (!ReadReplayFile(o.replay.string(), playback->replay, error)) {
            std::cerr << "streetline: " << error << "\n";
            return 2;
        }
        if (std::string why = ReplayMismatch(playback->replay, FindDataDir(o.dataDir));
            !why.empty()) {
            std::cerr << "streetline: " << why << "\n";
            return 3;
        }
        o.seed = playback->replay.seed;
        o.scene = playback->replay.scene;
    }

    std::filesystem::path saveDir = o.saveDir.empty() ? DefaultSaveDir() : o.saveDir;
    Log::SetFile(saveDir / "streetline.log");

    ScenarioRunner scenario;
    bool haveScenario = !o.scenario.empty();

    // A scenario runs on the virtual clock unless it asks for the window (a sound test).
    bool headless = o.headless || (haveScenario && !o.window);
    if (!headless && !DisplayAvailable()) {
        Log::Info("no display to open a window on: running headless for " +
                  std::to_string(int(o.seconds.value_or(60.0))) + " s");
        headless = true;
    }
#ifndef SL_HAVE_DESKTOP
    if (!headless) {
        std::cerr << "streetline: this build has no desktop shell (SDL2, OpenGL, OpenAL and "
                     "ImGui were missing when it was built); run with --headless\n";
        return 3;
    }
#endif

    std::unique_ptr<PreferenceStore> store;
    try {
        store = PreferenceStore::OpenFile(saveDir / "prefs.sqlite");
    } catch (const std::exception& e) {
        // Never replace a save we cannot read: stop and say which file.
        std::cerr << "streetline: " << e.what() << "\n";
        Log::Error(e.what());
        return 4;
    }

    if (!playback) SetReplaySaveDir(saveDir, o.seed);
    EngineOptions eo;
    eo.dataDir = FindDataDir(o.dataDir);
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
    } catch (const std::exception& e) {
        // Bad content or a bad profile named on the command line: say what, and stop.
        std::cerr << "streetline: " << e.what() << "\n";
        Log::Error(e.what());
        return 2;
    }

    // The scenario is read once the game has added its own ops.
    if (haveScenario && !scenario.Load(o.scenario)) {
        Log::Error(scenario.message());
        return scenario.ExitCode();
    }

    if (playback) ArmReplayPlayback(playback);
    // Start scene: the named one, else build index 0.
    if (!o.scene.empty()) {
        if (!engine.scenes().LoadSceneNow(o.scene)) {
            std::cerr << "streetline: no scene named '" << o.scene << "'\n";
            return 2;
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
        if (haveScenario) {
            // The scenario's waits count real seconds here; its end ends the run.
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
                std::cerr << "streetline: " << error << "\n";
                return 3;
            }
            if (o.replayAt) {
                viewer->SeekTo(engine, viewer->FrameAtSeconds(*o.replayAt));
                viewer->SetPaused(true);
            }
        }
        if (viewer && !viewer->error().empty()) {
            std::cerr << "streetline: " << viewer->error() << "\n";
            return 3;
        }
        if (viewer) {
            if (!RunDesktop(engine, d, exitCode, error)) {
                std::cerr << "streetline: cannot open a window for the replay viewer: " << error
                          << "\n";
                return 3;
            }
            engine.SetFrameDriver(nullptr);
            if (!viewer->error().empty()) {
                std::cerr << "streetline: " << viewer->error() << "\n";
                exitCode = 3;
            }
        } else {
            bool ran = RunDesktop(engine, d, exitCode, error);
            if (ran && haveScenario) {
                if (scenario.status() == ScenarioRunner::Status::Passed)
                    Log::Info(scenario.message());
                else if (scenario.status() != ScenarioRunner::Status::Running)
                    Log::Error(scenario.message());
                // A window closed before the script ended is a failed run, not a pass.
                if (scenario.status() == ScenarioRunner::Status::Running)
                    Log::Error("the window closed before the scenario ended");
                exitCode =
                    scenario.status() == ScenarioRunner::Status::Running ? 1 : scenario.ExitCode();
            }
            if (!ran) {
                Log::Info("cannot open a window (" + error + "): running headless for " +
                          std::to_string(int(o.seconds.value_or(60.0))) + " s");
                exitCode = RunHeadless(engine, o, haveScenario ? &scenario : nullptr);
            }
        }
#endif
    }
    engine.NotifyApplicationQuit();
    if (!o.dumpState.empty() && !WriteDump(engine, o.dumpState) && exitCode == 0) exitCode = 1;
    return exitCode;
}

}  // namespace sl
