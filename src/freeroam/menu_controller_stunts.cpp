// MenuController: jumps and drifts, their labels and popups, the cash bonus and its payout, the
// nitrous reward and the best scores.
#include <cmath>

#include "freeroam/car_collision.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

// Each TrackStunts call turns the car's position into a score in metres: a jump is the straight
// distance from its take-off point, a drift is the sum of its steps. Jumps and drifts exclude each
// other through their activated flags and share scoreToShow, which also drives the labels, the
// popup and the cash bonus. The finishing methods read that score for the payout, the nitrous and
// the records, and so clear it last. Payouts and delayed closings run as sequences that look at
// the state again after waiting.
void MenuController::TrackStunts() {
    VehicleController* vc = playerVehicle.get();
    CarCollision* cc = TheManager::carCollision.get();
    GameObject* car = TheManager::carObject.get();
    if (!vc || !cc || !car) return;
    const Vec3 pos = car->transform().Position();
    // Jumps.
    if (!cc->grounded && cc->firstTimeGrounded && !cc->touched && !resetingCar && !driftActivated &&
        !restartingCar) {
        // Measured afresh on each call, with height included: 30 m along and 10 m down score about
        // 31.6.
        scoreToShow = glm::length(pos - jumpedPoint);
        scoreType = "jump";
        JumpedScore();
        jumpActivated = true;
        // Hops of 5 m or less open no popup, though they are still scored.
        if (scoreToShow > 5 && !Shown(scorePopupParent)) StartedScore();
    }
    // The first call that finds the car back on the ground ends the jump; clearing the flag keeps
    // it from being finished twice.
    if (jumpActivated && !driftActivated && cc->grounded) {
        FinishedJumpScore();
        jumpActivated = false;
    }
    // Drifts.
    if (vc->driftingNow && !jumpActivated) {
        if (!driftActivated) {
            // Starting from the present position makes the first step 0, so ground covered since
            // an earlier drift is not counted.
            prevDriftPoint = pos;
            driftActivated = true;
            // A drift starting while a jump's popup still shows is a drift from its first metre.
            scoreType = "drift";
        }
        // The path is summed, not the straight line: a 2 m step at a multiplier of 1.5 adds 3.
        scoreToShow += glm::length(pos - prevDriftPoint) * driftMultiplier;
        prevDriftPoint = pos;
        if (driftEventMode && wrongWay)
            scoreToShow = 0;  // the wrong way along a drift route scores nothing
        else if (scoreToShow > 3 && !Shown(scorePopupParent))
            StartedScore();
        DriftingScore();
    } else if (driftActivated) {
        // Each call that finds the slide stopped starts another check. The first to find it over
        // clears driftActivated, and the rest then return without banking anything.
        StartSequence(DriftEndCheck());
    }
    // Close the popup once the score has gone.
    if (!collidedDrifting && scoreToShow < 2 && Shown(scorePopupParent) && !scoreCloseScheduled_) {
        // Keeps a single closing pending. The score is tested again after the wait because a new
        // stunt may have begun in that second.
        scoreCloseScheduled_ = true;
        StartSequence([](MenuController* self) -> Sequence {
            co_await WaitScaled{1.0f};
            self->scoreCloseScheduled_ = false;
            if (self->scoreToShow < 2)
                if (GameObject* p = self->scorePopupParent.get()) p->SetActive(false);
        }(this));
    }
}

// Gives the driver a second of grace: a slide that is under way again when the wait ends keeps its
// score and goes on adding to it.
Sequence MenuController::DriftEndCheck() {
    co_await WaitScaled{1.0f};
    VehicleController* vc = playerVehicle.get();
    if (!vc || vc->driftingNow || !driftActivated) co_return;
    FinishedScore();
    driftActivated = false;
    if (!TheManager::driftExtremeMode) TheManager::driftMode = false;
}

void MenuController::JumpedScore() {
    const StuntLabel l = JumpLabel(scoreToShow);
    if (l.changed) {
        if (Text* t = scoreTypeLabel.get()) {
            t->text = l.text;
            t->color = l.color;
        }
    }
    // The score at the start is kept because CashBonusArea hands it to BonusCash with the current
    // one. A running bonus keeps its first starting point.
    if (l.startsBonus && !cashBonusActive) {
        cashBonusActive = true;
        bonusStartedScore = scoreToShow;
    }
    if (Text* t = scoreLabel.get()) t->text = FormatNumber(scoreToShow, "n0") + " m";
}

void MenuController::DriftingScore() {
    // CollidedCar paints this label red; the next drift update makes it white again.
    if (Text* t = scoreLabel.get()) t->color = Color(1, 1, 1, 1);
    const StuntLabel l = DriftLabel(scoreToShow);
    if (l.changed)
        if (Text* t = scoreTypeLabel.get()) {
            t->text = l.text;
            t->color = l.color;
        }
    if (l.hideMultiplier)
        if (GameObject* m = driftMultiplierLabel.get()) m->SetActive(false);
    if (l.startsBonus && !cashBonusActive) {
        cashBonusActive = true;
        bonusStartedScore = scoreToShow;
    }
    if (Text* t = scoreLabel.get()) t->text = FormatNumber(scoreToShow, "n0") + " m";
}

void MenuController::StartedScore() {
    if (GameObject* p = scorePopupParent.get()) {
        p->SetActive(true);
        p->transform().SetLocalScale({1, 1, 1});
        // TrackStunts does not open the popup for a wrong-way drift, but a jump can still arrive
        // here; its score is cleared and the popup is handed to CloseLater.
        if (driftEventMode && wrongWay) {
            scoreToShow = 0;
            StartSequence(CloseLater(*p, 1));
        }
    }
}

