// The time trial: checkpoints in order, laps, the finish against the clock, the extra time a
// diamond buys, and the timer's text.
#include "challenge_fixture.h"
#include "challenges/checkpoint_route.h"
#include "challenges/timer_object.h"
#include "platform/ui/graphic.h"

namespace sl {
namespace {

// Checks the clock's text on its own, then plays time trials in the loaded scene to check
// checkpoints, laps, the countdown, bought time and the pause panel. The scene tests set
// FirstTimer and any level or cup prefs before Load, since the run takes its level and league from
// them. StartRun brings a run to its running state, and ReachCheckpoint moves it forward until it
// is won. Diamonds live in TheManager, so tests that spend them first set an exact number.
TEST(TimerTextTest, TwoDigitsEachWithTheHundredthsCarried) {
    // The expected texts come from rounding the whole time to hundredths before splitting it:
    // 119.996 s is 11999.6 hundredths, which rounds to 12000 and reads as two full minutes.
    // Negative times show as zero, and times too long for two digits stop at the highest text.
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {
        {125.456f, "02:05:46"},  // 45.6 hundredths round to 46
        {0, "00:00:00"},        {-3, "00:00:00"},      {0.004f, "00:00:00"},
        {0.006f, "00:00:01"},   {59.999f, "01:00:00"},  // never "00:59:100"
        {119.996f, "02:00:00"}, {61.5f, "01:01:50"},   {100000, "99:59:99"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimerText(c.seconds), c.text) << c.seconds;
}

class TimeTrialTest : public ChallengeSceneTest {
  protected:
    // Searches the scene on each call, so it is used once a run is going and its clock exists.
    TimerObject* Timer() { return engine.FindObjectOfType<TimerObject>(); }
};

TEST_F(TimeTrialTest, CheckpointsCountInOrderTheFinishTurnsRedAndWins) {
    prefs().setInt("FirstTimer", 1);
    Load();
    StartRun("TimeTrial", "0");
    const int count = Field("checkpointCount");
    ASSERT_EQ(count, 4);
    ChallengeFamily* f = run().Current();
    GameObject* live = f->LiveCheckpoint();
    // A checkpoint trigger that is not the live one (the world's own) counts for nothing.
    GameObject& other = engine.CreateObject("OtherCheckpoint");
    // Gives it the same tag as a real checkpoint, so what rules it out is that it is not the live
    // one.
    other.SetTag("checkpoint");
    mc->challenges->CheckpointReached(other);
    EXPECT_EQ(Field("currentCheckpointNumber"), 0);
    // A copy, because one object serves for every checkpoint and its position changes when it is
    // reached.
    const Vec3 first = live->transform().Position();
    ReachCheckpoint();
    EXPECT_EQ(Field("currentCheckpointNumber"), 1);
    EXPECT_NE(live->transform().Position(), first);  // the one trigger moved on
    ReachCheckpoint();
    EXPECT_EQ(Field("currentCheckpointNumber"), 2);
    auto* rot = live->GetComponent<CheckpointRotator>();
    ASSERT_NE(rot, nullptr);
    EXPECT_FLOAT_EQ(rot->color().g, 1);  // cyan while the finish is further on
    // The third of four: the number becomes 3, the index of the last checkpoint, which is the
    // finish.
    ReachCheckpoint();
    // The next one is the finish: the marker turns red.
    EXPECT_FLOAT_EQ(rot->color().r, 1);
    EXPECT_FLOAT_EQ(rot->color().g, 0);
    EXPECT_FLOAT_EQ(rot->color().a, 0.1f);
    EXPECT_EQ(state(), "running");
    ReachCheckpoint();
    EXPECT_EQ(state(), "won");
    EXPECT_EQ(prefs().getInt("TimeTrialLevel0"), 1);
    EXPECT_FALSE(live->activeSelf());
}

TEST_F(TimeTrialTest, LapsSendTheCheckpointBackToTheStartUntilTheLastLap) {
    prefs().setInt("FirstTimer", 1);
    // Must be stored before Load for the starter to offer this level.
    prefs().setInt("TimeTrialLevel0", 3);  // level 3 of number 0 runs two laps
    Load();
    StartRun("TimeTrial", "0");
    ASSERT_EQ(run().eventProperties.lap, 2);
    const int count = Field("checkpointCount");
    // A full pass ends lap 1 of 2: the checkpoint number returns to 0 and the run goes on.
    // currentLap counts finished laps, so it reads 2 at the win.
    for (int i = 0; i < count; ++i) ReachCheckpoint();
    EXPECT_EQ(Field("currentLap"), 1);
    EXPECT_EQ(Field("currentCheckpointNumber"), 0);
    EXPECT_EQ(state(), "running");
    for (int i = 0; i < count; ++i) ReachCheckpoint();
    EXPECT_EQ(Field("currentLap"), 2);
    EXPECT_EQ(state(), "won");
}

TEST_F(TimeTrialTest, TheClockFailsTheRunOnceStopsWhilePausedAndTheFinishAfterItWinsNothing) {
    prefs().setInt("FirstTimer", 1);
    Load();
    StartRun("TimeTrial", "0");
    TimerObject* t = Timer();
    ASSERT_NE(t, nullptr);
    // Kept both to show that five paused seconds take nothing off the clock and to know how long
    // to run until it is out.
    const float left = t->time;
    mc->PauseGame();
    Run(5);
    EXPECT_FLOAT_EQ(t->time, left);
    mc->PlayGame();
    Run(left + 1);
    EXPECT_EQ(state(), "lost");
    EXPECT_FALSE(prefs().hasKey("TimeTrialLevel0"));
    // Calls the advance directly, four times for the four checkpoints of this course, so a lost
    // run is pushed past its finish and must stay lost with no level saved.
    for (int i = 0; i < 4; ++i) mc->MoveCheckpointCollider();
    EXPECT_EQ(state(), "lost");
    EXPECT_FALSE(prefs().hasKey("TimeTrialLevel0"));
}

TEST_F(TimeTrialTest, ADiamondBuysExtraTimeOnlyWhileTheClockRuns) {
    prefs().setInt("FirstTimer", 1);
    Load();
    // AddDiamond adds a difference, so subtracting the current number leaves exactly 2, whatever
    // was there before.
    TheManager::AddDiamond(2 - TheManager::diamond);
    // Goes through the start by hand instead of with StartRun, to get in a call to ExtraTime
    // between the start button and the running clock.
    Touch("TimeTrial", "0");
    Run(0.6f);
    mc->ButtonStartEvent();
    mc->ExtraTime();  // no clock yet: nothing is charged
    EXPECT_EQ(TheManager::diamond, 2);
    // Covers the rest of the start, after which the clock runs and the same call costs one
    // diamond.
    Run(4.6f);
    ASSERT_EQ(state(), "running");
    TimerObject* t = Timer();
    const float before = t->time;
    mc->ExtraTime();
    EXPECT_NEAR(t->time, before + 5, 1e-3);  // event level 0 or 1: 5 s
    EXPECT_EQ(TheManager::diamond, 1);
    EXPECT_EQ(prefs().getInt("Diamond"), 1);
    auto* family = run().Current();
    (void)family;
    GameObject* popup = engine.Find("ChallengeHud/Dashboards/TimeTrialDashboard/ExtraTimePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(engine.Find("ChallengeHud/Dashboards/TimeTrialDashboard/ExtraTimePopup/Pivot/Label")
                  ->GetComponent<Text>()
                  ->text,
              "EXTRA TIME:  +5 SECONDS!");
    EXPECT_EQ(engine.Find("ChallengeHud/Dashboards/TimeTrialDashboard/ExtraTimeButton/Time")
                  ->GetComponent<Text>()
                  ->text,
              "+5S:");
    TheManager::AddDiamond(-TheManager::diamond);
    // The clock is still compared with the first purchase, so a second 5 s would fall well outside
    // the tolerance.
    mc->ExtraTime();  // no diamond: nothing
    EXPECT_NEAR(t->time, before + 5, 0.2f);
}

TEST_F(TimeTrialTest, TheExtraTimeGrowsWithTheLeague) {
    prefs().setInt("FirstTimer", 1);
    // The league is worked out from the cups on loading, and level 4 buys 4 * 5 = 20 seconds for
    // the same single diamond.
    prefs().setInt("Cup", 500);  // CHALLENGER: event level 4
    Load();
    TheManager::AddDiamond(1 - TheManager::diamond);
    EXPECT_EQ(Field("eventLevelNoZero"), 4);
    StartRun("TimeTrial", "0");
    const float before = Timer()->time;
    mc->ExtraTime();
    EXPECT_NEAR(Timer()->time, before + 20, 1e-3);
    EXPECT_EQ(engine.Find("ChallengeHud/Dashboards/TimeTrialDashboard/ExtraTimeButton/Time")
                  ->GetComponent<Text>()
                  ->text,
              "+20S:");
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(TimeTrialTest, ThePausePanelHidesTheDashboardAndShowsTheRunsOwnBar) {
    prefs().setInt("FirstTimer", 1);
    Load();
    StartRun("TimeTrial", "0");
    GameObject* dash = engine.Find("ChallengeHud/Dashboards/TimeTrialDashboard");
    ASSERT_NE(dash, nullptr);
    // activeInHierarchy also counts the parents, so the check holds whether the pause hides the
    // dashboard itself or something above it.
    EXPECT_TRUE(dash->activeInHierarchy());
    mc->PauseGame();
    EXPECT_FALSE(dash->activeInHierarchy());
    EXPECT_TRUE(run().hud.pauseBar->activeSelf());
    EXPECT_TRUE(run().hud.pauseChallangeParent->activeSelf());
    EXPECT_FALSE(mc->topBarParent->activeSelf());  // no garage button in the middle of a run
    // Resuming must undo both halves: the dashboard comes back and the run's pause bar goes.
    mc->PlayGame();
    EXPECT_TRUE(dash->activeInHierarchy());
    EXPECT_FALSE(run().hud.pauseBar->activeSelf());
}

}  // namespace
}  // namespace sl
