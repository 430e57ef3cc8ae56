// MenuController: the end of a run. The win (prize and level saved at once, the next level's
// starter placed), the loss, the results sequence with the league bonus and its counting lines,
// the doubled prize, the league check, and the results' leave, retry and continue.
#include <algorithm>

#include "ads/ads_manager.h"
#include "car/car_paint.h"
#include "challenges/finished_parent_ctrl.h"
#include "challenges/lifecycle_internal.h"
#include "freeroam/game_play_manager.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "state/the_manager.h"
#include "ui/game_play_parent_ctrl.h"
#include "ui/pause_parent_ctrl.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;
using S = ChallengeState;

}  // namespace

// Builds the preference key that holds the level a challenge has reached: type "Parkour" and
// number "3" give "ParkourLevel3". SaveEvent, FinishedEvent and the retry read or write through
// this same spelling, so a change here would orphan saved progress. No player name is part of the
// key.
std::string LevelKey(const EventRecord& e) {
    return e.eventType + "Level" + e.eventNo;
}

// Finds the world's starter by the type and number on its first child; the level is not compared,
// so the starter is found whichever level it offers. Objects already marked destroyed, or without
// children, are passed over, and null means none is placed.
GameObject* PlacedStarter(ChallengeRun& run, const EventRecord& e) {
    GameObject* parent = run.eventsParent.get();
    if (!parent) return nullptr;
    for (Transform* child : parent->transform().Children()) {
        GameObject& s = child->gameObject();
        if (s.IsDestroyed() || s.transform().ChildCount() == 0) continue;
        if (auto* p = s.transform().GetChild(0).gameObject().GetComponent<EventProperties>())
            if (p->eventType == e.eventType && p->eventNo == e.eventNo) return &s;
    }
    return nullptr;
}

// Pays the prize and raises the saved level, then saves. FinishedEvent calls it before reading the
// new level, so the order there matters.
void MenuController::SaveEvent() {
    ChallengeRun& run = Run(*this);
    const EventRecord& e = run.eventProperties;
    TheManager::cash += e.winCash;
    PreferenceStore& p = engine().prefs();
    // A normal win adds one to the saved level. A rerun of a level already won must not climb
    // twice: with 3 saved and level 2 raced again, max(3, 2 + 1) keeps 3.
    const int32_t next = run.rerunOfWonLevel ? std::max(p.getInt(LevelKey(e)), e.level + 1)
                                             : p.getInt(LevelKey(e)) + 1;
    p.setInt(LevelKey(e), next);
    TheManager::SaveMoney();
}

// Settles a win in one pass: prize and level first, then the starter, the family's own tidying,
// cups and league, and last the results screen. All of it is done before the sequence starts, so
// the screen only shows what has been decided, apart from the league bonus, which the sequence
// itself pays.
void MenuController::FinishedEvent() {
    ChallengeRun& run = Run(*this);
    // One win per run: a second finish, or a finish after the loss, changes nothing.
    if (!run.machine.Enter(S::won, "a win")) return;
    run.eventFinished = true;
    Show(scorePopupParent, false);
    Show(bestScoreParent, false);
    Show(cashBonusParent, false);
    TheManager::dontApplyDownforce = false;
    Show(cityDetails, true);
    if (GamePlayManager* g = gpm.get()) Show(g->cashParent, true);
    SaveEvent();
    const EventRecord& e = run.eventProperties;
    PreferenceStore& prefs = engine().prefs();
    const int32_t newLevel = prefs.getInt(LevelKey(e));
    // The next level's starter takes the old one's place (in a drive-mode run too, where the
    // world's starter of this challenge is replaced rather than doubled).
    GameObject* old = PlacedStarter(run, e);
    // The starter the run was begun from takes precedence over the one found by search, as long as
    // it still exists.
    if (GameObject* s = run.starter.get(); s && !s->IsDestroyed()) old = s;
    const bool placedBefore = old != nullptr;
    // Position and heading are copied out before the old starter is destroyed below. With no
    // starter in the world they come from the challenge's spec, and failing that they are zero.
    Vec3 starterAt = old             ? old->transform().Position()
                     : e.starterSpec ? e.starterSpec->place.position
                                     : Vec3();
    float starterYaw = old             ? old->transform().EulerAngles().y
                       : e.starterSpec ? e.starterSpec->place.yaw
                                       : 0;
    if (old) engine().Destroy(*old);
    run.starter = {};
    // A drive-mode run whose challenge had no starter in the world gets none here. The new starter
    // is kept in mustLeave.
    if (placedBefore || !run.driveModeRun)
        run.mustLeave = PlaceStarter(*this, e.eventType, e.eventNo, newLevel);
    Show(gamePlayParent, false);
    if (!run.driveModeRun) {
        // The car is dropped from 5 m above the starter. A drive-mode run leaves it where it
        // finished.
        PlaceCar(*this, starterAt + Vec3(0, 5, 0), starterYaw);
        if (VehicleController* vc = playerVehicle.get()) vc->handbrakeInput = 0;
    }
    if (ChallengeFamily* family = run.Current()) {
        ChallengeContext ctx = MakeContext(*this, run);
        family->OnWin(ctx);
    }
    CountUp(prefs, TheManager::PlayerKey("CurrentCompletedEventCount"));
    // A win brings its cups; the league (and with it the boosts' size) follows them.
    if (e.cupReward > 0) {
        const std::string cupKey = prefs.getString("CurrentPlayerName") + "Cup";
        prefs.setInt(cupKey, prefs.getInt(cupKey) + e.cupReward);
    }
    run.promotedTo.clear();
    // The old level is kept because CheckForNextLeague may overwrite it. promotedTo is filled only
    // on a rise, from 2 to 3 for example, and stays empty otherwise, which ShowPromotion receives
    // as it is.
    const int32_t before = run.eventLevel;
    CheckForNextLeague();
    if (run.eventLevel > before) run.promotedTo = TheManager::leagues[size_t(run.eventLevel)];
    SetPauseSub(*this, PauseSub::freeRoam);
    // A win takes one off the losses as well as adding one to the wins; FailedEvent itself changes
    // neither count.
    prefs.setInt(TheManager::PlayerKey("TotalLose"),
                 prefs.getInt(TheManager::PlayerKey("TotalLose")) - 1);
    CountUp(prefs, TheManager::PlayerKey("TotalWin"));
    // Any earlier results sequence is stopped first, so two of them cannot drive the same screen.
    run.resultsCo.Stop();
    run.resultsCo = StartSequence(ResultsSequence(true));
}

