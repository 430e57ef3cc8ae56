// The drift extreme, the speed camera, the street show and the map's markers in the free-roam
// scene built whole from a fresh save: what each pays and saves, and the faults they guard
// against (a capture counted twice, scoring outside a run, a boost bought with nothing to
// boost, a division by a zero requirement, a map button with no panel, an icon with no camera).
#include <gtest/gtest.h>

#include <cmath>

#include "challenges/challenge_run.h"
#include "challenges/drift_extreme.h"
#include "challenges/event_icons.h"
#include "challenges/speed_camera.h"
#include "challenges/street_show.h"
#include "challenges/timer_object.h"
#include "freeroam/challenge_link.h"
#include "freeroam/freeroam_offers.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "scenes/registry.h"
#include "state/the_manager.h"
#include "support/freeroam_scene.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

// Drives the challenge components of a loaded free-roam scene by calling their methods directly
// instead of steering the car, then checks the result in three places: the challenge state
// machine, the HUD objects and the saved preferences. The constructor loads the scene and looks up
// the components, Holder finds a starter by name, and StartChallenge takes a challenge from its
// offer to its running state. Much of what the tests change is static (TheManager, the map's info
// panel, the icons' camera), so order matters within a test, and the map and icon tests put their
// statics back at the end.
class FamiliesSceneTest : public FreeroamScene {
  protected:
    FamiliesSceneTest() {
        // The scene has to be loaded before the lookups below, which search its live objects. A
        // pointer stays null when the scene has no such component, hence the null checks at the
        // start of several tests.
        LoadFreeroam(0.5f);
        camera = engine.FindObjectOfType<SpeedCamera>();
        show = engine.FindObjectOfType<StreetShow>();
        drift = engine.FindObjectOfType<DriftExtreme>();
    }
    GameObject& Holder(const std::string& starter) {
        // Starter names carry the number and the current level, as in SpeedCamera_1_Level0. Once a
        // level is won that object is gone, so later calls must ask for the next level's name.
        GameObject* h = engine.Find("EventsParent/" + starter + "/Event");
        EXPECT_NE(h, nullptr) << starter;
        return *h;
    }
    ChallengeRun& run() { return *mc->challenge; }
    // Offers the challenge of a starter, accepts it and runs to its go step.
    void StartChallenge(const std::string& starter) {
        // The waits follow the start sequence: 0.6 s lets the offer finish sliding in, and 6 s
        // covers the one-second wait and the go step 3.5 s after it. A failed ASSERT in here
        // leaves this helper, not the test that called it.
        mc->challenges->StarterEntered(Holder(starter));
        ASSERT_TRUE(run().machine.OfferOpen()) << starter;
        Run(0.6f);
        mc->ButtonStartEvent();
        Run(6);
        ASSERT_TRUE(run().machine.Is(ChallengeState::running)) << starter;
    }
    // Writes the speed straight into the shared vehicle controller. The tests call Passed right
    // after it, with no frame in between that could change the value.
    void SetSpeed(float kmh) { TheManager::vehicleController->speed = kmh; }

    SpeedCamera* camera = nullptr;
    StreetShow* show = nullptr;
    DriftExtreme* drift = nullptr;
};

