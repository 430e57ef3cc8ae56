// Off-screen cameras and covered flares under a virtual X server: a camera draws into a texture
// that the UI shows, and a flare behind a wall is not drawn while one in the open is (the scene
// is described in render_test_scenes.h; the pixels below follow from it at 640 × 360).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/texture.h"
#include "support/virtual_screen.h"

namespace sl {
namespace {

bool Near(const Color& c, const Color& want, float tolerance = 0.08f) {
    return std::abs(c.r - want.r) < tolerance && std::abs(c.g - want.g) < tolerance &&
           std::abs(c.b - want.b) < tolerance;
}

TEST(DesktopRenderTargets, TargetPictureShowsAndCoveredFlareDoesNot) {
#ifndef SL_HAVE_DESKTOP
    GTEST_SKIP() << "this build has no desktop shell";
#endif
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path dir =
        std::filesystem::path(SL_BINARY_DIR) / "screenshot-runs/rendertarget";
    int exitCode = -1;
    auto img = CaptureScreenshot("--scene rendertarget", dir, 1, exitCode);
    ASSERT_EQ(exitCode, 0) << "see " << (dir / "log.txt");
    ASSERT_NE(img, nullptr) << "no screenshot written; see " << (dir / "log.txt");
    auto at = [&](int x, int yFromTop) { return img->GetPixel(x, 359 - yFromTop); };

    struct Probe {
        const char* what;
        int x, yFromTop;
        Color want;
    } probes[] = {
        {"the target's picture: its cube", 80, 315, {1, 0, 1}},
        {"the target's picture: its background", 6, 354, {0, 1, 0}},
        {"beside the picture", 200, 315, {0.5f, 0.5f, 0.5f}},
        {"the wall, where the covered flare is", 409, 180, {0, 0, 1}},
        {"the wall away from the flare", 500, 120, {0, 0, 1}},
    };
    for (const Probe& p : probes) {
        const Color c = at(p.x, p.yFromTop);
        EXPECT_TRUE(Near(c, p.want)) << p.what << " at " << p.x << "," << p.yFromTop << ": (" << c.r
                                     << ", " << c.g << ", " << c.b << ")";
    }
    // The flare in the open glows over the grey at its place (x 231).
    const Color open = at(231, 180);
    EXPECT_GT(open.r + open.g + open.b, 2.4f) << open.r << ", " << open.g << ", " << open.b;
}

}  // namespace
}  // namespace sl
