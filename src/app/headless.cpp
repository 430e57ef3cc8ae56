#include <cstdlib>
#include <iostream>

#include "app/scenario.h"
#include "app/shell.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "state/the_manager.h"

namespace sl {

bool DisplayAvailable() {
    if (const char* h = std::getenv("SL_HEADLESS"); h && *h && std::string(h) != "0") return false;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

namespace {
// A newcomer on a server still sees the game move: scene changes and balances, the balance
// checked on a scene change, twice a second and at the end.
void ReportProgress(Engine& engine, std::string& lastScene, std::string& lastMoney,
                    bool readBalance) {
    const std::string& scene = engine.scenes().ActiveSceneName();
    if (scene != lastScene) {
        lastScene = scene;
        readBalance = true;
        Log::Info("scene: " + (scene.empty() ? std::string("(none)") : scene) + " at " +
                  std::to_string(engine.time().unscaledTime) + " s");
    }
    if (!readBalance) return;
    std::string money = "cash " + std::to_string(TheManager::cash) + ", diamonds " +
                        std::to_string(TheManager::diamond);
    if (money != lastMoney) {
        lastMoney = money;
        Log::Info("balance: " + money);
    }
}
}  // namespace

int RunHeadless(Engine& engine, const AppOptions& o, ScenarioRunner* scenario) {
    // Unbounded headless runs stop after a minute of game time, so a run on a server ends.
    double limitSeconds = o.seconds.value_or((o.frames || scenario) ? 1e300 : 60.0);
    int64_t limitFrames = o.frames.value_or(INT64_MAX);
    std::string lastScene = "\x01", lastMoney;
    int64_t frames = 0;
    constexpr double kBalanceReadInterval = 0.5;  // seconds of game time
    double nextBalanceRead = 0;
    while (!engine.QuitRequested()) {
        if (scenario) {
            auto st = scenario->Step(engine);
            if (st != ScenarioRunner::Status::Running) break;
        }
        if (frames >= limitFrames || engine.time().unscaledTime + 1e-9 >= limitSeconds) {
            if (scenario) {
                Log::Error("scenario stopped by the run's bound before it ended");
                return 1;
            }
            break;
        }
        engine.Frame(o.frameDt);
        ++frames;
        const double now = engine.time().unscaledTime;
        const bool readBalance = now >= nextBalanceRead;
        if (readBalance) nextBalanceRead = now + kBalanceReadInterval;
        ReportProgress(engine, lastScene, lastMoney, readBalance);
    }
    if (frames > 0) ReportProgress(engine, lastScene, lastMoney, true);
    if (scenario) {
        // Lines that need no time (a last expectation on the saved store) still run after a
        // quit; a script left waiting fails.
        if (scenario->status() == ScenarioRunner::Status::Running) scenario->Step(engine);
        scenario->GameEnded("the game quit");
        if (scenario->status() == ScenarioRunner::Status::Passed)
            Log::Info(scenario->message());
        else if (scenario->status() != ScenarioRunner::Status::Running)
            Log::Error(scenario->message());
        return scenario->ExitCode();
    }
    return 0;
}

}  // namespace sl