TEST_F(FamiliesSceneTest, ACaptureAtTheRequiredSpeedPaysOnceAndTheNextCameraWaitsForTheCar) {
    ASSERT_NE(camera, nullptr);
    PreferenceStore& p = engine.prefs();
    const int32_t cash = TheManager::cash;
    GameObject& first = Holder("SpeedCamera_1_Level0");
    // The car stands on the camera's spot, so the level-1 camera that replaces this one appears
    // around it. That is the case in which a second capture could follow at once.
    TheManager::carObject->transform().SetPosition(first.transform().Position() + Vec3(0, 0.6f, 0));
    SetSpeed(70);  // exactly the level-0 requirement
    camera->Passed(first);
    EXPECT_TRUE(camera->photoShown);
    EXPECT_EQ(engine.time().timeScale, 0);
    EXPECT_EQ(TheManager::cash, cash + 500);
    EXPECT_EQ(p.getInt("Cash"), cash + 500);  // saved at once
    // The digit in the key is the camera's number and the value is its level: winning
    // SpeedCamera_1_Level0 stores 1 under SpeedCameraLevel1, and the next starter is
    // SpeedCamera_1_Level1.
    EXPECT_EQ(p.getInt("SpeedCameraLevel1"), 1);
    EXPECT_EQ(p.getInt("TotalWin"), 1);
    EXPECT_GT(p.getInt("LevelPoint"), 0);
    EXPECT_EQ(p.getInt("Cup"), 1);
    EXPECT_TRUE(run().machine.Is(ChallengeState::speedCamera));
    // Game time stands still under the photo, yet frames still run; the swap of the two starters
    // must be done by then and cannot wait for scaled time.
    Run(0.1f);
    GameObject* next = engine.Find("EventsParent/SpeedCamera_1_Level1");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(engine.Find("EventsParent/SpeedCamera_1_Level0"), nullptr);
    // mustLeave holds the starter the car has to drive out of before it counts again. It blocks
    // both ways in tried below, Passed and StarterEntered.
    EXPECT_EQ(run().mustLeave.get(), next);

    // A pause and resume over the photo leave the frame frozen.
    mc->PauseGame();
    mc->PlayGame();
    Run(0.1f);
    EXPECT_EQ(engine.time().timeScale, 0);
    // So does the shop: it stays shut over the photo (closing it would start the clock).
    FreeroamOffers* offers = engine.FindObjectOfType<FreeroamOffers>();
    ASSERT_NE(offers, nullptr);
    offers->OpenShop();
    EXPECT_FALSE(offers->ShopOpen());
    offers->CloseShop();
    EXPECT_EQ(engine.time().timeScale, 0);

    // The new camera around the car, touched while the photo is up and after it: no second win.
    camera->Passed(Holder("SpeedCamera_1_Level1"));
    camera->DisableCapturedSpeed();
    EXPECT_FALSE(camera->photoShown);
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_TRUE(run().machine.Is(ChallengeState::freeRoam));
    mc->challenges->StarterEntered(Holder("SpeedCamera_1_Level1"));
    Run(0.2f);
    EXPECT_EQ(camera->captures, 1);
    // A second win would have raised the level to 2 and paid again.
    EXPECT_EQ(p.getInt("SpeedCameraLevel1"), 1);
    EXPECT_EQ(TheManager::cash, cash + 500);
}

TEST_F(FamiliesSceneTest, TooSlowShowsBothSpeedsAndBelowThirtyNothing) {
    ASSERT_NE(camera, nullptr);
    const int32_t cash = TheManager::cash;
    SetSpeed(69.6f);
    camera->Passed(Holder("SpeedCamera_2_Level0"));
    EXPECT_FALSE(camera->photoShown);
    EXPECT_EQ(camera->tooSlow, 1);
    ASSERT_TRUE(camera->tooSlowParent->activeSelf());
    EXPECT_EQ(camera->tooSlowRequiredSpeedLabel->text, "70");
    // A speed that is too slow is cut down, not rounded: 69.6 shows as 69. Rounded it would read
    // 70 beside a required 70, and the refusal would make no sense.
    EXPECT_EQ(camera->tooSlowCapturedSpeedLabel->text, "69");
    Run(2);
    EXPECT_FALSE(camera->tooSlowParent->activeSelf());  // faded and hidden
    // Clears the wait for the car to leave, so that the second pass is ignored because of its
    // speed and not because of the first pass.
    run().mustLeave = {};
    SetSpeed(29);
    camera->Passed(Holder("SpeedCamera_2_Level0"));
    EXPECT_EQ(camera->tooSlow, 1);
    EXPECT_EQ(TheManager::cash, cash);
    // hasKey tells a level that was never written from one saved as zero, which getInt would
    // return alike.
    EXPECT_FALSE(engine.prefs().hasKey("SpeedCameraLevel2"));
    EXPECT_EQ(engine.time().timeScale, 1);
}

