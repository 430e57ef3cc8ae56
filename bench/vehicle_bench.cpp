// Whole-game speed of driving, headless, the game's full frame included:
//  - the test drive lot with 1, 4, 16 and 64 cars, every one of them driving: each holds a
//    steady circle at a governed speed on the runway, so it never runs off the end however
//    long the run; one fixed step per frame, one chase camera (on the first car), as a game
//    with that many cars would have. Steps per second (by the wall clock and by the
//    process's processor time) and µs per car step (wall).
//  - the lap race with its four computer-driven cars, and the test drive with its one parked
//    car, each as the headless runner plays them (1/60 s frames, 30 s of game time).
// Figures are reported, never asserted. Optional arguments: the measured steps, then one car
// count to run alone (for a profiler).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "scenes/testdrive_scene.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor seconds of this process: on a shared machine the wall clock also counts the time
// other work held the processor, so both are reported.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr float kStep = 0.02f;       // s, one fixed step per frame
constexpr float kCruiseKmh = 40.0f;  // the governor's speed
constexpr float kSteer = 0.5f;       // half lock to the right: a circle of a few metres
constexpr float kSpacingM = 28.0f;   // between the cars' starting spots
constexpr float kFirstRowZ = 40.0f;  // m: the runway's far half is free of features
// The circle at half lock and the cruising speed reaches about 3 m left of a car's spot and
// 23 m right of it (27 m across): the grid is shifted left so that every circle stays on the
// 240 m wide runway. The cars drive in step, so neighbours never meet.
constexpr float kGridShiftX = -10.0f;
constexpr int kSettleFrames = 150;  // start the engines and get up to speed

struct Engineered {
    sl::Engine engine;
    explicit Engineered(const char* scene) : engine(Options()) {
        engine.SetPrefs(sl::PreferenceStore::InMemory());
        sl::GameInstallOptions gi;
        gi.sandbox = "never_fill";
        sl::InstallGame(engine, gi);
        engine.scenes().LoadSceneNow(scene);
    }
    static sl::EngineOptions Options() {
        sl::EngineOptions eo;
        eo.dataDir = SL_BENCH_ASSETS;
        return eo;
    }
};

// Every car gets the same driver: half right lock, gas below the cruising speed. The scene's
// own car reads the named controls (its driver writes them over anything set here).
void DriveAll(sl::Engine& engine, const std::vector<sl::Ref<sl::VehicleController>>& cars) {
    for (const auto& r : cars)
        if (sl::VehicleController* vc = r.get()) {
            vc->gasInput = std::fabs(vc->speed) < kCruiseKmh ? 1.0f : 0.0f;
            vc->brakeInput = 0;
            vc->steerInput = kSteer;
        }
    if (sl::VehicleController* own = sl::TheManager::vehicleController.get()) {
        engine.controls().Set("gas", own->gasInput);
        engine.controls().Set("steer", kSteer);
    }
}

struct Driving {
    double stepsPerSecond = 0, stepsPerCpuSecond = 0;
    // At the end: every counted car was driving, none faster than the governor allows (a
    // car that left the runway would be falling).
    double slowestKmh = 0, meanKmh = 0, fastestKmh = 0;
    int cars = 0, bodies = 0;
    // The physics state at the end: a faster build of the same physics prints the same hash.
    std::string hash;
};