// The state machine decides whether a loss may still count; when it refuses, nothing has been
// touched yet. No level, cash or starter changes here: the family hears of the loss and the short
// results run.
void MenuController::FailedEvent() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.Enter(S::lost, "a loss")) return;
    if (ChallengeFamily* family = run.Current()) {
        ChallengeContext ctx = MakeContext(*this, run);
        family->OnLost(ctx);
    }
    run.resultsCo.Stop();
    run.resultsCo = StartSequence(ResultsSequence(false));
}

// Runs the results screen for both outcomes. Retry and leave are offered either way, continue only
// after a win. The win shows three amounts one after another with a pause between them; the loss
// waits two seconds and then shows its controls.
Sequence MenuController::ResultsSequence(bool won) {
    ChallengeRun& run = Run(*this);
    ChallengeHud& h = run.hud;
    Show(h.eventFinishedContinueButton, won);
    Show(h.retryEventButton, true);
    Show(h.leaveEventbutton, true);
    Show(gamePlayParent, false);
    // The league bonus equals the event's prize, so a win pays that sum twice: once in SaveEvent
    // and once below.
    run.leagueBonus = run.eventProperties.winCash;
    ResetCarInputs();
    if (VehicleController* vc = playerVehicle.get()) vc->handbrakeInput = 1;
    FinishedParentCtrl* fp = h.finishedParent.get();
    if (fp) fp->gameObject().SetActive(true);
    if (won) {
        if (fp) fp->OpenWin();
        // Paid and saved at once: leaving the screen early (or quitting) keeps it.
        TheManager::AddCash(run.leagueBonus);
        co_await WaitReal{1.7f};
        if (fp) {
            fp->ShowCompleted();
            fp->ShowPromotion(run.promotedTo);
        }
        co_await WaitReal{0.5f};
        if (fp) fp->OpenPlus(float(run.leagueBonus), fp->leagueTxt, fp->leagueObj);
        co_await WaitReal{1.2f};
        // What the run earned apart from the bonus. Starting from 1000 with a prize of 500,
        // SaveEvent makes 1500 and the bonus 2000, so this is 2000 - 1000 - 500 = 500 and the
        // total line shows 1000. It is read after the waits, so cash gained meanwhile is counted
        // in.
        const int32_t your = TheManager::cash - run.cashBeforEvent - run.leagueBonus;
        if (fp) fp->OpenPlus(float(your), fp->yourTxt, fp->yourObj);
        co_await WaitReal{1.2f};
        if (fp) fp->OpenPlus(float(run.leagueBonus + your), fp->totalTxt, fp->totalObj);
        co_await WaitReal{1.2f};
        if (fp) fp->ShowContinue();
        PreferenceStore& prefs = engine().prefs();
        CountUp(prefs, "count_mission_finish");
        TheManager::SaveMoney();
    } else {
        if (fp) fp->OpenLose();
        co_await WaitReal{2.0f};
        if (fp) fp->ShowLoseControls(run.driveModeRun);
    }
}