TEST_F(FamiliesSceneTest, StreetShowScoresOnlyWhileItRunsAndWinsAtItsPoints) {
    ASSERT_NE(show, nullptr);
    show->StreetShowPointUp(300);  // a plaza box in free roam
    EXPECT_EQ(show->smash.smashPoints, 0);
    EXPECT_FALSE(show->smashPointParent->activeSelf());
    const int32_t diamonds = TheManager::diamond;
    show->ExtraTimeSmash();  // no show, no clock: nothing is charged
    EXPECT_EQ(TheManager::diamond, diamonds);

    StartChallenge("StreetShow_0_Level0");
    EXPECT_EQ(show->smash.smashPoints, 0);
    show->StreetShowPointUp(300);
    EXPECT_EQ(show->smashPointLabel->text, "Smash:  +300");
    EXPECT_EQ(show->smashPointLabel->color, Color(0, 1, 0, 1));
    // The label sums the hits while it is visible: 300 - 300 = 0. A zero sum has no plus sign and
    // is red, not green.
    show->StreetShowPointDown(300);
    EXPECT_EQ(show->smashPointLabel->text, "Smash:  0");
    EXPECT_EQ(show->smashPointLabel->color, Color(1, 0, 0, 1));
    // After about two seconds the label goes and its running sum starts again. The show's total,
    // smashPoints, is kept apart from that sum.
    Run(2.1f);
    EXPECT_FALSE(show->smashPointParent->activeSelf());
    EXPECT_EQ(show->smash.tempSmashPoints, 0);

    // A diamond buys five seconds on a running clock.
    TheManager::AddDiamond(1);
    const float before = show->timerClass->time;
    show->ExtraTimeSmash();
    EXPECT_EQ(TheManager::diamond, diamonds);
    EXPECT_NEAR(show->timerClass->time, before + 5, 0.05f);

    // The earlier gain and loss cancelled out, so five boxes make 5 x 300 = 1500. Points after a
    // win are ignored, so a total of exactly 1500 below also shows that the win came with the
    // fifth box and not before.
    for (int i = 0; i < 5; ++i) show->StreetShowPointUp(300);
    EXPECT_TRUE(run().machine.Is(ChallengeState::won));
    EXPECT_EQ(engine.prefs().getInt("StreetShowLevel0"), 1);
    show->StreetShowPointUp(300);  // after the win
    EXPECT_EQ(show->smash.smashPoints, 1500);
    EXPECT_FALSE(show->TimerRunning());
}

TEST_F(FamiliesSceneTest, TimedDriftBanksDriftsAsPointsAndWinsOnce) {
    ASSERT_NE(drift, nullptr);
    StartChallenge("DriftExtreme_0_Level0");
    EXPECT_TRUE(mc->driftEventMode);
    EXPECT_TRUE(TheManager::driftExtremeMode);
    EXPECT_TRUE(drift->timerClass && drift->timerClass->time > 0);
    // Type and score together stand for a drift that has just ended, and FinishedScore banks it.
    // Both are set again before each call, so nothing here relies on what the call leaves in them.
    mc->scoreType = "drift";
    ASSERT_EQ(drift->requiredPointsToComplete, 80);
    mc->scoreToShow = 20.032f;
    mc->FinishedScore();
    EXPECT_FLOAT_EQ(mc->currentDriftPoints, 20.032f);
    // 20.032 of 80 points is 0.2504 of the bar. The percentage keeps one decimal, 25.0%, and the
    // points label shows whole points, 20.
    EXPECT_NEAR(drift->driftExtremeSlider->fillAmount(), 0.2504f, 1e-5);
    EXPECT_EQ(drift->driftPercentLabel->text, "25.0%");
    EXPECT_EQ(drift->driftExtremeCurrentPointsLabel->text, "20");
    EXPECT_TRUE(run().machine.Is(ChallengeState::running));
    mc->scoreType = "drift";
    mc->scoreToShow = 80;
    // Drifts add up: 20.032 + 80 = 100.032, past the 80 required.
    mc->FinishedScore();
    EXPECT_TRUE(run().machine.Is(ChallengeState::won));
    EXPECT_EQ(engine.prefs().getInt("DriftExtremeLevel0"), 1);
    EXPECT_FALSE(TheManager::driftExtremeMode);
    EXPECT_FALSE(mc->driftEventMode);
    // Drifts after the win are free roam's again.
    mc->scoreType = "drift";
    mc->scoreToShow = 50;
    mc->FinishedScore();
    EXPECT_EQ(engine.prefs().getInt("DriftExtremeLevel0"), 1);
    EXPECT_FALSE(drift->timerClass->gameObject().activeSelf());
}

TEST_F(FamiliesSceneTest, ARequirementOfZeroWinsAtTheFirstDriftWithAFullBar) {
    StartChallenge("DriftExtreme_0_Level0");
    // Set after the start, so that it replaces the requirement the run was given. With zero or
    // less required the bar counts as full, where dividing 1 by 0 would give infinity.
    drift->requiredPointsToComplete = 0;
    mc->scoreType = "drift";
    mc->scoreToShow = 1;
    mc->FinishedScore();
    EXPECT_TRUE(std::isfinite(drift->driftExtremeSlider->fillAmount()));
    EXPECT_FLOAT_EQ(drift->driftExtremeSlider->fillAmount(), 1);
    EXPECT_EQ(drift->driftPercentLabel->text, "100.0%");
    EXPECT_TRUE(run().machine.Is(ChallengeState::won));
}

