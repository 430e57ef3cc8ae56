// The desktop shell under a virtual X server: the real binary draws a test scene and saves a
// screenshot, and the pixels say whether the renderer drew it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/texture.h"

namespace sl {
namespace {

bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Runs the game on a virtual screen and returns the screenshot, or null.
std::shared_ptr<Texture2D> Capture(const std::string& scene, const std::filesystem::path& dir,
                                   int& exitCode) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::path shot = dir / "shot.png";
    std::string bin = std::string(SL_BINARY_DIR) + "/bin/streetline";
    // The test runner marks the environment headless; the shell under test must not be. Under
    // the sanitizer build, leak checks are off for this child: the window and GL stack's system
    // libraries keep allocations of their own; our code's leaks are checked by every other test.
    std::string cmd =
        "env -u SL_HEADLESS ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
        bin + "' --scene " + scene + " --size 640x360 --screenshot '" + shot.string() +
        "' --at 0.5 --save-dir '" + (dir / "save").string() + "' > '" + (dir / "log.txt").string() +
        "' 2>&1";
    int status = std::system(cmd.c_str());
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string error;
    return std::filesystem::exists(shot) ? LoadPng(shot, error) : nullptr;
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
