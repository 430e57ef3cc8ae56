// The end of a run: the results' counting lines and payouts, the level and the next level's
// starter, the doubled prize once, cups and the league, retry after a win, continue, leave,
// and drive-mode runs.
#include "challenge_fixture.h"
#include "challenges/finished_parent_ctrl.h"
#include "platform/core/format.h"
#include "platform/ui/graphic.h"

namespace sl {
namespace {

// Plays challenge runs through to a win or a loss and checks what they leave behind: cash, saved
// prefs, starters, result screens and the car's place. A run begins at a starter through StartRun,
// or by itself after loading when a drive mode is set. It ends through ReachCheckpoint or
// FailedEvent, and the tests then call the handlers on mc that the result buttons stand for. Run
// moves the game's time on, so its seconds must cover the slides and counts that a check depends
// on. Prefs and TheManager::driveMode choose the level and the mode, so they are set before Load.
class ResultsTest : public ChallengeSceneTest {
  protected:
    // Stores both first-time prefs before the base fixture loads the scene, so a test here adds
    // just the prefs of its own case, and does so before calling Load.
    void Load() {
        prefs().setInt("FirstTimer", 1);
        prefs().setInt("FirstParkua", 1);
        ChallengeSceneTest::Load();
    }
    // One pass over the checkpoints must win, so this fits runs of a single lap; the last-level
    // and drive-mode tests multiply by the lap count instead. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    void WinTimeTrial0() {
        for (int i = Field("checkpointCount"); i > 0; --i) ReachCheckpoint();
        ASSERT_EQ(state(), "won");
    }
    std::string Line(const char* name) {
        return engine.Find(std::string("ChallengeHud/Results/Win/") + name + "/Value")
            ->GetComponent<Text>()
            ->text;
    }
};

TEST_F(ResultsTest, AWinPaysThePrizeAndTheLeagueBonusAndCountsTheLinesUp) {
    Load();
    StartRun("TimeTrial", "0");  // prize 600, bet 100
    // Read after StartRun, when the bet of 100 is already paid, so the sums below leave the bet
    // out.
    const int32_t afterBet = TheManager::cash;
    TheManager::AddCash(120);  // picked up during the run
    WinTimeTrial0();
    // The prize and the league bonus are both in the store at once.
    EXPECT_EQ(prefs().getInt("Cash"), afterBet + 120 + 1200);
    // The lines count one after another, and the waits add up to 2.3, 3.5, 4.7 and 5.9 seconds
    // after the win. League ends at 600, Your at 600 + 120 = 720, and Total at 600 + 720 = 1320.
    Run(2.3f);
    EXPECT_EQ(Line("League"), "0");  // the count has just begun
    Run(1.2f);
    EXPECT_EQ(Line("League"), "600");
    Run(1.2f);
    EXPECT_EQ(Line("Your"), "720");
    Run(1.2f);
    EXPECT_EQ(Line("Total"), "1320");
    Run(0.5f);
    EXPECT_EQ(TheManager::cash, afterBet + 1320);
    EXPECT_EQ(prefs().getInt("count_mission_finish"), 1);
    EXPECT_EQ(prefs().getInt("TotalWin"), 1);
    EXPECT_EQ(prefs().getInt("TotalLose"), 0);
    EXPECT_EQ(prefs().getInt("CurrentCompletedEventCount"), 1);
}

TEST_F(ResultsTest, TheNextLevelsStarterTakesTheOldOnesPlaceAndOffersOnlyOnceLeftAndReentered) {
    Load();
    GameObject* old = Holder("TimeTrial", "0");
    // The position is copied before the run, because the win replaces this starter and the car is
    // later compared with the old place.
    const Vec3 at = old->transform().Position();
    StartRun("TimeTrial", "0");
    WinTimeTrial0();
    Run(0.1f);
    EXPECT_EQ(StarterLevel("TimeTrial", "0"), 1);
    EXPECT_EQ(prefs().getInt("TimeTrialLevel0"), 1);
    Vec3 car = mc->playerVehicle->gameObject().transform().Position();
    EXPECT_NEAR(car.x, at.x, 0.1f);
    EXPECT_NEAR(car.z, at.z, 0.1f);
    Run(7);
    mc->FinishedContinue();
    Run(0.5f);
    EXPECT_EQ(state(), "free roam");
    // The car stands on the new starter: no offer until it has driven out of it.
    Touch("TimeTrial", "0");
    EXPECT_EQ(state(), "free roam");
    // Moves the car 40 units off the starter. The short run that follows lets the game see that it
    // has left, without which the second touch would be refused like the first.
    mc->playerVehicle->gameObject().transform().SetPosition(at + Vec3(0, 1, 40));
    Run(0.2f);
    Touch("TimeTrial", "0");
    EXPECT_EQ(state(), "offer sliding");
    EXPECT_EQ(run().eventProperties.level, 1);
    EXPECT_EQ(run().eventProperties.winCash, 1000);
}

TEST_F(ResultsTest, TheLastLevelsWinLeavesNoStarter) {
    // Level 4 is the last one for this number: winning it saves 5, and no starter exists for that.
    prefs().setInt("TimeTrialLevel2", 4);
    Load();
    StartRun("TimeTrial", "2");
    // A lap value of 0 still means one pass, hence the max with 1.
    for (int i = Field("checkpointCount") * std::max(1, run().eventProperties.lap); i > 0; --i)
        ReachCheckpoint();
    ASSERT_EQ(state(), "won");
    Run(0.1f);
    EXPECT_EQ(prefs().getInt("TimeTrialLevel2"), 5);
    EXPECT_EQ(Holder("TimeTrial", "2"), nullptr);
}

TEST_F(ResultsTest, TheDoubledPrizeIsPaidOnceAndSaved) {
    Load();
    StartRun("TimeTrial", "0");
    WinTimeTrial0();
    // Waits out the counting, so that cash stands still and the difference below is the doubling
    // alone: 600 once, though the call is made twice.
    Run(7);
    const int32_t cash = TheManager::cash;
    mc->DoubleCashAD();
    mc->DoubleCashAD();
    EXPECT_EQ(TheManager::cash, cash + 600);
    EXPECT_EQ(prefs().getInt("Cash"), cash + 600);
    Run(0.1f);
    EXPECT_EQ(mc->cashText->text, FormatNumber(cash + 600, "n0"));
}

TEST_F(ResultsTest, CupsRaiseTheLeagueAtItsThresholds) {
    prefs().setInt("Cup", 45);  // 5 short of ROOKIE
    Load();
    EXPECT_EQ(Field("eventLevel"), 1);  // NOVICE
    StartRun("TimeTrial", "0");         // 5 cups
    WinTimeTrial0();
    // 45 cups plus the 5 of this run make exactly 50, so reaching the threshold is enough for the
    // new league.
    EXPECT_EQ(prefs().getInt("Cup"), 50);
    EXPECT_EQ(prefs().getInt("CurrentEventLevel"), 2);
    EXPECT_EQ(Field("eventLevelNoZero"), 2);
    Run(2.3f);
    Text* promo = run().hud.finishedParent->promotionTxt.get();
    ASSERT_NE(promo, nullptr);
    EXPECT_TRUE(promo->gameObject().activeSelf());
    EXPECT_EQ(promo->text, "NEW LEAGUE: ROOKIE");
    // The top event level is never checked again.
    prefs().setInt("CurrentEventLevel", 10);
    // 0 cups do not fit level 10, so a fresh check from the cups would show as a changed level.
    prefs().setInt("Cup", 0);
    mc->CheckForNextLeague();
    EXPECT_EQ(prefs().getInt("CurrentEventLevel"), 10);
}

TEST_F(ResultsTest, ARetryAfterAWinRacesTheNextLevelWithItsOwnBetAndPrize) {
    Load();
    StartRun("TimeTrial", "0");
    WinTimeTrial0();
    Run(7);
    const int32_t cash = TheManager::cash;
    mc->RetryButton();
    Run(0.3f);
    EXPECT_EQ(state(), "starting");
    EXPECT_EQ(run().eventProperties.level, 1);
    EXPECT_EQ(Field("courseLevel"), 1);
    EXPECT_EQ(TheManager::cash, cash - 200);  // level 1's bet
    Run(1.0f + 3.6f);
    EXPECT_EQ(state(), "running");
    // The same helper wins level 1 too, since it reads the checkpoint count of the course now in
    // play. The saved level then goes from 1 to 2.
    WinTimeTrial0();
    EXPECT_EQ(prefs().getInt("TimeTrialLevel0"), 2);
    Run(0.1f);
    EXPECT_EQ(StarterLevel("TimeTrial", "0"), 2);
}

TEST_F(ResultsTest, ALostRunShowsRetryAndLeaveAndLeavingPutsTheCarByTheStarter) {
    Load();
    const Vec3 at = Holder("TimeTrial", "0")->transform().Position();
    StartRun("TimeTrial", "0");
    mc->FailedEvent();
    mc->FailedEvent();  // a second failure changes nothing
    FinishedParentCtrl* fp = run().hud.finishedParent.get();
    Run(2.1f);
    EXPECT_TRUE(fp->lose->activeSelf());
    EXPECT_TRUE(fp->retryObj->activeSelf());
    EXPECT_TRUE(fp->leaveObj->activeSelf());
    EXPECT_FALSE(fp->homeObj->activeSelf());
    mc->LeaveButton();
    Run(0.4f);
    EXPECT_EQ(state(), "free roam");
    const Vec3 car = mc->playerVehicle->gameObject().transform().Position();
    EXPECT_NEAR(car.x, at.x, 0.5f);
    EXPECT_NEAR(car.z, at.z, 0.5f);
    EXPECT_FALSE(run().hud.loadEventCtrl->activeSelf());
}

TEST_F(ResultsTest, ADriveModeRunStartsItsChallengesInTurnAndEndsAtItsLast) {
    // With a drive mode set before loading, the run starts on its own: the test neither touches a
    // starter nor presses start.
    TheManager::driveMode = DriveMode::timer;
    prefs().setInt("NumOfDriveModetimer", 5);  // level 1, number 1
    Load();
    Run(1.0f);
    EXPECT_EQ(state(), "starting");
    EXPECT_EQ(run().eventProperties.eventNo, "1");
    EXPECT_EQ(run().eventProperties.level, 1);
    EXPECT_EQ(Field("courseLevel"), 1);
    Run(1.0f + 3.6f);
    for (int i = Field("checkpointCount") * std::max(1, run().eventProperties.lap); i > 0; --i)
        ReachCheckpoint();
    ASSERT_EQ(state(), "won");
    Run(0.1f);
    EXPECT_EQ(StarterLevel("TimeTrial", "1"), 1);  // replaced, not doubled
    int starters = 0;
    // Walks the holders, whose first child carries the event's properties, and skips destroyed or
    // empty ones. A match adds 1, so an old starter left beside its replacement would give 2.
    for (Transform* c : run().eventsParent->transform().Children())
        if (!c->gameObject().IsDestroyed() && c->ChildCount() > 0)
            if (auto* p = c->GetChild(0).gameObject().GetComponent<EventProperties>())
                starters += p->eventType == "TimeTrial" && p->eventNo == "1";
    EXPECT_EQ(starters, 1);
    Run(7);
    mc->FinishedContinue();
    Run(0.5f);
    // Continuing moves the saved place from 5 to 6, the next number at the same level, and starts
    // that run without a return to free roam.
    EXPECT_EQ(prefs().getInt("NumOfDriveModetimer"), 6);
    EXPECT_EQ(state(), "starting");
    EXPECT_EQ(run().eventProperties.eventNo, "2");
    Run(1.5f);
    EXPECT_FALSE(run().hud.loadEventCtrl->activeSelf());  // the cover never sticks
}

TEST_F(ResultsTest, TheParkourDriveModesListRunsSixNumbersAtFourLevels) {
    TheManager::driveMode = DriveMode::parkour;
    // Six numbers to a level, counted from 0: 3 * 6 + 5 = 23.
    prefs().setInt("NumOfDriveModeparkour", 23);  // the last entry: level 3, number 5
    Load();
    Run(1.0f);
    EXPECT_EQ(state(), "starting");
    EXPECT_EQ(run().eventProperties.eventType, "Parkour");
    EXPECT_EQ(run().eventProperties.eventNo, "5");
    EXPECT_EQ(Field("courseLevel"), 3);
    EXPECT_EQ(Holder("Parkour", "5"), nullptr);  // never placed in free roam
}

TEST_F(ResultsTest, ADriveModeRunPastItsListIsFreeRoam) {
    TheManager::driveMode = DriveMode::timer;
    // 16 lies beyond the list's last entry, so no run starts and the mode itself falls back to
    // free.
    prefs().setInt("NumOfDriveModetimer", 16);
    Load();
    Run(1.0f);
    EXPECT_EQ(state(), "free roam");
    EXPECT_EQ(TheManager::driveMode, DriveMode::free);
    EXPECT_FALSE(run().hud.loadEventCtrl->activeSelf());
}

}  // namespace
}  // namespace sl
