// Free roam on the desktop under a virtual X server, by day and by night: the minimap and the
// rear-view mirror in the HUD show real pictures (varied colours, not a black or flat box).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/render/texture.h"
#include "support/virtual_screen.h"

namespace sl {
namespace {

struct Area {
    int distinct = 0;  // colours (in steps of 1/16) among the sampled pixels
    float mean = 0, brightest = 0;
};

// Pixels of the rectangle [x0, x1] × [top0, top1] (rows counted from the top).
Area Measure(const Texture2D& img, int x0, int x1, int top0, int top1) {
    std::set<int> colours;
    float sum = 0;
    int n = 0;
    Area a;
    for (int t = top0; t <= top1; t += 2)
        for (int x = x0; x <= x1; x += 2) {
            const Color c = img.GetPixel(x, img.height() - 1 - t);
            auto q = [](float v) { return std::clamp(int(v * 16), 0, 15); };
            colours.insert(q(c.r) * 256 + q(c.g) * 16 + q(c.b));
            const float b = (c.r + c.g + c.b) / 3;
            sum += b;
            a.brightest = std::max(a.brightest, b);
            ++n;
        }
    a.distinct = int(colours.size());
    a.mean = n ? sum / float(n) : 0;
    return a;
}

std::shared_ptr<Texture2D> FreeRoamShot(const std::string& name, float hour) {
    const std::filesystem::path dir =
        std::filesystem::path(SL_BINARY_DIR) / "screenshot-runs" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string bin = std::string(SL_BINARY_DIR) + "/bin/streetline";
    const std::string save = (dir / "save").string();
    // The hour is pinned in the save first, by a short headless run.
    const std::filesystem::path script = dir / "hour.jsonl";
    std::ofstream(script) << "{\"op\":\"set_pref\",\"key\":\"DevGameHour\",\"float\":" << hour
                          << "}\n{\"op\":\"frames\",\"n\":1}\n";
    const std::string prepare = "'" + bin + "' --headless --scene freeroam --save-dir '" + save +
                                "' --scenario '" + script.string() + "' > /dev/null 2>&1";
    if (std::system(prepare.c_str()) != 0) return nullptr;
    const std::filesystem::path shot = dir / "shot.png";
    if (RunOnVirtualScreen("--scene freeroam --size 640x360 --screenshot '" + shot.string() +
                               "' --at 3 --save-dir '" + save + "'",
                           dir / "log.txt") != 0)
        return nullptr;
    std::string error;
    return LoadPng(shot, error);
}

TEST(FreeroamHudCameras, MinimapAndMirrorShowTheWorldByDayAndByNight) {
#ifndef SL_HAVE_DESKTOP
    GTEST_SKIP() << "this build has no desktop shell";
#endif
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    for (const auto& [name, hour] : {std::pair{"freeroam_day", 12.0f}, {"freeroam_night", 22.0f}}) {
        SCOPED_TRACE(name);
        auto img = FreeRoamShot(name, hour);
        ASSERT_NE(img, nullptr) << "see screenshot-runs/" << name << "/log.txt";
        // At 640 × 360 the HUD is a third of its 1920 × 1080 layout: the map's picture spans
        // x 10..96 and rows 67..153, the mirror's x 249..391 and rows 10..47.
        const Area map = Measure(*img, 14, 92, 71, 149);
        EXPECT_GT(map.distinct, 8);
        EXPECT_GT(map.mean, 0.15f);  // streets and roofs in flat colours, day or night
        const Area mirror = Measure(*img, 253, 387, 13, 44);
        EXPECT_GT(mirror.distinct, 6);
        EXPECT_GT(mirror.brightest, 0.3f);  // the sky, the road markings, lit windows
    }
}

}  // namespace
}  // namespace sl
