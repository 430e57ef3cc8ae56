// Desktop frame time for the renderer's bench scene (2,000 lit objects under the sky, lamps,
// smoke, a flare, a projector) under a full-screen HUD at 1280×720: p50 and p99 frame times and the
// share of frames over 16.7 ms. Without a display it runs itself again under xvfb-run (Mesa's
// software GL).
//
//   build/release/bin/desktop_bench [frames]
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/json/json.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_test_scenes.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_system.h"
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
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("SL_BENCH_UNDER_XVFB")) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            std::puts("desktop_bench: no display and no xvfb-run; nothing measured");
            return 0;
        }
        setenv("SL_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1280x720x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("desktop_bench: xvfb-run");
        return 1;
    }
    int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
    unsetenv("SL_HEADLESS");

    sl::EngineOptions eo;
    eo.dataDir = SL_BENCH_ASSETS;
    sl::Engine engine(eo);
    sl::RenderSettings::Of(engine);
    engine.AddSystem<sl::UiSystem>();
    engine.scenes().Register("renderbench", 0, [](sl::Engine& e) {
        sl::BuildRenderBenchScene(e, 2000);
        // A driving HUD over the whole window: a tinted layer, a top bar with money texts, a
        // speed gauge with a fill and a grid of buttons, about as many widgets as free roam.
        sl::LoadUiLayout(e, "bench_hud");
    });
    engine.scenes().LoadSceneNow("renderbench");

    std::vector<float> times;
    sl::DesktopOptions d;
    d.width = 1280;
    d.height = 720;
    d.vsync = false;  // measure the work, not the display's pace
    d.maxFrames = frames;
    d.frameTimesMs = &times;
    d.saveDir = "/tmp";
    int exitCode = 0;
    std::string error;
    if (!sl::RunDesktop(engine, d, exitCode, error)) {
        std::printf("desktop_bench: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    // The first frames compile shaders and upload meshes: leave them out.
    size_t warm = std::min<size_t>(30, times.size() / 4);
    std::vector<float> t(times.begin() + long(warm), times.end());
    std::sort(t.begin(), t.end());
    auto pct = [&](double p) {
        return t.empty() ? 0.0f : t[std::min(t.size() - 1, size_t(p * double(t.size())))];
    };
    size_t over = size_t(std::count_if(t.begin(), t.end(), [](float ms) { return ms > 16.7f; }));
    std::printf("desktop_bench: %zu frames at 1280x720, 2000 lit objects, full-screen HUD\n",
                t.size());
    std::printf("  frame time p50 %.2f ms, p99 %.2f ms, over 16.7 ms: %.1f%%\n", double(pct(0.5)),
                double(pct(0.99)), t.empty() ? 0.0 : 100.0 * double(over) / double(t.size()));
    return 0;
#endif
}
