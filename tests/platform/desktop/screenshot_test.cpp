// The desktop shell under a virtual X server: the real binary draws a test scene and saves a
// screenshot, and the pixels say whether the renderer drew it.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/texture.h"
#include "support/virtual_screen.h"

namespace sl {
namespace {

// Runs the game on a virtual screen in `scene` and returns the screenshot, or null.
std::shared_ptr<Texture2D> Capture(const std::string& scene, const std::filesystem::path& dir,
                                   int& exitCode, double atSeconds = 0.5) {
    return CaptureScreenshot("--scene " + scene, dir, atSeconds, exitCode);
}

TEST(DesktopScreenshot, RedCubeInFrontOfTheCameraOnAGreySky) {
#ifndef SL_HAVE_DESKTOP
    GTEST_SKIP() << "this build has no desktop shell";
#endif
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::filesystem::path dir = std::filesystem::path(SL_BINARY_DIR) / "screenshot-runs/rendertest";
    int exitCode = -1;
    auto img = Capture("rendertest", dir, exitCode);
    ASSERT_EQ(exitCode, 0) << "see " << (dir / "log.txt");
    ASSERT_NE(img, nullptr) << "no screenshot written; see " << (dir / "log.txt");
    EXPECT_EQ(img->width(), 640);
    EXPECT_EQ(img->height(), 360);

    Color centre = img->GetPixel(320, 180);
    EXPECT_GT(centre.r, 0.55f);
    EXPECT_LT(centre.g, 0.15f);
    EXPECT_LT(centre.b, 0.15f);
    for (auto [x, y] :
         {std::pair{2, 2}, std::pair{637, 357}, std::pair{2, 357}, std::pair{637, 2}}) {
        Color corner = img->GetPixel(x, y);
        EXPECT_NEAR(corner.r, 0.5f, 0.03f) << x << "," << y;
        EXPECT_NEAR(corner.g, 0.5f, 0.03f) << x << "," << y;
        EXPECT_NEAR(corner.b, 0.5f, 0.03f) << x << "," << y;
    }
}

bool Near(const Color& c, const Color& want, float tolerance = 0.06f) {
    return std::abs(c.r - want.r) < tolerance && std::abs(c.g - want.g) < tolerance &&
           std::abs(c.b - want.b) < tolerance;
}

std::string Describe(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

float Brightness(const Texture2D& img, int x0, int x1, int y0, int y1) {
    float sum = 0;
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; x += 2) {
            Color c = img.GetPixel(x, y);
            sum += (c.r + c.g + c.b) / 3;
            ++n;
        }
    return n ? sum / float(n) : 0;
}

// Objects whose centres lie outside the view but a part inside, static objects merged into one
// mesh, and instanced ones: each must show where it stands, in its own colour (the scene is
// described in render_test_scenes.h; the pixels below follow from it at 640 × 360).
TEST(DesktopScreenshot, CullingAndMergingKeepEveryObjectInViewWhereItIsInItsColour) {
#ifndef SL_HAVE_DESKTOP
    GTEST_SKIP() << "this build has no desktop shell";
#endif
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::filesystem::path dir = std::filesystem::path(SL_BINARY_DIR) / "screenshot-runs/rendercull";
    int exitCode = -1;
    auto img = Capture("rendercull", dir, exitCode);
    ASSERT_EQ(exitCode, 0) << "see " << (dir / "log.txt");
    ASSERT_NE(img, nullptr);
    const Color grey{0.5f, 0.5f, 0.5f}, red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1},
        yellow{1, 1, 0};
    struct Probe {
        const char* what;
        int x, yFromTop;
        Color want;
    } probes[] = {
        {"stretched static box reaching in from the left", 8, 180, red},
        {"beside it", 40, 180, grey},
        {"instanced box reaching down from above, left", 68, 8, green},
        {"instanced box reaching down from above, middle", 320, 8, green},
        {"instanced box reaching down from above, right", 572, 8, green},
        {"below the instanced boxes", 320, 40, grey},
        {"first merged static box", 418, 213, blue},
        {"second merged static box", 517, 213, blue},
        {"between the merged boxes", 468, 213, grey},
        {"the same mesh, not static", 222, 213, yellow},
        {"empty corner", 630, 350, grey},
    };
    for (const Probe& p : probes) {
        Color c = img->GetPixel(p.x, 359 - p.yFromTop);  // the image's rows run bottom up
        EXPECT_TRUE(Near(c, p.want)) << p.what << " at " << p.x << "," << p.yFromTop << ": "
                                     << Describe(c) << ", want " << Describe(p.want);
    }
}

// A material with an overlay colour wears its texture as a decal over its colour, tinted by the
// overlay; without one the texture multiplies the colour.
TEST(DesktopScreenshot, AnOverlayColourTintsTheDecalOverThePaint) {
#ifndef SL_HAVE_DESKTOP
    GTEST_SKIP() << "this build has no desktop shell";
#endif
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::filesystem::path dir =
        std::filesystem::path(SL_BINARY_DIR) / "screenshot-runs/renderdecal";
    int exitCode = -1;
    auto img = Capture("renderdecal", dir, exitCode);
    ASSERT_EQ(exitCode, 0) << "see " << (dir / "log.txt");
    ASSERT_NE(img, nullptr);
    // At z 10 with 60° the view is ±5.77 m tall, ±10.26 m wide: the quads span x −5.5..−0.5
    // and 0.5..5.5 m, 31 pixels a metre from the centre (320, 180).
    const Color grey{0.5f, 0.5f, 0.5f}, red{1, 0, 0}, blue{0, 0, 1}, black{0, 0, 0};
    struct Probe {
        const char* what;
        float xMetres;
        Color want;
    } probes[] = {
        {"decal quad, its texture's opaque half", -4.6f, red},
        {"decal quad, its texture's clear half", -1.4f, blue},
        {"multiplied quad, white half", 1.4f, blue},
        {"multiplied quad, clear black half", 4.6f, black},
        {"between the quads", 0, grey},
    };
    for (const Probe& p : probes) {
        const int x = 320 + int(std::lround(p.xMetres * 31.2f));
        Color c = img->GetPixel(x, 180);
        EXPECT_TRUE(Near(c, p.want))
            << p.what << " at x " << x << ": " << Describe(c) << ", want " << Describe(p.want);
    }
}

// The race from the driver's seat shows the road ahead, and the chase view has no dark strip
// along the bottom edge.
TEST(DesktopScreenshot, RaceDriverViewShowsTheRoadAndTheChaseViewHasNoBottomStrip) {
#ifndef SL_HAVE_DESKTOP
    GTEST_SKIP() << "this build has no desktop shell";
#endif
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path runs = std::filesystem::path(SL_BINARY_DIR) / "screenshot-runs";
    int exitCode = -1;
    // After the grid dolly has arrived and the race cameras are on.
    auto driver = Capture("race_driver", runs / "race_driver", exitCode, 14);
    ASSERT_EQ(exitCode, 0) << "see " << (runs / "race_driver/log.txt");
    ASSERT_NE(driver, nullptr);
    // Sky over the horizon, and the road (or the bonnet in front of it) below: from inside its
    // own body the camera saw a wall of near black.
    Color sky = driver->GetPixel(320, 300);
    EXPECT_GT(sky.b, 0.6f) << Describe(sky);
    EXPECT_GT(Brightness(*driver, 200, 440, 150, 170), 0.15f);  // just under the horizon

    auto chase = Capture("race", runs / "race_chase", exitCode, 14);
    ASSERT_EQ(exitCode, 0) << "see " << (runs / "race_chase/log.txt");
    ASSERT_NE(chase, nullptr);
    // The bottom rows are as bright as the rows just above them.
    const float bottom = Brightness(*chase, 0, 639, 0, 2), above = Brightness(*chase, 0, 639, 6, 9);
    EXPECT_GT(bottom, 0.92f * above) << bottom << " against " << above;
}

TEST(DesktopScreenshot, LitBenchSceneShowsSkyGroundAndObjects) {
#ifndef SL_HAVE_DESKTOP
    GTEST_SKIP() << "this build has no desktop shell";
#endif
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::filesystem::path dir =
        std::filesystem::path(SL_BINARY_DIR) / "screenshot-runs/renderbench";
    int exitCode = -1;
    auto img = Capture("renderbench", dir, exitCode);
    ASSERT_EQ(exitCode, 0) << "see " << (dir / "log.txt");
    ASSERT_NE(img, nullptr);
    // The top row is sky: brighter blue than red.
    Color sky = img->GetPixel(320, 350);
    EXPECT_GT(sky.b, sky.r);
    // The city holds many different colours: lit, shaded and painted objects.
    int distinct = 0;
    Color last{-1, -1, -1, -1};
    for (int x = 0; x < 640; x += 4) {
        Color c = img->GetPixel(x, 200);  // the band of buildings above the ground
        if (std::abs(c.r - last.r) + std::abs(c.g - last.g) + std::abs(c.b - last.b) > 0.08f)
            ++distinct;
        last = c;
    }
    EXPECT_GT(distinct, 10);
}

}  // namespace
}  // namespace sl