Driving DriveCars(int cars, int steps) {
    Engineered g("testdrive");
    sl::Engine& engine = g.engine;
    // The scene's own car is moved to the first spot; the others join on a square grid.
    const int side = int(std::ceil(std::sqrt(float(cars))));
    auto spot = [&](int i) {
        float x = (float(i % side) - float(side - 1) / 2) * kSpacingM + kGridShiftX;
        float z = kFirstRowZ + float(i / side) * kSpacingM;
        return sl::Vec3(x, 0.05f, z);
    };
    for (int i = 1; i < cars; ++i) sl::PlaceCurrentCar(engine, spot(i));
    std::vector<sl::Ref<sl::VehicleController>> all;
    for (sl::VehicleController* vc : engine.FindObjectsOfType<sl::VehicleController>())
        all.emplace_back(vc);
    if (!all.empty()) all.front()->transform().SetPosition(spot(0));
    // Placing a car brings the player's whole set with it: a chase camera rig and a driver
    // for the player's car. A game with many cars has one of each (the others are driven as
    // traffic is, here by DriveAll), so the extra ones go: one camera, following the first car.
    sl::GameObject* keptCamera = nullptr;
    if (!all.empty())
        if (sl::VehicleCamera* cam = all.front()->carCamera.get()) keptCamera = &cam->gameObject();
    for (sl::VehicleCamera* cam : engine.FindObjectsOfType<sl::VehicleCamera>())
        if (&cam->gameObject() != keptCamera) engine.Destroy(cam->gameObject());
    bool keptDriver = false;
    for (sl::GameObject* o : std::vector<sl::GameObject*>(engine.AllObjects()))
        if (o->name() == "TestDrive" && std::exchange(keptDriver, true)) engine.Destroy(*o);
    for (int i = 0; i < kSettleFrames; ++i) {
        DriveAll(engine, all);
        engine.Frame(kStep);
    }
    auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    for (int i = 0; i < steps; ++i) {
        DriveAll(engine, all);
        engine.Frame(kStep);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    Driving d;
    d.stepsPerSecond = steps / seconds;
    d.stepsPerCpuSecond = steps / std::max(CpuSeconds() - c0, 1e-9);
    d.cars = int(all.size());
    d.slowestKmh = 1e9;
    for (const auto& r : all) {
        float v = r.get() ? std::fabs(r->speed) : 0.0f;
        d.slowestKmh = std::min(d.slowestKmh, double(v));
        d.fastestKmh = std::max(d.fastestKmh, double(v));
        d.meanKmh += v / double(all.size());
    }
    sl::FieldLookup b = sl::ReadField("Physics.bodyCount");
    d.bodies = b.found ? int(std::get<int64_t>(b.value)) : -1;
    sl::FieldLookup h = sl::ReadField("Physics.stateHash");
    if (h.found)
        if (const auto* s = std::get_if<std::string>(&h.value)) d.hash = *s;
    return d;
}

// Game seconds per wall second of a scene played as the headless runner plays it.
double TimesRealTime(const char* scene, double gameSeconds) {
    Engineered g(scene);
    const float frame = 1.0f / 60.0f;
    const int frames = int(gameSeconds / frame + 0.5);
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) g.engine.Frame(frame);
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return gameSeconds / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int steps = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1500;
    sl::Log::SetQuiet(true);
    std::printf("%-5s %-7s %12s %12s %14s %10s %14s %12s %14s  %s\n", "cars", "bodies", "steps/s",
                "steps/cpu-s", "us/car-step", "x real", "slowest km/h", "mean km/h", "fastest km/h",
                "physics hash");
    std::vector<int> counts = {1, 4, 16, 64};
    if (argc > 2) counts = {std::max(1, std::atoi(argv[2]))};
    for (int cars : counts) {
        Driving d = DriveCars(cars, cars >= 64 ? std::max(100, steps / 3) : steps);
        std::printf("%-5d %-7d %12.0f %12.0f %14.2f %10.0f %14.1f %12.1f %14.1f  %s\n", d.cars,
                    d.bodies, d.stepsPerSecond, d.stepsPerCpuSecond,
                    1e6 / (d.stepsPerSecond * d.cars), d.stepsPerSecond * kStep, d.slowestKmh,
                    d.meanKmh, d.fastestKmh, d.hash.c_str());
        std::fflush(stdout);
    }
    if (argc > 2) return 0;
    std::printf("lap race, four computer-driven cars, 30 s at 1/60 s frames: %.0fx real time\n",
                TimesRealTime("race_auto", 30));
    std::printf("test drive, one parked car, 30 s at 1/60 s frames: %.0fx real time\n",
                TimesRealTime("testdrive", 30));
    return 0;
}
