// Desktop frame time at 1280×720, with the draw calls each frame costs. By default the renderer's
// bench scene (2,000 lit objects under the sky, lamps, smoke, a flare, a projector) under a
// full-screen HUD; `--scene NAME` runs one of the game's scenes instead (`race`, `race_driver`,
// `testdrive`, ...). It prints p50 and p99 frame times, the share of frames over 16.7 ms, the
// processor time per frame over all threads (the software GL draws on several; on a shared
// machine it moves less than the wall time) and of the main thread alone, and the scene's and the
// UI's draw calls per frame (median and maximum). Without a display it runs itself again under
// xvfb-run (Mesa's software GL; LP_NUM_THREADS sets its thread count). `--screenshot FILE` saves
// the picture after 2 s of the scene instead, to look at what is being measured, and prints no
// figures.
//
//   build/release/bin/desktop_bench [frames] [--scene NAME] [--screenshot FILE]
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_stats.h"
#include "platform/core/engine.h"
#include "platform/json/json.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_test_scenes.h"
#include "platform/store/preference_store.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_system.h"
#include "scenes/registry.h"
#ifdef SL_HAVE_DESKTOP
#include "platform/desktop/desktop_shell.h"
#endif

int main(int argc, char** argv) {
#ifndef SL_HAVE_DESKTOP
    (void)argc;
    (void)argv;
    std::puts("desktop_bench: this build has no desktop shell");
    return 0;
#else
    if (!sl::bench::HaveDisplayOrReexec("desktop_bench", argc, argv)) return 0;
    int frames = 600;
    std::string scene;  // empty: the renderer's bench scene
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
            scene = argv[++i];
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (argv[i][0] >= '0' && argv[i][0] <= '9') {
            frames = std::max(60, std::atoi(argv[i]));
        } else {
            std::fprintf(stderr,
                         "usage: desktop_bench [frames] [--scene NAME] [--screenshot FILE]\n");
            return 2;
        }
    }
    unsetenv("SL_HEADLESS");

    sl::EngineOptions eo;
    eo.dataDir = SL_BENCH_ASSETS;
    sl::Engine engine(eo);
    const std::filesystem::path saveDir =
        std::filesystem::temp_directory_path() / ("desktop_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(saveDir);
    if (scene.empty()) {
        sl::RenderSettings::Of(engine);
        engine.AddSystem<sl::UiSystem>();
        engine.scenes().Register("renderbench", 0, [](sl::Engine& e) {
            sl::BuildRenderBenchScene(e, 2000);
            // A driving HUD over the whole window: a tinted layer, a top bar with money texts, a
            // speed gauge with a fill and a grid of buttons, about as many widgets as free roam.
            sl::LoadUiLayout(e, "bench_hud");
        });
        engine.scenes().LoadSceneNow("renderbench");
    } else {
        // The game as the player gets it, on a throwaway save.
        engine.SetPrefs(sl::PreferenceStore::OpenFile(saveDir / "prefs.sqlite"));
        sl::GameInstallOptions gi;
        gi.desktop = true;
        gi.saveDir = saveDir;
        sl::InstallGame(engine, gi);
        if (!engine.scenes().LoadSceneNow(scene)) {
            std::fprintf(stderr, "desktop_bench: no scene named '%s'\n", scene.c_str());
            return 2;
        }
    }

    std::vector<float> times, cpuTimes, mainCpuTimes;
    std::vector<int> sceneDraws, uiDraws;
    sl::DesktopOptions d;
    d.width = 1280;
    d.height = 720;
    d.vsync = false;  // measure the work, not the display's pace
    d.fpsCap = -1;    // nor a frame-rate cap the scene may set
    d.maxFrames = frames;
    d.frameTimesMs = &times;
    d.cpuTimesMs = &cpuTimes;
    d.mainCpuTimesMs = &mainCpuTimes;
    d.sceneDrawsPerFrame = &sceneDraws;
    d.uiDrawsPerFrame = &uiDraws;
    d.saveDir = saveDir;
    if (!screenshot.empty()) {
        d.screenshot = screenshot;
        d.screenshotAt = 2.0;
        d.maxFrames = 0;
    }
    int exitCode = 0;
    std::string error;
    const bool ran = sl::RunDesktop(engine, d, exitCode, error);
    std::error_code ec;
    std::filesystem::remove_all(saveDir, ec);
    if (!ran) {
        std::printf("desktop_bench: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    if (!screenshot.empty()) {
        if (exitCode != 0) return exitCode;
        std::printf("desktop_bench: picture saved to %s\n", screenshot.c_str());
        return 0;
    }
    const size_t warm = sl::bench::WarmUpFrames(times.size());
    const sl::bench::FrameTimes ft = sl::bench::SummariseFrameTimes(times, warm);
    const std::vector<int> sd = sl::bench::AfterWarmUp(sceneDraws, warm);
    const std::vector<int> ud = sl::bench::AfterWarmUp(uiDraws, warm);
    const std::vector<float> ct = sl::bench::AfterWarmUp(cpuTimes, warm);
    const std::vector<float> mt = sl::bench::AfterWarmUp(mainCpuTimes, warm);
    using sl::bench::Percentile;
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (scene.empty())
        std::printf("desktop_bench: %zu frames at 1280x720, 2000 lit objects, full-screen HUD",
                    ft.frames);
    else
        std::printf("desktop_bench: %zu frames at 1280x720, scene '%s'", ft.frames, scene.c_str());
    std::printf(" (LP_NUM_THREADS=%s)\n", threads ? threads : "unset");
    std::printf("  frame time p50 %.2f ms, p99 %.2f ms, max %.2f ms, over 16.7 ms: %.1f%%\n",
                ft.p50, ft.p99, ft.max, ft.overBudgetPercent);
    std::printf("  processor time per frame (all threads): p50 %.2f ms, p99 %.2f ms\n",
                double(Percentile(ct, 0.5)), double(Percentile(ct, 0.99)));
    std::printf("  of which the main thread: p50 %.2f ms, p99 %.2f ms\n",
                double(Percentile(mt, 0.5)), double(Percentile(mt, 0.99)));
    std::printf("  draws per frame: scene p50 %d, max %d; UI p50 %d, max %d\n", Percentile(sd, 0.5),
                Percentile(sd, 1.0), Percentile(ud, 0.5), Percentile(ud, 1.0));
    return 0;
#endif
}