void MenuController::CashBonusArea() {
    // A lost drift zeroes the score under a running bonus; the meter then shows nothing rather
    // than a negative amount that would be taken from the player's cash.
    bonusCashTemp = std::max(0, BonusCash(scoreType, scoreToShow, bonusStartedScore));
    if (Text* t = bonusCashLabel.get()) t->text = FormatNumber(bonusCashTemp, "n0");
}

// Unlike the starts in the score labels, this does not test for a running bonus: entering an area
// moves the starting point to the current score.
void MenuController::CashBonusAreaEnter() {
    cashBonusActive = true;
    bonusStartedScore = scoreToShow;
}

void MenuController::CashBonusAreaExit() {
    if (!cashBonusActive) return;
    cashBonusActive = false;
    // The meter is worked out once more so that the payout uses the score at the moment of
    // leaving.
    CashBonusArea();
    StartSequence(ExitCashBonus(bonusCashTemp));
}

// The payout pays the meter's value as the bonus ended: a bonus started during the wait has its
// own meter and its own payout.
Sequence MenuController::ExitCashBonus(int32_t value) {
    bonusCashTemp = 0;
    co_await WaitScaled{1.0f};
    // The meter stays up if another bonus began during the wait.
    if (!cashBonusActive)
        if (GameObject* b = cashBonusParent.get()) b->SetActive(false);
    if (value > 0) {
        TheManager::AddCash(value);
        PlayMoneyCue("Sounds/Payout");
    }
    TheManager::SaveMoney();
}

void MenuController::FinishedJumpScore() {
    if (cashBonusActive) {
        cashBonusActive = false;
        CashBonusArea();
        if (bonusCashTemp > 0) ++jumpsPaid;
        StartSequence(ExitCashBonus(bonusCashTemp));
    }
    // Metres to kilometres: a 250 m jump adds 0.25.
    jumpKM += scoreToShow / 1000;
    if (scoreToShow >= 1) ExtraNos();
    if (scoreType == "jump" && scoreToShow > bestJumpScore) {
        bestJumpScore = scoreToShow;
        // The key contains the car's ID, so each car has its own record.
        engine().prefs().setFloat(TheManager::CarKey(TheManager::currentCarID, "BestJump"),
                                  scoreToShow);
        if (Text* t = bestScoreLabel.get()) t->text = FormatNumber(scoreToShow, "n0");
        if (Text* t = bestScoreTextLabel.get()) t->text = "BEST JUMP!";
        if (GameObject* b = bestScoreParent.get()) {
            b->SetActive(true);
            StartSequence(CloseLater(*b, 1));
        }
    }
    scoreToShow = 0;
}

void MenuController::FinishedScore() {
    // While stopScore is set, nothing is banked and the score stays as it is.
    if (stopScore) return;
    if (cashBonusActive) {
        cashBonusActive = false;
        CashBonusArea();
        if (bonusCashTemp > 0 && scoreType == "drift") ++driftsPaid;
        StartSequence(ExitCashBonus(bonusCashTemp));
    }
    if (scoreType == "drift") {
        driftKM += scoreToShow / 1000;
        if (driftEventMode) {
            currentDriftPoints += scoreToShow;
            // Called after the points are added, so the listener sees the new total.
            if (driftBanked) driftBanked();
        }
        if (scoreToShow > bestDriftScore) {
            bestDriftScore = scoreToShow;
            engine().prefs().setFloat(TheManager::CarKey(TheManager::currentCarID, "BestDrift"),
                                      scoreToShow);
            if (Text* t = bestScoreLabel.get()) t->text = FormatNumber(scoreToShow, "n0");
            if (Text* t = bestScoreTextLabel.get()) t->text = "BEST DRIFT!";
            if (GameObject* b = bestScoreParent.get()) {
                b->SetActive(true);
                StartSequence(CloseLater(*b, 1));
            }
        }
    }
    if (scoreToShow >= 1) ExtraNos();
    scoreToShow = 0;
}

void MenuController::ExtraNos() {
    VehicleController* vc = playerVehicle.get();
    if (!vc) return;
    // The room left before the reward: a tank of 100 holding 70 gives 30.
    nosDif = TheManager::maxNosTank - vc->NoS;
    extraNos = ExtraNosFor(scoreToShow, vc->NoS, TheManager::maxNosTank);
    vc->NoS += extraNos;
}

void MenuController::CollidedCar() {
    if (Text* t = scoreTypeLabel.get()) {
        t->text = "LOST!";
        t->color = Color(1, 0, 0, 1);
    }
    if (Text* t = scoreLabel.get()) t->color = Color(1, 0, 0, 1);
    // Holds back the closing step in TrackStunts for the first second, so the loss stays readable;
    // the popup is hidden here after two.
    collidedDrifting = true;
    scoreToShow = 0;
    StartSequence([](MenuController* self) -> Sequence {
        co_await WaitScaled{1.0f};
        self->collidedDrifting = false;
        co_await WaitScaled{1.0f};
        if (GameObject* p = self->scorePopupParent.get()) p->SetActive(false);
    }(this));
}

void MenuController::DoubleScoreTrigger(GameObject& trigger) {
    // Only the score so far is doubled: a drift at 40 goes to 80, and later metres add at their
    // usual rate. Switching the trigger off keeps it from doubling again.
    scoreToShow *= 2;
    OpenMessage("SCORE x2");
    trigger.SetActive(false);
}

}  // namespace sl
