/*
 * Checks the easing curves as plain functions, then drives a TweenEngine through whole engine
 * frames and reads the results back from transforms, widgets and callbacks. The fixture gives
 * every tween test a fresh engine with one object, and time passes only when a test calls Frames,
 * mostly in steps of 0.1 s. Expected values therefore follow from the number of frames, the time
 * scale and a linear ease. The tests cover starting, delaying, looping, restarting and cancelling,
 * and what becomes of a tween when its target goes away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

TEST(Easing, ValuesAtChosenPoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Values worked out by hand from the usual formulas. InOutQuad at 0.25 is 2 · 0.25² = 0.125,
    // and InExpo at 0.5 is 2^(5 − 10) = 0.03125. The Back curves leave 0..1 on purpose, hence the
    // negative values and the one above 1. InBounce mirrors OutBounce: 1 − 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},    {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, 0.8660254f},  {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.0f, 0.0f},     {Ease::InOutSine, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Easing, EveryCurveRunsFromZeroToOneAndHasAName) {
    // Walks the enum by number, so it relies on the values being contiguous from 0 with
    // InOutBounce last; a curve added after that one would go untested.
    for (int i = 0; i <= int(Ease::InOutBounce); ++i) {
        Ease e = Ease(i);
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-6f) << EaseName(e);
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-6f) << EaseName(e);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    // Names are matched without regard to case, and an unknown name gives an empty result.
    EXPECT_EQ(EaseFromName("INOUTBACK"), Ease::InOutBack);
    EXPECT_FALSE(EaseFromName("wobble"));
    // Outside 0..1 the progress is held at the ends.
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutBack, 2), 1);
}

struct TweenFixture : ::testing::Test {
    Engine engine;
    // Members are initialised in the order they are declared, so engine has to stay above tweens
    // and obj, which are both made from it.
    TweenEngine& tweens = engine.AddSystem<TweenEngine>();
    GameObject& obj = engine.CreateObject("Box");

    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

TEST_F(TweenFixture, ScaledTweensStopAtTimeScaleZeroAndRealOnesDoNot) {
    GameObject& other = engine.CreateObject("Other");
    tweens.MoveLocalX(obj, 10, 1).SetEase(Ease::Linear);
    tweens.MoveLocalX(other, 10, 1).SetEase(Ease::Linear).SetRealTime();
    engine.time().timeScale = 0;
    Frames(5);
    EXPECT_FLOAT_EQ(obj.transform().LocalPosition().x, 0);
    EXPECT_NEAR(other.transform().LocalPosition().x, 5, 1e-4f);
    Frames(5);
    EXPECT_NEAR(other.transform().LocalPosition().x, 10, 1e-5f);
    EXPECT_FALSE(tweens.IsTweening(other));
    // The scaled tween kept its place at zero while time stood still. Ten frames of 0.1 s at half
    // speed now give it 0.5 s, half of the way to 10.
    engine.time().timeScale = 0.5f;  // half speed: 1 s of tween takes 2 s
    Frames(10);
    EXPECT_NEAR(obj.transform().LocalPosition().x, 5, 1e-4f);
}

TEST_F(TweenFixture, DelayedTweenStartsFromWhereTheObjectIsWhenTheDelayEnds) {
    std::vector<float> seen;
    Tween t = tweens.MoveLocalY(obj, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(3);  // 0.3 s: still waiting
    EXPECT_TRUE(t.IsActive());
    // Moved during the wait, so a start value taken at creation would show: it would give 5 at the
    // half-way point, not 4 + 6 · 0.5 = 7.
    obj.transform().SetLocalPosition({0, 4, 0});
    Frames(2);  // delay over at 0.5 s exactly
    Frames(5);  // half way from 4 to 10
    EXPECT_NEAR(obj.transform().LocalPosition().y, 7, 1e-4f);
}

TEST_F(TweenFixture, RestartReplaysFromTheStartValueAndCompletesAgain) {
    int completions = 0;
    Tween t =
        tweens.Scale(obj, {2, 2, 2}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Frames(6);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(obj.transform().LocalScale().x, 2);
    EXPECT_FALSE(t.IsActive());
    // The handle outlives the finished play, and so does its callback, which is why the count
    // reaches two below.
    t.Restart();
    EXPECT_FLOAT_EQ(obj.transform().LocalScale().x, 1);  // start shown at once
    // 0.3 s of 0.5 s is 60% of the way from 1 to 2.
    Frames(3);
    EXPECT_NEAR(obj.transform().LocalScale().x, 1.6f, 1e-4f);
    Frames(3);
    EXPECT_EQ(completions, 2);
    // Restarting a running tween goes back to its start too.
    t.Restart();
    Frames(1);
    EXPECT_NEAR(obj.transform().LocalScale().x, 1.2f, 1e-4f);
}

TEST_F(TweenFixture, CancelByTargetStopsOnlyThatObjectsTweens) {
    GameObject& other = engine.CreateObject("Other");
    auto& group = obj.AddComponent<AlphaGroup>();
    int done = 0;
    tweens.MoveLocalX(obj, 10, 1).OnComplete([&] { ++done; });
    tweens.Alpha(group, 0, 1).OnComplete([&] { ++done; });  // the group's tween belongs to obj
    tweens.MoveLocalX(other, 10, 1).SetEase(Ease::Linear);
    Frames(2);
    // Cancel returns how many tweens it stopped. Without the second argument they halt where they
    // are and their OnComplete stays silent.
    EXPECT_EQ(tweens.Cancel(obj), 2);
    float x = obj.transform().LocalPosition().x;
    Frames(10);
    EXPECT_EQ(obj.transform().LocalPosition().x, x);
    EXPECT_EQ(done, 0);
    EXPECT_NEAR(other.transform().LocalPosition().x, 10, 1e-5f);

    tweens.MoveLocalX(obj, -5, 1).OnComplete([&] { ++done; });
    // With true, the tween jumps to its end value and completes inside the call, with no frame
    // needed.
    EXPECT_EQ(tweens.Cancel(obj, true), 1);
    EXPECT_FLOAT_EQ(obj.transform().LocalPosition().x, -5);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenFixture, CompletionsRunInCreationOrderAndChainedTweensStartNextStep) {
    std::vector<std::string> order;
    float chained = -1;
    // The durations differ, but 0.25, 0.22 and 0.28 all fall between the second step (0.2 s) and
    // the third (0.3 s). Sorting by end time would put "a" first; creation order puts "b" first. A
    // null setter is accepted for a tween that serves only as a timer.
    tweens.Value(0, 1, 0.25f, nullptr).OnComplete([&] { order.push_back("b"); });
    tweens.Value(0, 1, 0.22f, nullptr).OnComplete([&] {
        order.push_back("a");
        tweens.Value(0, 1, 1, [&](float v) { chained = v; }).SetEase(Ease::Linear);
    });
    tweens.Value(0, 1, 0.28f, nullptr).OnComplete([&] { order.push_back("c"); });
    Frames(3);  // all three end in the third step
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
    // Still the marker −1, so the new tween's setter has not been called even with its start
    // value.
    EXPECT_EQ(chained, -1);  // created during the step: not advanced in it
    Frames(1);
    EXPECT_NEAR(chained, 0.1f, 1e-5f);
}

TEST_F(TweenFixture, LoopsAndPingPong) {
    float pp = -1, rs = -1;
    int ppDone = 0;
    tweens.Value(0, 1, 1, [&](float v) { pp = v; })
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::PingPong)
        .OnComplete([&] { ++ppDone; });
    tweens.Value(0, 1, 1, [&](float v) { rs = v; }).SetEase(Ease::Linear).SetLoops(3);
    // At 1.5 s both tweens are half-way through their second play. Ping-pong runs that play from 1
    // back to 0, while the other loop starts again from 0.
    Frames(15);
    EXPECT_NEAR(pp, 0.5f, 1e-4f);  // on the way back
    EXPECT_NEAR(rs, 0.5f, 1e-4f);  // second play
    Frames(5);
    EXPECT_FLOAT_EQ(pp, 0);  // ping-pong ends where it started
    // Completion is reported once for the whole run, not once per play.
    EXPECT_EQ(ppDone, 1);
    Frames(10);
    EXPECT_FLOAT_EQ(rs, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);

    float forever = 0;
    Tween f =
        tweens.Value(0, 1, 0.5f, [&](float v) { forever = v; }).SetEase(Ease::Linear).SetLoops(-1);
    // 10 s is twenty plays of 0.5 s. A loop count of −1 never runs out, so Kill is what ends it,
    // and the tween leaves the active count without another frame.
    Frames(100);
    EXPECT_TRUE(f.IsActive());
    f.Kill();
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenFixture, RunsOnInactiveObjectsAndStopsWhenTheTargetIsDestroyed) {
    int done = 0;
    tweens.MoveLocalX(obj, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    // An inactive object still has its tweens advanced; only destroying it ends them.
    obj.SetActive(false);
    Frames(5);
    EXPECT_NEAR(obj.transform().LocalPosition().x, 5, 1e-4f);
    engine.Destroy(obj);
    Frames(10);  // the object is freed at the end of the first of these frames
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);

    GameObject& owner = engine.CreateObject("Owner");
    int calls = 0;
    // The last argument ties a plain value tween to an object, so that it dies with its owner.
    // This matters when the setter captures things that live no longer than the owner.
    tweens.Value(
        0, 1, 1, [&](float) { ++calls; }, &owner);
    Frames(1);
    engine.Destroy(owner);
    Frames(3);
    // One call from the single frame before Destroy. The frame in which the object is still
    // waiting to be freed must not call the setter either.
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenFixture, WidgetPropertiesAndSingleAxes) {
    GameObject& canvasChild = engine.CreateObject("Widget");
    auto& rt = canvasChild.AddComponent<RectTransform>();
    auto& image = canvasChild.AddComponent<Image>();
    // Two tweens share one anchored position, so each may write only its own axis; writing the
    // whole vector would undo the other's work.
    tweens.AnchoredX(canvasChild, 100, 1).SetEase(Ease::Linear);
    tweens.AnchoredY(canvasChild, -50, 1).SetEase(Ease::Linear);
    tweens.Alpha(canvasChild, 0, 1).SetEase(Ease::Linear);  // no group: the image's colour
    tweens.ScaleY(obj, 3, 1).SetEase(Ease::Linear);
    tweens.RotateLocal(obj, {0, 0, 90}, 1).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(rt.anchoredPosition().x, 50, 1e-3f);
    EXPECT_NEAR(rt.anchoredPosition().y, -25, 1e-3f);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(obj.transform().LocalScale().x, 1);
    EXPECT_NEAR(obj.transform().LocalScale().y, 2, 1e-4f);
    EXPECT_NEAR(obj.transform().LocalEulerAngles().z, 45, 1e-2f);

    // Euler mode turns the long way when asked: 0 → 270 passes 135, not −45.
    GameObject& spinner = engine.CreateObject("Spinner");
    // The default mode would take the short way from 0 to 270, which is −90, and stand at −45
    // here.
    tweens.RotateLocal(spinner, {0, 0, 270}, 1, RotateMode::Euler).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(spinner.transform().LocalEulerAngles().z, 135, 1e-2f);

    // Box has neither a group nor a graphic to fade, so the call is refused at once, and a target
    // that is not a number is refused before it can reach a transform.
    EXPECT_THROW(tweens.Alpha(obj, 0, 1), std::invalid_argument);
    EXPECT_THROW(tweens.MoveLocalX(obj, NAN, 1), std::invalid_argument);
}

}  // namespace
}  // namespace sl