TEST_F(FamiliesSceneTest, DoubleDriftTakesADiamondForTenSecondsAndNothingWithout) {
    StartChallenge("DriftExtreme_0_Level0");
    TheManager::diamond = 0;
    drift->DoubleDrift();
    EXPECT_EQ(mc->driftMultiplier, 1);
    TheManager::AddDiamond(1);
    drift->DoubleDrift();
    EXPECT_EQ(TheManager::diamond, 0);
    EXPECT_EQ(engine.prefs().getInt("Diamond"), 0);
    EXPECT_EQ(mc->driftMultiplier, 2);
    EXPECT_TRUE(drift->doubleDriftParent->activeSelf());
    EXPECT_FALSE(drift->doubleDriftButton->activeSelf());
    drift->DoubleDrift();  // a second press while it runs buys nothing
    // The pause panel hides the dashboards; the boost waits with the clock and ends on time.
    mc->PauseGame();
    Run(1);
    mc->PlayGame();
    // Had the paused second counted, 1 + 9.8 = 10.8 s would already have ended the ten-second
    // boost. The next 0.4 s brings the unpaused time to 10.2 s and ends it.
    Run(9.8f);
    EXPECT_EQ(mc->driftMultiplier, 2);
    Run(0.4f);
    EXPECT_EQ(mc->driftMultiplier, 1);
    EXPECT_FALSE(drift->doubleDriftParent->activeSelf());
    EXPECT_TRUE(drift->doubleDriftButton->activeSelf());
}

TEST_F(FamiliesSceneTest, DrivingAwayFromTheRouteCheckpointTurnsTheSignOnAndBack) {
    StartChallenge("DriftExtreme_1_Level0");
    ASSERT_TRUE(drift->checkpointMode);
    ASSERT_TRUE(drift->activateWrongWay);
    const Vec3 cp = drift->checkpoints[0];
    GameObject* car = TheManager::carObject.get();
    Rigidbody* body = TheManager::vehicleController->rigidbody.get();
    // Puts the car a given number of metres from the first checkpoint along x and ticks the
    // challenge once by hand, so each placement is judged exactly once with no driving in between.
    auto place = [&](float back) {
        car->transform().SetPosition(cp + Vec3(-back, 0.6f, 0));
        if (body) body->SetVelocity({0, 0, 0});
        drift->Tick(kFrame);
    };
    // 40 m becomes the closest approach. 45 m is farther, so the measuring starts there: 57 - 45 =
    // 12 is not yet more than 12, while 58 - 45 = 13 is. The sign goes off again at 39 m, nearer
    // than the closest 40.
    place(40);
    place(45);  // turned round here
    place(57);  // 12 m on: not yet
    EXPECT_FALSE(mc->wrongWay);
    place(58);
    EXPECT_TRUE(mc->wrongWay);
    EXPECT_TRUE(drift->wrongWayParent->activeSelf());
    place(39);  // nearer than ever
    EXPECT_FALSE(mc->wrongWay);
    EXPECT_FALSE(drift->wrongWayParent->activeSelf());
}

TEST_F(FamiliesSceneTest, TheLastRouteCheckpointBanksTheRunningDriftBeforeJudging) {
    StartChallenge("DriftExtreme_1_Level0");
    // One trigger object serves the whole route, so passing the same object again and again steps
    // through the checkpoints in order.
    GameObject* trigger = drift->checkpointCollider.get();
    ASSERT_NE(trigger, nullptr);
    // Stops one short of the last checkpoint, which is left for the call that judges the run.
    // Writing i + 1 < size avoids the unsigned wrap that size - 1 would give on an empty route.
    for (size_t i = 0; i + 1 < drift->checkpoints.size(); ++i)
        mc->challenges->CheckpointReached(*trigger);
    EXPECT_EQ(drift->currentCheckpointNumber, int32_t(drift->checkpoints.size()) - 1);
    EXPECT_TRUE(run().machine.Is(ChallengeState::running));
    // Ten points short in the bank and 15 in the drift under way: banked first, the run ends 5
    // over and wins; judged first, it would be 10 short and lose.
    mc->currentDriftPoints = float(drift->requiredPointsToComplete) - 10;
    mc->scoreType = "drift";
    mc->scoreToShow = 15;  // the drift under way at the finish
    mc->challenges->CheckpointReached(*trigger);
    EXPECT_TRUE(run().machine.Is(ChallengeState::won));
    EXPECT_EQ(engine.prefs().getInt("DriftExtremeLevel1"), 1);
}