// Reports the live checkpoint as reached without the car touching it, once the ad step calls back.
// The null trigger tells the family that no collider was involved. The controller is looked up
// again in the callback because it may be gone by then.
void MenuController::MoveCheckpointCollider() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.Is(S::running) && !run.machine.Is(S::starting)) return;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_checkpoint, [self] {
        MenuController* m = self.get();
        if (!m) return;
        ChallengeRun& r = Run(*m);
        if (ChallengeFamily* f = r.Current()) {
            ChallengeContext ctx = MakeContext(*m, r);
            f->CheckpointReached(ctx, nullptr);
        }
    });
}

void MenuController::DoubleCashAD() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.Is(S::won) || run.doubleCashTaken) return;
    Ref<MenuController> self = *this;
    // The prize is copied now, since a retry can replace eventProperties with the next level's
    // record before the reward arrives.
    const int32_t prize = run.eventProperties.winCash;
    auto pay = [self, prize] {
        MenuController* m = self.get();
        if (!m) return;
        ChallengeRun& r = Run(*m);
        // Paid once per win, and saved at once.
        if (r.doubleCashTaken) return;
        r.doubleCashTaken = true;
        TheManager::AddCash(prize);
        if (m->cashText) m->cashText->text = FormatNumber(TheManager::cash, "n0");
        TheManager::noAdTime = 0;
    };
    if (requestRewarded)
        requestRewarded(pay);
    else
        ShowRewardVideoIfAvailable(pay);
}

// Works out the league from the current cups and stores it if it differs from the saved one, in
// either direction. Once 10 is saved it returns at once, so the level is never recalculated after
// that.
void MenuController::CheckForNextLeague() {
    PreferenceStore& p = engine().prefs();
    const std::string key = TheManager::PlayerKey("CurrentEventLevel");
    if (p.getInt(key) == 10) return;
    const int32_t level =
        TheManager::currentEventLevel(TheManager::currentLeague(TheManager::currentCup()));
    if (level != p.getInt(key)) {
        p.setInt(key, level);
        NextLeague();
    }
}

void MenuController::NextLeague() {
    ChallengeRun& run = Run(*this);
    run.eventLevel =
        TheManager::currentEventLevel(TheManager::currentLeague(TheManager::currentCup()));
    // A copy held within 1 to 10 for uses that cannot take zero: level 0 becomes 1, while 4 stays
    // 4.
    run.eventLevelNoZero = std::clamp(run.eventLevel, 1, 10);
}

// ---- leave, retry, continue ----

void MenuController::LeaveButton() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.InChallenge()) return;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_finish, [self] {
        if (MenuController* m = self.get()) m->StartSequence(m->LeaveSequence());
    });
}

// Closes whichever screen is open, cancels the challenge and puts the car back at its starter,
// with the cover hiding the change. Leaving from the pause menu waits longer than leaving from the
// results.
Sequence MenuController::LeaveSequence() {
    ChallengeRun& run = Run(*this);
    Show(run.hud.retryEventButton, false);
    Show(run.hud.leaveEventbutton, false);
    engine().time().timeScale = 1;
    OpenCover(*this);
    if (paused) {
        if (PauseParentCtrl* p = pauseParent.get()) p->Close();
        paused = false;
        co_await WaitReal{0.5f};
    } else {
        if (FinishedParentCtrl* fp = run.hud.finishedParent.get()) fp->Close();
        co_await WaitReal{0.25f};
    }
    engine().time().timeScale = 1;
    if (VehicleController* vc = playerVehicle.get()) vc->SetEnabled(true);
    TheManager::dontApplyDownforce = false;
    Show(run.hud.eventFailedButtonsParent, false);
    EnableCarSounds(true);
    run.usingCinematicCamera = false;
    UseTPSCamera();
    // A full copy, so the starter can still be looked up after CancelNow, whatever that does to
    // the run's own record.
    const EventRecord left = run.eventProperties;
    // Asked again because the challenge may have ended during the wait above.
    if (run.machine.InChallenge()) CancelNow();
    CloseCover(*this);
    run.eventMenu = false;
    Show(run.garaCheckPoint, true);
    Show(gamePlayParent, true);
    // Back beside the starter, 3 m up, facing as it does.
    GameObject* s = PlacedStarter(run, left);
    const Vec3 at = s                  ? s->transform().Position()
                    : left.starterSpec ? left.starterSpec->place.position
                                       : Vec3();
    const float yaw = s                  ? s->transform().EulerAngles().y
                      : left.starterSpec ? left.starterSpec->place.yaw
                                         : 0;
    PlaceCar(*this, at + Vec3(0, 3, 0), yaw);
    run.mustLeave = s;
    co_await WaitScaled{1.0f};
    CallSuggestCar();
}

void MenuController::RetryButton() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.InChallenge()) return;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_finish, [self] {
        if (MenuController* m = self.get()) m->StartSequence(m->RetrySequence());
    });
}

