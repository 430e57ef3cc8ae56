// Free roam with traffic while a computer driver tours the city: the headless speed (game
// seconds per wall second) and, under a window at 1280×720, the p50/p99 frame times. Without a
// display the desktop half runs itself again under xvfb-run (Mesa's software GL).
//
//   build/release/bin/freeroam_bench [headless game seconds] [desktop frames] [hour]
//
// Desktop frames 0 measures the headless speed only (for a profiler). The hour of the sky is
// noon unless given (22 tours the city at night, its street lamps lit).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame_stats.h"
#include "freeroam/world_content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/packages/traffic_system.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"
#ifdef SL_HAVE_DESKTOP
#include "platform/desktop/desktop_shell.h"
#endif

namespace {

// Drives the player's car round a ring of city blocks by the named controls, as a player would.
class TourDriver : public sl::Component {
  public:
    std::vector<sl::Vec3> route;
    size_t target = 0;
    void Update() override {
        sl::GameObject* car = sl::TheManager::carObject.get();
        sl::VehicleController* vc = sl::TheManager::vehicleController.get();
        if (!car || !vc || route.empty()) return;
        sl::Transform& t = car->transform();
        sl::Vec3 to = route[target] - t.Position();
        to.y = 0;
        if (glm::length(to) < 14) {
            target = (target + 1) % route.size();
            return;
        }
        const sl::Vec3 local = t.InverseTransformDirection(glm::normalize(to));
        const float angle = std::atan2(local.x, local.z) * 57.2958f;
        auto& c = engine().controls();
        c.Set("steer", std::clamp(angle / 25.0f, -1.0f, 1.0f));
        const float want = std::fabs(angle) > 20 ? 30.0f : 70.0f;
        c.Set("gas", vc->speed < want ? 1.0f : 0.0f);
        c.Set("brake", vc->speed > want + 15 ? 1.0f : 0.0f);
    }
};

void StartTour(sl::Engine& e) {
    const sl::WorldContent w =
        sl::LoadWorldContent(e.resources().dataDir() / "world" / "world.json");
    const sl::CitySpec& c = w.city;
    // Clockwise round four blocks from the start avenue, keeping to the right-hand lanes.
    std::vector<sl::Vec3> ring = {{c.StreetX(1), 0, c.StreetZ(4) - 5},
                                  {c.StreetX(5), 0, c.StreetZ(4) - 5},
                                  {c.StreetX(5) - 5, 0, c.StreetZ(2)},
                                  {c.StreetX(1), 0, c.StreetZ(2) + 5},
                                  {c.StreetX(1) + 5, 0, c.StreetZ(4)}};
    TourDriver& d = e.CreateObject("TourDriver").AddComponent<TourDriver>();
    d.route = ring;
}

float g_hour = 12;

std::unique_ptr<sl::Engine> MakeEngine() {
    sl::EngineOptions eo;
    eo.dataDir = SL_BENCH_ASSETS;
    auto e = std::make_unique<sl::Engine>(eo);
    e->SetPrefs(sl::PreferenceStore::InMemory());
    e->prefs().setFloat("DevGameHour", g_hour);
    sl::InstallGame(*e);
    e->scenes().LoadSceneNow("Freeroam");
    StartTour(*e);
    return e;
}

int LiveTraffic(sl::Engine& e) {
    int n = 0;
    for (auto* t : e.FindObjectsOfType<sl::TrafficSystem>())
        for (const auto& c : t->Cars())
            if (c && c->gameObject().activeSelf()) ++n;
    return n;
}

void Headless(double gameSeconds) {
    setenv("SL_HEADLESS", "1", 1);
    auto e = MakeEngine();
    const float dt = 1.0f / 60;
    const auto t0 = std::chrono::steady_clock::now();
    for (double t = 0; t < gameSeconds; t += dt) e->Frame(dt);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("freeroam_bench: headless, %.0f game s with %d traffic cars: %.0f× real time\n",
                gameSeconds, LiveTraffic(*e), gameSeconds / std::max(1e-9, wall));
    std::fflush(stdout);  // the desktop half may replace this process
    sl::TheManager::ResetForTests();
}

}  // namespace

