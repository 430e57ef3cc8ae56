// What the ads put on the desktop screen, checked by pixels: the banner strip along the bottom,
// the native ad card on the right, then the app-open ad over everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/render/texture.h"
#include "support/virtual_screen.h"

namespace sl {
namespace {

const char* const kArgs = "--scene AdsShowcase --sandbox always_fill";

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
    auto img = CaptureScreenshot(kArgs, dir / "banner", 1.2, exitCode);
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

    img = CaptureScreenshot(kArgs, dir / "appopen", 3.2, exitCode);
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