Sequence MenuController::RetrySequence() {
    ChallengeRun& run = Run(*this);
    OpenCover(*this);
    if (paused) {
        if (PauseParentCtrl* p = pauseParent.get()) p->Close();
        co_await WaitReal{0.5f};
    } else {
        if (FinishedParentCtrl* fp = run.hud.finishedParent.get()) fp->Close();
        co_await WaitReal{0.25f};
    }
    paused = false;
    engine().time().timeScale = 0;
    EnableCarSounds(true);
    run.usingCinematicCamera = false;
    UseTPSCamera();
    Show(run.hud.retryEventButton, false);
    Show(run.hud.leaveEventbutton, false);
    Show(run.hud.eventFailedButtonsParent, false);
    // The family cleans up before the event record changes below, so it still sees the run that
    // has just ended. The retry reason lets it keep what the next try can reuse.
    if (ChallengeFamily* family = run.Current()) {
        ChallengeContext ctx = MakeContext(*this, run);
        family->Cleanup(ctx, CleanupReason::retry);
    }
    // After a win the challenge has moved on a level: the retry races that level, with its own
    // course, bet and prize (the level just won is done). Where the family has no next level,
    // the level just won is raced again.
    run.rerunOfWonLevel = run.retrySameLevel && run.machine.Is(S::won);
    run.retrySameLevel = false;
    if (run.machine.Is(S::won) && run.content && !run.driveModeRun && !run.rerunOfWonLevel) {
        const EventRecord& e = run.eventProperties;
        // The win has already raised the saved level, so this is the next one: after winning level
        // 2 it reads 3. If the content has no such level, the old record stays and is raced again.
        const int32_t level = engine().prefs().getInt(e.eventType + "Level" + e.eventNo);
        if (auto next = run.content->Find(e.eventType, e.eventNo, level))
            run.eventProperties = EventRecord::FromSpec(next);
        run.starter = PlacedStarter(run, run.eventProperties);
    }
    run.fromRetry = true;
    StartEvent();
}

void MenuController::HomeButton() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.InChallenge()) return;
    // Home ends the drive-mode run: the challenge is left and the garage loads.
    if (paused) PlayGame();
    // The challenge is cancelled before the drive mode is reset, so the cancel still runs under
    // the mode the run was played in.
    CancelNow();
    if (FinishedParentCtrl* fp = run.hud.finishedParent.get()) fp->Close();
    TheManager::driveMode = DriveMode::free;
    GoBackGaraWithCheckPoint();
}

void MenuController::FinishedContinue() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.Is(S::won)) return;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_finish, [self] {
        if (MenuController* m = self.get()) m->StartSequence(m->ContinueSequence());
    });
}

// Returns to free roam after a win. The family drops its course and the guard below keeps the new
// starter quiet under the car.
Sequence MenuController::ContinueSequence() {
    ChallengeRun& run = Run(*this);
    if (FinishedParentCtrl* fp = run.hud.finishedParent.get()) fp->Close();
    OpenCover(*this);
    Show(run.hud.eventFinishedContinueButton, false);
    co_await WaitReal{0.25f};
    // The state can change during the wait; if the move to free roam is refused, nothing below may
    // touch the world.
    if (!run.machine.Enter(S::freeRoam, "continue")) co_return;
    run.eventMenu = run.zeroLose = false;
    EnableCarSounds(true);
    run.usingCinematicCamera = false;
    UseTPSCamera();
    Show(topBarParent, false);
    engine().time().timeScale = 1;
    Show(trafficHolder, true);
    Show(gamePlayParent, true);
    if (VehicleController* vc = playerVehicle.get()) vc->handbrakeInput = 0;
    ShowStarters(*this, true);
    if (ChallengeFamily* family = run.Current()) {
        ChallengeContext ctx = MakeContext(*this, run);
        family->Cleanup(ctx, CleanupReason::continueAfterWin);
    }
    SetPauseSub(*this, PauseSub::freeRoam);
    ResetCarInputs();
    // The car stands on the next level's starter: its offer opens only once the car has
    // driven out and back in.
    run.isCancelEvent = true;
    StartSequence(ClearCancelGuard());
    if (run.driveModeRun) {
        PreferenceStore& p = engine().prefs();
        const std::string key =
            "NumOfDriveMode" + std::string(DriveModeName(TheManager::driveMode));
        // Counts finished runs separately for each drive mode, and is raised before the drive-mode
        // screen opens.
        p.setInt(key, p.getInt(key) + 1);
        if (GamePlayManager* g = gpm.get()) g->OpenDriveMode();
    }
    // The cover never outlives the continue, in a drive-mode run too.
    CloseCover(*this);
    Show(run.garaCheckPoint, true);
    co_await WaitScaled{1.0f};
    CallSuggestCar();
}

}  // namespace sl
