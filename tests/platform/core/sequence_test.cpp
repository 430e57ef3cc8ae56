/*
 * Tests coroutine sequences and delayed calls that run on a component, driven by stepping the
 * engine a fixed time per frame. A sequence runs until it awaits something and is resumed from a
 * later frame once that wait is over; the steps it records show how far it got. Handles report
 * whether it still runs and can stop it, and the owning object's state can end it too.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace sl {
namespace {

struct Runner : Component {
    std::vector<std::string> steps;
    bool flag = false;
    Sequence Timed() {
        steps.push_back("begin");
        co_await WaitScaled{0.5f};
        steps.push_back("scaled");
        co_await WaitReal{0.5f};
        steps.push_back("real");
        co_await NextFrame{};
        steps.push_back("next");
        // The condition is tested again as frames pass, so the sequence stays here until the test
        // sets the flag.
        co_await WaitUntil{[this] { return flag; }};
        steps.push_back("until");
        // The child runs to its end before this sequence goes on, so "end" comes after
        // "child-fixed".
        co_await Child();
        steps.push_back("end");
    }
    Sequence Child() {
        steps.push_back("child");
        co_await WaitFixed{};
        steps.push_back("child-fixed");
    }
    Sequence RealOnly() {
        co_await WaitReal{1.0f};
        steps.push_back("real-done");
    }
    Sequence ScaledOnly() {
        co_await WaitScaled{1.0f};
        steps.push_back("scaled-done");
    }
};

void Frames(Engine& e, int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) e.Frame(dt);
}

TEST(Sequences, AwaitablesResumeInOrder) {
    Engine e;
    auto& r = e.CreateObject("r").AddComponent<Runner>();
    SequenceHandle h = r.StartSequence(r.Timed());
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin"}));  // runs at once to its first wait
    // Four frames of 0.1 s make 0.4 s, short of the 0.5 s wait.
    Frames(e, 4);
    EXPECT_EQ(r.steps.size(), 1u);
    Frames(e, 1);  // 0.5 s of game time
    EXPECT_EQ(r.steps.back(), "scaled");
    Frames(e, 5);
    EXPECT_EQ(r.steps.back(), "real");
    Frames(e, 1);
    EXPECT_EQ(r.steps.back(), "next");
    Frames(e, 3);
    EXPECT_EQ(r.steps.back(), "next");
    r.flag = true;
    Frames(e, 1);
    // One frame records both "until" and "child": the child starts at once and stops at its own
    // first wait.
    EXPECT_EQ(r.steps.back(), "child");
    Frames(e, 1);  // a 0.1 s frame holds fixed steps
    EXPECT_EQ(r.steps.back(), "end");
    EXPECT_FALSE(h.IsRunning());
}

TEST(Sequences, RealWaitsRunWhilePausedScaledWaitsDoNot) {
    Engine e;
    auto& r = e.CreateObject("r").AddComponent<Runner>();
    r.StartSequence(r.RealOnly());
    r.StartSequence(r.ScaledOnly());
    e.time().timeScale = 0;
    // Three seconds of real time pass but no game time, so the scaled wait of 1 s has not advanced
    // at all.
    Frames(e, 30);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"real-done"}));
    e.time().timeScale = 1;
    // At normal scale 11 frames give 1.1 s of game time, enough for the whole scaled wait.
    Frames(e, 11);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"real-done", "scaled-done"}));
}

TEST(Sequences, StopDeactivateAndDestroyEndThem) {
    Engine e;
    GameObject& o = e.CreateObject("o");
    auto& r = o.AddComponent<Runner>();
    SequenceHandle a = r.StartSequence(r.ScaledOnly());
    a.Stop();
    EXPECT_FALSE(a.IsRunning());
    SequenceHandle b = r.StartSequence(r.ScaledOnly());
    r.SetEnabled(false);  // disabling the component does not stop it
    EXPECT_TRUE(b.IsRunning());
    o.SetActive(false);  // deactivating the object does
    EXPECT_FALSE(b.IsRunning());
    o.SetActive(true);
    SequenceHandle c = r.StartSequence(r.ScaledOnly());
    e.Destroy(o);
    // The sequence is over as soon as Destroy returns, before another frame has run.
    EXPECT_FALSE(c.IsRunning());
    Frames(e, 20);
    EXPECT_TRUE(e.AllObjects().empty());
}

TEST(Sequences, InvokeAndRepeatingAreCancellable) {
    Engine e;
    auto& r = e.CreateObject("r").AddComponent<Runner>();
    int once = 0, rep = 0;
    r.Invoke([&] { ++once; }, 0.25f);
    InvokeHandle h = r.InvokeRepeating([&] { ++rep; }, 0.1f, 0.2f);
    Frames(e, 10, 0.05f);  // 0.5 s: repeating at 0.1, 0.3, 0.5
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rep, 3);
    h.Cancel();
    // Takes the time to 1.0 s; without the cancel the call would have repeated at 0.7 and 0.9.
    Frames(e, 10, 0.05f);
    EXPECT_EQ(rep, 3);
    // The single call has fired and the repeating one is cancelled, so nothing is pending.
    EXPECT_FALSE(r.IsInvoking());
}

}  // namespace
}  // namespace sl