TEST_F(FamiliesSceneTest, TooFewPointsAtTheLastRouteCheckpointLoseTheRun) {
    StartChallenge("DriftExtreme_1_Level0");
    GameObject* trigger = drift->checkpointCollider.get();
    ASSERT_NE(trigger, nullptr);
    // This loop includes the last checkpoint, so its final call judges a run in which no drift was
    // banked.
    for (size_t i = 0; i < drift->checkpoints.size(); ++i)
        mc->challenges->CheckpointReached(*trigger);
    EXPECT_TRUE(run().machine.Is(ChallengeState::lost));
    EXPECT_FALSE(engine.prefs().hasKey("DriftExtremeLevel1"));
    EXPECT_FALSE(TheManager::driftExtremeMode);
}

TEST_F(FamiliesSceneTest, MapCursorsShareOnePanelAndAButtonWithoutAPanelDoesNothing) {
    Run(0.1f);
    GameObject* cursors = engine.Find("Canvas/FreeroamHud/MapCursors");
    ASSERT_NE(cursors, nullptr);
    std::vector<ChallengeMapInfoButton*> buttons;
    for (Transform* c : cursors->transform().Children())
        if (Transform* b = c->Find("Button"))
            if (auto* button = b->gameObject().GetComponent<ChallengeMapInfoButton>())
                buttons.push_back(button);
    // Two buttons are needed to show that the second click replaces what the first one put in the
    // shared panel.
    ASSERT_GE(buttons.size(), 2u);
    MapChallengeInfo& info = ChallengeMapInfoButton::info;
    buttons[0]->OnClick();
    buttons[1]->OnClick();
    CursorProperties* second = buttons[1]->cp.get();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(info.mapChallengeInfoParent->activeSelf());
    EXPECT_EQ(info.mapChallengeNameLabel->text, second->cursorEventName);
    // This label shows the prize, winCash, with thousands separators, whatever its name suggests.
    EXPECT_EQ(info.mapChallengeBetLabel->text,
              FormatNumber(second->eventProperties->winCash, "n0"));
    EXPECT_EQ(EnsureRect(*info.mapChallengeInfoParent).anchoredPosition(),
              EnsureRect(second->gameObject()).anchoredPosition());

    // A button on a map that set no panel.
    const MapChallengeInfo saved = info;
    info = {};
    LogCapture log;
    buttons[0]->OnClick();
    EXPECT_TRUE(log.Contains("no info panel"));
    info = saved;
}

TEST_F(FamiliesSceneTest, IconsFaceTheCameraOnlyWhenThereIsOne) {
    GameObject& icon = engine.CreateObject("Icon");
    EventIconRotator& r = icon.AddComponent<EventIconRotator>();
    const Ref<GameObject> saved = EventIconRotator::ct;
    EventIconRotator::ct = {};
    icon.transform().SetEulerAngles({0, 30, 0});
    r.LateUpdate();
    EXPECT_NEAR(icon.transform().EulerAngles().y, 30, 1e-3);
    GameObject& cam = engine.CreateObject("Cam");
    cam.transform().SetEulerAngles({10, 200, 0});
    EventIconRotator::ct = cam;
    r.LateUpdate();
    // Two unit quaternions with a dot product of 1 are the same rotation. Euler angles would be a
    // poorer check, since one rotation can be written with different angles.
    EXPECT_NEAR(glm::dot(icon.transform().Rotation(), cam.transform().Rotation()), 1, 1e-4);
    EventIconRotator::ct = saved;
}

TEST_F(FamiliesSceneTest, ASpeedCameraMarkerShowsItsSpeedInThePlayersUnit) {
    GameObject& holder = Holder("SpeedCamera_3_Level0");
    EventIconKeeper* keeper = holder.GetComponent<EventIconKeeper>();
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->eventNameLabel->text, "SPEED CAMERA");
    EXPECT_EQ(keeper->eventPurposeLabel->text, "70 KPH");
    EXPECT_EQ(keeper->eventCashLabel->text, "500");
    mc->UseMile();
    // The marker is already on show when the unit changes, so its text has to follow within a few
    // frames, without a reload.
    Run(0.1f);
    // 70 x 0.621371 is about 43.496, which plain rounding would turn into 43.
    EXPECT_EQ(keeper->eventPurposeLabel->text, "44 MPH");  // 43.5 rounded up
}

}  // namespace
}  // namespace sl
