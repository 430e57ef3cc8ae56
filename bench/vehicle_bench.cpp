// Physics steps per second of the test drive, headless: one car, then four, at full gas on the
// lot, one fixed step per frame, the whole game's frame included. Figures are reported, never
// asserted.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "scenes/testdrive_scene.h"

namespace {

double StepsPerSecond(int cars, int steps, int& bodies) {
    sl::EngineOptions eo;
    eo.dataDir = SL_BENCH_ASSETS;
    sl::Engine engine(eo);
    engine.SetPrefs(sl::PreferenceStore::InMemory());
    sl::GameInstallOptions gi;
    gi.sandbox = "never_fill";
    sl::InstallGame(engine, gi);
    engine.scenes().LoadSceneNow("testdrive");
    // More cars side by side on the runway; each carries its own controller and wheels.
    for (int i = 1; i < cars; ++i) sl::PlaceCurrentCar(engine, {float(i) * 6.0f, 0.05f, -500});
    engine.controls().Set("gas", 1.0f);
    for (int i = 0; i < 50; ++i) engine.Frame(0.02f);  // settle and start the engines
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) engine.Frame(0.02f);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sl::FieldLookup b = sl::ReadField("Physics.bodyCount");
    bodies = b.found ? int(std::get<int64_t>(b.value)) : -1;
    return steps / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int steps = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
    sl::Log::SetQuiet(true);
    for (int cars : {1, 4}) {
        int bodies = 0;
        double sps = StepsPerSecond(cars, steps, bodies);
        std::printf(
            "testdrive headless, %d car(s), %d bodies: %.0f physics steps/s (%.0fx real time)\n",
            cars, bodies, sps, sps * 0.02);
    }
    return 0;
}