static int Run(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(10.0, std::atof(argv[1])) : 120.0;
    const int asked = argc > 2 ? std::atoi(argv[2]) : 600;
    const int frames = std::max(60, asked);
    if (argc > 3) {
        const double hour = std::atof(argv[3]);
        if (!(hour >= 0 && hour < 24)) {
            std::fprintf(stderr, "freeroam_bench: the hour must be 0 to 24, not \"%s\"\n", argv[3]);
            return 2;
        }
        g_hour = float(hour);
    }
    if (!std::getenv("SL_BENCH_UNDER_XVFB")) Headless(seconds);
    if (argc > 2 && asked == 0) return 0;
#ifndef SL_HAVE_DESKTOP
    std::puts("freeroam_bench: this build has no desktop shell");
    return 0;
#else
    if (!sl::bench::HaveDisplayOrReexec("freeroam_bench", argc, argv)) return 0;
    unsetenv("SL_HEADLESS");
    auto e = MakeEngine();
    std::vector<float> times, cpu;
    std::vector<int> draws, targetDraws, probes;
    sl::DesktopOptions d;
    d.cpuTimesMs = &cpu;  // the process's CPU per frame, the GL's threads included
    d.sceneDrawsPerFrame = &draws;
    d.targetDrawsPerFrame = &targetDraws;
    d.flareProbesPerFrame = &probes;
    d.vsync = false;
    d.maxFrames = frames;
    d.frameTimesMs = &times;
    d.saveDir = "/tmp";
    int exitCode = 0;
    std::string error;
    if (!sl::RunDesktop(*e, d, exitCode, error)) {
        std::printf("freeroam_bench: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    size_t renderers = 0;
    for (auto* r : e->FindObjectsOfType<sl::MeshRenderer>())
        if (r->gameObject().activeInHierarchy()) ++renderers;
    const sl::bench::FrameTimes ft =
        sl::bench::SummariseFrameTimes(times, sl::bench::WarmUpFrames(times.size()));
    std::printf("freeroam_bench: desktop, %zu frames at 1280x720 touring the city at %.1f h\n",
                ft.frames, double(g_hour));
    std::printf(
        "  frame time p50 %.2f ms, p99 %.2f ms; %zu mesh renderers active (draws per "
        "frame are at most this many before culling)\n",
        ft.p50, ft.p99, renderers);
    // CPU time per frame counts the work whatever else the machine is doing; the wall times
    // above also count the waits for a busy machine.
    const size_t warm = sl::bench::WarmUpFrames(times.size());
    const std::vector<float> c = sl::bench::AfterWarmUp(cpu, warm);
    const std::vector<int> dr = sl::bench::AfterWarmUp(draws, warm);
    // The draws of the main view alone: all, less the map's and mirror's passes and the
    // flares' occlusion probes.
    std::vector<int> main, extra;
    for (size_t i = std::min(warm, draws.size()); i < draws.size(); ++i) {
        const int t = i < targetDraws.size() ? targetDraws[i] : 0;
        const int p = i < probes.size() ? probes[i] : 0;
        main.push_back(draws[i] - t - p);
        extra.push_back(t);
    }
    using sl::bench::Percentile;
    std::printf("  cpu per frame p50 %.2f ms, p99 %.2f ms (every thread of the process)\n",
                double(Percentile(c, 0.5)), double(Percentile(c, 0.99)));
    std::printf(
        "  scene draw calls per frame p50 %d, max %d: main view p50 %d, map and "
        "mirror p50 %d max %d, flare probes p50 %d\n",
        Percentile(dr, 0.5), Percentile(dr, 1.0), Percentile(main, 0.5), Percentile(extra, 0.5),
        Percentile(extra, 1.0), Percentile(sl::bench::AfterWarmUp(probes, warm), 0.5));
    return 0;
#endif
}

int main(int argc, char** argv) {
    // Bad content (a world file that fails its checks) ends the run with its message.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "freeroam_bench: %s\n", e.what());
        return 2;
    }
}
