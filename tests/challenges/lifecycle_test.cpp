// The challenge lifecycle in the free-roam scene: the offer and its real-time auto-accept, its
// guards, the bet and the counters once per start, the start sequence's timings, cancel.
#include "challenge_fixture.h"
#include "platform/ui/graphic.h"
#include "ui/boss_ctrl.h"
#include "ui/game_play_parent_ctrl.h"
#include "vehicle/vehicle_camera.h"

namespace sl {
namespace {

using LifecycleTest = ChallengeSceneTest;

TEST_F(LifecycleTest, AnOfferLeftAloneStartsFourRealSecondsAfterItArrives) {
    prefs().setInt("FirstTimer", 1);
    Load();
    Touch("TimeTrial", "0");
    EXPECT_EQ(state(), "offer sliding");
    Run(0.55f);
    EXPECT_EQ(state(), "offered");
    EXPECT_NEAR(engine.time().timeScale, 0.3f, 1e-6);
    ASSERT_TRUE(run().hud.autoAcceptText);
    EXPECT_EQ(run().hud.autoAcceptText->text, "AUTOMATICALLY ACCEPT QUEST IN 3 SECONDS");
    Run(2.1f);
    EXPECT_EQ(run().hud.autoAcceptText->text, "AUTOMATICALLY ACCEPT QUEST IN 1 SECONDS");
    Run(1.7f);  // 3.8 s after the arrival
    EXPECT_EQ(state(), "offered");
    EXPECT_EQ(run().hud.autoAcceptText->text, "AUTOMATICALLY ACCEPT QUEST IN 0 SECONDS");
    Run(0.3f);
    EXPECT_EQ(state(), "starting");
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(prefs().getInt("count_mission_enter"), 1);
}

TEST_F(LifecycleTest, RejectingKeepsTheCashAndClosingTheOfferStopsItsCountdown) {
    Load();
    const int32_t cash = TheManager::cash;
    Touch("TimeTrial", "0");
    Run(3.0f);
    mc->CancelEventTrigger();
    EXPECT_EQ(state(), "free roam");
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    Run(5);
    EXPECT_EQ(state(), "free roam");
    EXPECT_EQ(TheManager::cash, cash);
    // The close control used to leave the auto-accept running: the run started anyway.
    Touch("TimeTrial", "1");
    Run(1.0f);
    mc->DisableAcceptBetParent();
    Run(6);
    EXPECT_EQ(state(), "free roam");
    EXPECT_EQ(TheManager::cash, cash);
    EXPECT_FALSE(prefs().hasKey("count_mission_enter"));
}

TEST_F(LifecycleTest, TheOfferWaitsBehindThePausePanel) {
    Load();
    Touch("TimeTrial", "0");
    Run(1.0f);
    mc->PauseGame();
    Run(10);
    EXPECT_EQ(state(), "offered");
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0);
    mc->PlayGame();
    EXPECT_NEAR(engine.time().timeScale, 0.3f, 1e-6);  // still slow motion behind the offer
    Run(4.0f);
    EXPECT_EQ(state(), "starting");
}

TEST_F(LifecycleTest, AnotherStarterTouchedDuringAnOfferOrRightAfterAStartChangesNothing) {
    prefs().setInt("FirstTimer", 1);
    Load();
    Touch("TimeTrial", "0");
    Run(0.6f);
    Touch("Parkour", "2");
    EXPECT_EQ(run().eventProperties.eventType, "TimeTrial");
    EXPECT_EQ(run().eventProperties.eventNo, "0");
    mc->ButtonStartEvent();
    Run(0.5f);
    Touch("Parkour", "2");
    EXPECT_EQ(run().eventProperties.eventType, "TimeTrial");
    EXPECT_EQ(state(), "starting");
    EXPECT_EQ(Field("betTaken"), 100);  // the time trial's bet, not the parkour's
}

TEST_F(LifecycleTest, TheBetIsTakenOncePerStartNeverBelowZeroAndSaved) {
    prefs().setInt("FirstTimer", 1);
    Load();
    TheManager::AddCash(50 - TheManager::cash);
    Touch("TimeTrial", "0");
    Run(0.6f);
    mc->ButtonStartEvent();
    mc->ButtonStartEvent();  // a second press while the panel slides away
    Run(0.5f);
    EXPECT_EQ(Field("betTaken"), 50);
    EXPECT_EQ(TheManager::cash, 0);
    EXPECT_EQ(prefs().getInt("Cash"), 0);
    EXPECT_EQ(prefs().getInt("count_mission_enter"), 1);
    EXPECT_EQ(prefs().getInt("TotalLose"), 1);
}

TEST_F(LifecycleTest, ThePickupRewardOnOfferIsPaidWhenARunStarts) {
    prefs().setInt("FirstTimer", 1);
    Load();
    const int32_t cash = TheManager::cash;
    mc->GeneralCash(200);  // its claim button is up, the reward not yet paid
    Touch("TimeTrial", "0");
    Run(0.6f);
    mc->ButtonStartEvent();
    EXPECT_EQ(TheManager::cash, cash + 200 - 100);
}

TEST_F(LifecycleTest, TheCountdownShowsThreeTwoOneGoAndTheGoStepComesAtThreeAndAHalf) {
    prefs().setInt("FirstTimer", 1);
    Load();
    Touch("TimeTrial", "0");
    Run(0.6f);
    mc->ButtonStartEvent();
    Run(1.0f);  // the start sequence's real-time wait; the prepare step runs now
    Text* label = run().hud.starterWaitLabel.get();
    ASSERT_NE(label, nullptr);
    VehicleController* vc = mc->playerVehicle.get();
    EXPECT_FALSE(vc->canControl);
    const char* want[] = {"3", "2", "1", "GO!"};
    for (int i = 0; i < 4; ++i) {
        Run(i == 0 ? 0.6f : 1.0f);
        EXPECT_EQ(label->text, want[i]) << i;
    }
    EXPECT_EQ(state(), "running");  // at 3.5 s
    EXPECT_TRUE(vc->canControl);
    EXPECT_EQ(Field("timerRunning"), 1);
    Run(1.0f);
    EXPECT_FALSE(run().hud.starterWaitParent->activeSelf());
}

TEST_F(LifecycleTest, TheFirstTimeTrialShowsTheGuideAndCountsDownFiveSecondsLater) {
    Load();
    Touch("TimeTrial", "0");
    Run(0.6f);
    mc->ButtonStartEvent();
    Run(1.0f);
    ASSERT_TRUE(run().hud.boss);
    EXPECT_TRUE(run().hud.boss->gameObject().activeSelf());
    EXPECT_EQ(prefs().getInt("FirstTimer"), 1);
    Run(3.6f);
    // The go step (and the timer) come at 3.5 s; the countdown is still to come.
    EXPECT_EQ(state(), "running");
    EXPECT_EQ(Field("timerRunning"), 1);
    Text* label = run().hud.starterWaitLabel.get();
    Run(2.0f);  // 5.6 s: the countdown's "3", control taken away until "GO!"
    EXPECT_EQ(label->text, "3");
    EXPECT_FALSE(mc->playerVehicle->canControl);
    Run(3.0f);
    EXPECT_EQ(label->text, "GO!");
    EXPECT_TRUE(mc->playerVehicle->canControl);
}

TEST_F(LifecycleTest, ACancelKeepsTheBetBringsTheStartersBackAndBlocksOffersBriefly) {
    prefs().setInt("FirstTimer", 1);
    Load();
    const int32_t cash = TheManager::cash;
    StartRun("TimeTrial", "0");
    EXPECT_FALSE(run().eventsParent->activeSelf());
    mc->CancelEvent();
    EXPECT_EQ(state(), "free roam");
    EXPECT_EQ(TheManager::cash, cash - 100);
    EXPECT_TRUE(run().eventsParent->activeSelf());
    EXPECT_EQ(Field("timerRunning"), 0);
    Touch("TimeTrial", "1");
    EXPECT_EQ(state(), "free roam");  // within the 0.25 s guard
    Run(0.3f);
    Touch("TimeTrial", "1");
    EXPECT_EQ(state(), "offer sliding");
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(LifecycleTest, TheGuideHoldsTheCarTurnsItsCameraAndLeavesAfterItsTimelineEvenPaused) {
    Load();
    Touch("Parkour", "0");
    Run(0.6f);
    mc->ButtonStartEvent();
    Run(1.05f);
    BossCtrl* boss = run().hud.boss.get();
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(boss->gameObject().activeSelf());
    EXPECT_TRUE(boss->tutorialCameraOn());
    EXPECT_EQ(boss->nameMissionTxt->text, "PARKOUR CHALLENGE");
    EXPECT_EQ(boss->textTalk->text, "Overcome all obstacles.");
    EXPECT_FALSE(TheManager::vehicleCamera->enabled());
    Run(1.0f);
    EXPECT_FLOAT_EQ(mc->playerVehicle->handbrakeInput, 1);
    // A pause freezes the guide where it is.
    mc->PauseGame();
    Run(6);
    EXPECT_TRUE(boss->gameObject().activeSelf());
    EXPECT_TRUE(boss->tutorialCameraOn());
    mc->PlayGame();
    Run(2.8f);  // 3.85 s of the guide: still turning towards the course
    EXPECT_TRUE(boss->tutorialCameraOn());
    Run(0.3f);  // 4.15 s: the chase camera is back, the guide slides out
    EXPECT_FALSE(boss->tutorialCameraOn());
    EXPECT_TRUE(TheManager::vehicleCamera->enabled());
    EXPECT_TRUE(boss->gameObject().activeSelf());
    Run(0.3f);  // 4.45 s: the guide has gone
    EXPECT_FALSE(boss->gameObject().activeSelf());
}

TEST_F(LifecycleTest, TheGuideKeepsTheBannerWhenItHasNoneOfItsOwn) {
    Load();
    BossCtrl* boss = run().hud.boss.get();
    ASSERT_NE(boss, nullptr);
    boss->SetText(BossStart::firtsTime);
    boss->SetText(BossStart::firstOpen);
    EXPECT_EQ(boss->nameMissionTxt->text, "TIME TRIAL");
    EXPECT_EQ(boss->textTalk->text, "Go around the city, find mission and complete it.");
    boss->SetText(BossStart(9));  // outside the enumeration: nothing changes
    EXPECT_EQ(boss->textTalk->text, "Go around the city, find mission and complete it.");
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// A kind that runs a flow of its own and never the shared start (as a speed camera does).
class OwnFlowFamily : public ChallengeFamily {
  public:
    std::string OfferTitle() const override { return "OWN FLOW"; }
    std::string DashboardTitle() const override { return "OWN FLOW"; }
    bool UsesStartSequence() const override { return false; }
    std::optional<Pose> Prepare(ChallengeContext&) override { return std::nullopt; }
    void Cleanup(ChallengeContext&, CleanupReason) override {}
};
const FamilyRegistration kOwnFlow{"TestOwnFlow", [] { return std::make_unique<OwnFlowFamily>(); }};

TEST_F(LifecycleTest, AKindWithoutAStartSequenceIsNeverChargedForOne) {
    Load();
    const int32_t cash = TheManager::cash;
    EventRecord e;
    e.eventType = "TestOwnFlow";
    e.eventNo = "0";
    e.loseCash = 300;
    run().eventProperties = e;
    mc->StartEvent();
    Run(2);
    EXPECT_EQ(state(), "free roam");
    EXPECT_EQ(TheManager::cash, cash);
    EXPECT_FALSE(prefs().hasKey("count_mission_enter"));
    EXPECT_FALSE(prefs().hasKey("TotalLose"));
}

TEST_F(LifecycleTest, AStartWhoseCourseIsMissingIsCancelledAndTheBetGivenBack) {
    prefs().setInt("FirstTimer", 1);
    Load();
    const int32_t cash = TheManager::cash;
    // The course of number 0 at level 0 goes missing after the starter was placed.
    engine.resources().Register<Template>("Events/0/TimeTrials/0_TimeTrial", nullptr);
    Touch("TimeTrial", "0");
    Run(0.6f);
    mc->ButtonStartEvent();
    EXPECT_EQ(TheManager::cash, cash - 100);
    Run(1.2f);
    EXPECT_EQ(state(), "free roam");
    EXPECT_EQ(TheManager::cash, cash);
    EXPECT_EQ(prefs().getInt("Cash"), cash);
    EXPECT_TRUE(run().eventsParent->activeSelf());
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(LifecycleTest, APauseRightAfterTheAcceptHoldsTheStartUntilResumed) {
    prefs().setInt("FirstTimer", 1);
    Load();
    Touch("TimeTrial", "0");
    Run(0.6f);
    mc->ButtonStartEvent();
    Run(0.3f);
    mc->PauseGame();
    Run(3);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0);
    EXPECT_EQ(Field("checkpointCount"), 0);  // no course yet
    mc->PlayGame();
    Run(0.2f);
    EXPECT_EQ(Field("checkpointCount"), 4);
    Run(3.6f);
    EXPECT_EQ(state(), "running");
}

}  // namespace
}  // namespace sl
