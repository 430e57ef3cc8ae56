/*
 * Opens and closes a masked panel by animating its insets, and checks the positions at chosen
 * moments against the step times and delays. Each panel test gets its panel from Dash, sets the
 * fields that shape the motion, calls OpenAnim or CloseAnim and then lets time run through the
 * fixture. The last tests do the same for the alpha faders, which follow game time rather than
 * real time, and for the background scaler.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_mask.h"
#include "ui/anim_dash.h"
#include "ui/popup_faders.h"
#include "uikit_fixture.h"

namespace sl {
namespace {

constexpr const char* kPanel = R"({"name": "Panel", "stretch": true, "image": {}, "mask": {}})";

struct AnimDashTest : UiKitFixture {
    AnimDash& Dash() {
        GameObject& panel = BuildUiLayout(
            engine, JsonReader(ParseJson(kPanel, "panel.json"), "panel.json"), &Canvas());
        // The panel stretches over the canvas, so it has its size only after a layout pass; the
        // pass runs before the dash is attached.
        UiSystem::LayoutAll(engine);
        return AttachAnimDash(panel, "");
    }
    static void ExpectInsets(const AnimDash& d, Vec4 want, float tol = 0.5f) {
        Vec4 got = d.rect->insets;
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.z, want.z, tol);
        EXPECT_NEAR(got.w, want.w, tol);
    }
};

TEST_F(AnimDashTest, CentreRevealGrowsFromItsStripInTwoStepsOnRealTimeWhilePaused) {
    SetTimeScale(0);  // the pause panel opens while the game stands still
    AnimDash& d = Dash();
    d.twoStep = true;
    d.minusW = 100;
    d.minusH = 50;
    d.timeStepH = 0.5f;
    d.timeStepW = 0.5f;
    d.OpenAnim();
    // Half of the 1920 x 1080 canvas: the centre reveal measures from the middle. The starting
    // insets are 960 - 100 = 860 and 540 - 50 = 490.
    EXPECT_EQ(d.w, 960);
    EXPECT_EQ(d.h, 540);
    ExpectInsets(d, {860, 490, 860, 490});  // a 200 x 100 strip in the middle

    RealSeconds(0.25f);
    EXPECT_NEAR(d.rect->insets.x, 860, 1e-3f);  // height first, width untouched
    // Half of the 0.5 s height step has run, so the inset is near 490 / 2 = 245.
    EXPECT_GT(d.rect->insets.y, 200);
    EXPECT_LT(d.rect->insets.y, 290);

    RealSeconds(0.35f);
    EXPECT_NEAR(d.rect->insets.y, 0, 1e-3f);  // full height, now the width
    // At 0.6 s the width step is 0.1 s old, a fifth of its length: about 860 * 0.8 = 688.
    EXPECT_LT(d.rect->insets.x, 860);
    EXPECT_GT(d.rect->insets.x, 500);

    RealSeconds(0.5f);
    ExpectInsets(d, {0, 0, 0, 0}, 1e-4f);
    EXPECT_FALSE(d.IsAnimating());

    // The delay comes before the closing motion: width runs from 0.2 to 0.7 s, height from 0.7 to
    // 1.2 s.
    d.delayFinish = 0.2f;
    d.CloseAnim();
    RealSeconds(0.15f);
    ExpectInsets(d, {0, 0, 0, 0}, 1e-4f);  // still in the delay
    RealSeconds(0.3f);
    // 0.45 s after the call the width is halfway, near 430.
    EXPECT_GT(d.rect->insets.x, 100);  // the width closes first
    EXPECT_LT(d.rect->insets.x, 760);
    EXPECT_NEAR(d.rect->insets.y, 0, 1e-3f);
    RealSeconds(0.5f);
    EXPECT_NEAR(d.rect->insets.x, 860, 1e-3f);  // width closed, height closing
    // At 0.95 s the height is halfway too, near 270.
    EXPECT_GT(d.rect->insets.y, 100);
    EXPECT_LT(d.rect->insets.y, 440);
    RealSeconds(0.3f);
    // The closing vertical step runs to the full half height.
    ExpectInsets(d, {860, 540, 860, 540}, 1e-3f);
    EXPECT_FALSE(d.IsAnimating());
}

TEST_F(AnimDashTest, EdgeAndMotionlessModes) {
    struct Case {
        MoveFrom move;
        Vec4 atStart, halfway, opened, closed;
    };
    const Case cases[] = {
        {MoveFrom::right, {1920, 0, 0, 0}, {960, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1920, 0}},
        // Other values open and close without motion: the insets hold, then jump.
        {MoveFrom::left, {7, 8, 9, 10}, {7, 8, 9, 10}, {0, 0, 0, 0}, {0, 0, 1920, 0}},
        {MoveFrom::top, {7, 8, 9, 10}, {7, 8, 9, 10}, {0, 0, 0, 0}, {0, 0, 1920, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.move));
        AnimDash& d = Dash();
        d.rect->insets = {7, 8, 9, 10};
        d.move = c.move;
        d.timeStepW = 0.4f;
        d.delayStart = 0.1f;
        d.OpenAnim();
        // These modes measure the full canvas, not half of it as the centre reveal does.
        EXPECT_EQ(d.w, 1920);
        EXPECT_EQ(d.h, 1080);
        ExpectInsets(d, c.atStart);
        RealSeconds(0.3f);
        // After the 0.1 s delay, 0.2 s of the 0.4 s step have run, which is half of 1920. The
        // tolerance of 40 is about half a frame of this motion.
        ExpectInsets(d, c.halfway, 40);
        RealSeconds(0.3f);
        ExpectInsets(d, c.opened, 1e-4f);

        d.CloseAnim();
        RealSeconds(0.3f);
        // The right mode is already moving here, so only the motionless ones can be checked for
        // holding still.
        if (c.move != MoveFrom::right) ExpectInsets(d, c.opened, 1e-4f);  // held during the step
        RealSeconds(0.2f);
        // All three end with the inset on the side opposite to where the right mode began: it
        // enters from one edge and leaves by the other.
        ExpectInsets(d, c.closed, 1e-4f);
    }
}

TEST_F(AnimDashTest, ZeroDurationStepEndsOnItsFirstFrame) {
    AnimDash& d = Dash();
    d.minusW = 100;
    d.minusH = 50;
    // The share of a step that has run is elapsed time over duration, so zero needs an end state
    // of its own and not a division.
    d.timeStepW = 0;
    d.OpenAnim();
    Frames(2);
    ExpectInsets(d, {0, 0, 0, 0}, 1e-4f);
    d.CloseAnim();
    Frames(2);
    // Only the width closes, to 960 - 100 = 860; the height stays open.
    ExpectInsets(d, {860, 0, 860, 0}, 1e-4f);
}

TEST_F(AnimDashTest, AttachRefusesAWidgetWithoutAMask) {
    GameObject& root = BuildUiLayout(
        engine, JsonReader(ParseJson(R"({"name":"Plain","image":{}})", "plain.json"), "plain.json"),
        &Canvas());
    // Caught by hand because the message matters too: it must name the missing component.
    try {
        AttachAnimDash(root, "");
        FAIL() << "a widget without a mask was accepted";
    } catch (const UiBindError& e) {
        EXPECT_NE(std::string(e.what()).find("RectMask"), std::string::npos) << e.what();
    }
}

TEST_F(AnimDashTest, FadersFollowGameTimeAndStopWhilePaused) {
    GameObject& in = BuildUiLayout(
        engine, JsonReader(ParseJson(R"({"name":"In","image":{}})", "a.json"), "a.json"),
        &Canvas());
    GameObject& out = BuildUiLayout(
        engine,
        JsonReader(ParseJson(R"({"name":"Out","group":{},"image":{}})", "b.json"), "b.json"),
        &Canvas());
    auto& fadeIn = in.AddComponent<AlphaFaderClose>();
    auto& fadeOut = out.AddComponent<StartAlphaFaderUpdate>();
    fadeIn.duration = fadeOut.duration = 0.5f;
    // The fader removes itself, which would leave a plain reference dangling. This Ref reads as
    // null once the component is gone.
    Ref<StartAlphaFaderUpdate> outRef(&fadeOut);

    SetTimeScale(0);
    // Twice the fade's duration, so a fader on real time would have finished.
    RealSeconds(1);
    EXPECT_FLOAT_EQ(in.GetComponent<Image>()->alpha(), 0);
    EXPECT_FLOAT_EQ(out.GetComponent<AlphaGroup>()->alpha, 1);  // the group, not the image

    SetTimeScale(1);
    RealSeconds(0.25f);
    EXPECT_NEAR(in.GetComponent<Image>()->alpha(), 0.5f, 0.05f);
    EXPECT_NEAR(out.GetComponent<AlphaGroup>()->alpha, 0.5f, 0.05f);
    RealSeconds(0.3f);
    EXPECT_FLOAT_EQ(in.GetComponent<Image>()->alpha(), 1);  // held at 1
    // The removal shows only after a further frame.
    Frames(1);
    EXPECT_EQ(outRef.get(), nullptr);  // faded out and removed itself
}

TEST_F(AnimDashTest, BackgroundScalerEnlargesOnlyTallerScreens) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    // The reference shape is 16:9. 1024 x 768 is 4:3, so the scale is (16/9) / (4/3) = 4/3; a
    // wider screen stays at 1 and does not shrink.
    const Case cases[] = {{{1024, 768}, 4.0f / 3}, {{1920, 1080}, 1}, {{2560, 1080}, 1}};
    for (const Case& c : cases) {
        engine.input().screenSize = c.screen;
        GameObject& bg = engine.CreateObject("Bg");
        bg.AddComponent<ScalerBG>();
        Frames(1);
        EXPECT_NEAR(bg.transform().LocalScale().x, c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(bg.transform().LocalScale().y, c.scale, 1e-4f);
        EXPECT_FLOAT_EQ(bg.transform().LocalScale().z, 1);
    }
}

}  // namespace
}  // namespace sl
