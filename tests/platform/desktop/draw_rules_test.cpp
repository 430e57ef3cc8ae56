// The renderer's rules that need no GL: which flat casters a shadow pass leaves out, and the
// pixels a flat UI rectangle fills.
#include <gtest/gtest.h>

#ifdef SL_HAVE_DESKTOP
#include <limits>

#include "platform/desktop/draw_rules.h"

namespace sl {
namespace {

Bounds Box(Vec3 lo, Vec3 hi) {
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

constexpr float kNothing = std::numeric_limits<float>::infinity();

TEST(ShadowlessBaseCasters, AGroundPlaneUnderEverythingCastsNothing) {
    const Bounds ground = Box({-300, 0, -300}, {300, 0, 300});
    const Bounds house = Box({0, 0, 0}, {4, 6, 4});  // standing on it
    const Bounds ball = Box({10, 1, 0}, {11, 2, 1});
    const auto drop = ShadowlessBaseCasters({house, ground, ball}, kNothing, true);
    EXPECT_EQ(drop, (std::vector<bool>{false, true, false}));
}

TEST(ShadowlessBaseCasters, AFlatCasterWithAnythingBelowItStillCasts) {
    const Bounds ground = Box({-300, 0, -300}, {300, 0, 300});
    const Bounds roof = Box({0, 3, 0}, {5, 3, 5});  // a flat awning over the ground
    const Bounds under = Box({-300, -2, -300}, {300, -1, 300});
    const struct {
        const char* what;
        std::vector<Bounds> casters;
        float lowestNonCaster;
        std::vector<bool> drop;
    } cases[] = {
        // The awning shades the ground; the ground, lowest of all, shades nothing.
        {"awning over the ground", {roof, ground}, kNothing, {false, true}},
        // Something that casts no shadow itself still receives one.
        {"a non-caster below", {ground}, -0.5f, {false}},
        {"a caster below", {ground, under}, kNothing, {false, false}},
        // Alone, the awning shades nothing the map would show.
        {"awning alone", {roof}, kNothing, {true}},
        {"awning over a non-caster", {roof}, 0.0f, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShadowlessBaseCasters(c.casters, c.lowestNonCaster, true), c.drop);
    }
}

TEST(ShadowlessBaseCasters, HillsAndALowSunKeepEveryCaster) {
    const Bounds hills = Box({-300, 0, -300}, {300, 40, 300});  // not flat: shades itself
    const Bounds car = Box({0, 0, 0}, {2, 1.5f, 4});
    EXPECT_EQ(ShadowlessBaseCasters({hills, car}, kNothing, true),
              (std::vector<bool>{false, false}));
    const Bounds ground = Box({-300, 0, -300}, {300, 0, 300});
    EXPECT_EQ(ShadowlessBaseCasters({ground, car}, kNothing, false),
              (std::vector<bool>{false, false}));
    EXPECT_TRUE(ShadowlessBaseCasters({}, kNothing, true).empty());
}

TEST(CoveredPixels, ThePixelsWhoseCentresLieInside) {
    const struct {
        float from, to;
        int first, last;
    } cases[] = {
        {10, 20, 10, 20},   {10.4f, 20.6f, 10, 21}, {10.6f, 20.4f, 11, 20}, {0, 1280, 0, 1280},
        {5.2f, 5.4f, 5, 5}, {7, 3, 7, 7},           {-3.5f, 2, -4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const PixelSpan s = CoveredPixels(c.from, c.to);
        EXPECT_EQ(s.first, c.first);
        EXPECT_EQ(s.last, c.last);
    }
}

}  // namespace
}  // namespace sl
#endif
