// What the ads put on the desktop screen, checked by pixels: the banner strip along the bottom,
// the native ad card on the right, then the app-open ad over everything.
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

std::shared_ptr<Texture2D> Capture(double at, const std::filesystem::path& dir, int& exitCode) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::path shot = dir / "shot.png";
    std::string bin = std::string(SL_BINARY_DIR) + "/bin/streetline";
    std::string cmd =
        "env -u SL_HEADLESS ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
        bin + "' --scene AdsShowcase --sandbox always_fill --size 640x360 --screenshot '" +
        shot.string() + "' --at " + std::to_string(at) + " --save-dir '" + (dir / "save").string() +
        "' > '" + (dir / "log.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string error;
    return std::filesystem::exists(shot) ? LoadPng(shot, error) : nullptr;
}

// A pixel counted from the top-left corner, as the screen is looked at (rows of the image
// run from the bottom).
Color At(const Texture2D& img, int x, int yFromTop) {
    return img.GetPixel(x, img.height() - 1 - yFromTop);
}

TEST(AdsScreenshot, BannerAndNativeCardThenTheAppOpenAdOverEverything) {
#ifndef SL_HAVE_DESKTOP
    GTEST_SKIP() << "this build has no desktop shell";
#endif
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::filesystem::path dir = std::filesystem::path(SL_BINARY_DIR) / "screenshot-runs/ads";
    int exitCode = -1;
    auto img = Capture(1.2, dir / "banner", exitCode);
    ASSERT_EQ(exitCode, 0) << "see " << (dir / "banner/log.txt");
    ASSERT_NE(img, nullptr);
    // The strip is 120 of 1080 units high: the bottom 40 pixels, in its amber.
    Color strip = At(*img, 20, 350);
    EXPECT_GT(strip.r, 0.85f);
    EXPECT_NEAR(strip.g, 0.78f, 0.08f);
    EXPECT_LT(strip.b, 0.35f);
    // The native card: its light background beside the call to action, its dark picture.
    Color card = At(*img, 490, 300);
    EXPECT_GT(card.r, 0.85f);
    EXPECT_GT(card.b, 0.8f);
    Color picture = At(*img, 553, 225);
    EXPECT_NEAR(picture.b, 0.42f, 0.1f);
    EXPECT_LT(picture.r, 0.3f);
    // Nothing of the ads on the left of the screen.
    Color empty = At(*img, 100, 150);
    EXPECT_LT(empty.r + empty.g + empty.b, 0.1f);

    img = Capture(3.2, dir / "appopen", exitCode);
    ASSERT_EQ(exitCode, 0) << "see " << (dir / "appopen/log.txt");
    ASSERT_NE(img, nullptr);
    // The app-open ad covers the banner and the card; its close button sits top right.
    for (auto [x, y] : {std::pair{20, 350}, std::pair{490, 300}}) {
        Color c = At(*img, x, y);
        EXPECT_LT(c.r + c.g + c.b, 0.15f) << x << "," << y;
    }
    Color close = At(*img, 560, 20);
    EXPECT_GT(close.r, 0.8f);
}

}  // namespace
}  // namespace sl
