// MenuController: the challenge lifecycle up to the run. The offer with its slide, slow motion
// and real-time auto-accept; accept and reject; the start (bet, counters, cover); the shared
// start sequence with the family's course, the teleport, the first-run guide and the
// "3/2/1/GO!" countdown; cancel, leave, retry and continue.
#include <algorithm>
#include <cmath>

#include "ads/ads_manager.h"
#include "car/car_paint.h"
#include "challenges/lifecycle_internal.h"
#include "freeroam/game_play_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/cue.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/tween/prepared_tween.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "services/firebase_ctrl.h"
#include "services/firebase_event.h"
#include "state/the_manager.h"
#include "ui/boss_ctrl.h"
#include "ui/game_play_parent_ctrl.h"
#include "ui/pause_parent_ctrl.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;
using S = ChallengeState;

constexpr float kOfferSlideSeconds = 0.5f;
constexpr float kOfferSlowMotion = 0.3f;
// The anchored x where the panel starts its slide in and ends its slide out.
constexpr float kOfferHiddenX = 1000;

// The offer's analytics event, then the user properties, through the scene's analytics
// component (or the event alone where there is none).
void MissionEvent(void (FirebaseCtrl::*log)(), const char* name) {
    if (FirebaseCtrl* f = FirebaseCtrl::instance.get())
        (f->*log)();
    else
        LogEventFirebase(name);
}

// One second of real time that stands still while the game is paused.
Sequence RealSecondUnlessPaused(MenuController& mc) {
    // Counts unscaled time because the offer runs at a time scale of 0.3, where a scaled second
    // would last about 3.3 real ones.
    float waited = 0;
    while (waited < 1.0f) {
        co_await NextFrame{};
        if (!mc.paused) waited += mc.engine().time().unscaledDeltaTime;
    }
}

// One timer for two jobs: with `cover` true it lifts the loading cover, with false it ends the
// start guard. BeginStart runs it once for each.
Sequence ReleaseAfterReal(MenuController& mc, float seconds, bool cover) {
    co_await WaitReal{seconds};
    ChallengeRun& run = Run(mc);
    if (cover)
        CloseCover(mc);
    else
        run.startGuard = false;
}

}  // namespace

void CountUp(PreferenceStore& p, const std::string& key) {
    p.setInt(key, p.hasKey(key) ? p.getInt(key) + 1 : 1);
}

void PlaceCar(MenuController& mc, Vec3 position, float yawDegrees) {
    VehicleController* vc = mc.playerVehicle.get();
    if (!vc) return;
    Transform& t = vc->gameObject().transform();
    t.SetPosition(position);
    t.SetEulerAngles({0, yawDegrees, 0});
    if (Rigidbody* rb = vc->rigidbody.get()) {
        // Moving the transform does not stop the body; without this the car would carry its old
        // speed and spin into the new place.
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
    }
    if (VehicleCamera* cam = TheManager::vehicleCamera.get())
        cam->gameObject().transform().SetEulerAngles({0, yawDegrees, 0});
    mc.Teleported(position);
}

void SetCarControl(MenuController& mc, bool on) {
    if (VehicleController* vc = mc.playerVehicle.get()) {
        vc->canControl = on;
        // The handbrake is cleared only when control comes back; switching control off leaves the
        // input as it was.
        if (on) vc->handbrakeInput = 0;
    }
}

void ShowStarters(MenuController& mc, bool on) {
    Show(Run(mc).eventsParent, on);
}

void SlideOfferAway(MenuController& mc, float seconds) {
    GameObject* panel = Run(mc).hud.eventTriggerParent.get();
    // A panel that is already hidden is left alone, so the several steps of a start and a close
    // can each call this without checking first.
    if (!panel || !panel->activeSelf()) return;
    // A slide in that is still running would pull the panel the other way, so it is stopped before
    // the slide out begins.
    TweenEngine::Of(mc.engine()).Cancel(*panel);
    // The tween can outlive the panel, so the callback holds a Ref and checks it.
    Ref<GameObject> ref = *panel;
    TweenEngine::Of(mc.engine())
        .AnchoredX(*panel, kOfferHiddenX, seconds)
        .SetEase(Ease::InOutBack)
        .SetRealTime()
        .OnComplete([ref] {
            if (GameObject* o = ref.get()) o->SetActive(false);
        });
}

void SetPauseSub(MenuController& mc, PauseSub which) {
    ChallengeHud& h = Run(mc).hud;
    Show(h.pauseFreeroamParent, which == PauseSub::freeRoam);
    Show(h.pauseChallangeParent, which == PauseSub::challenge);
    Show(h.pauseDriveModeParent, which == PauseSub::driveMode);
}

void OpenCover(MenuController& mc) {
    Show(Run(mc).hud.loadEventCtrl, true);
}

void CloseCover(MenuController& mc) {
    Show(Run(mc).hud.loadEventCtrl, false);
}

// ---- the offer ----

void MenuController::ActivateEventTriggerParent() {
    ChallengeRun& run = Run(*this);
    // No new offer while the previous one is counting down, nor during the first real second after
    // a start.
    if (run.offerGuard.IsRunning() || run.startGuard) return;
    if (run.eventProperties.empty() || !run.Current()) return;
    // Entering the state comes after the other checks because it changes the machine: a refusal
    // above must leave the state untouched.
    if (!run.machine.Enter(S::offerSliding, "an offer")) return;
    ChallengeFamily& family = *run.Current();
    ChallengeHud& h = run.hud;
    run.timeDelayAutoAccept = 3;
    run.isAutoAccept = false;
    if (Text* t = h.autoAcceptText.get())
        t->text = "AUTOMATICALLY ACCEPT QUEST IN " + std::to_string(3) + " SECONDS";
    if (Text* t = h.acceptWinCashLabel.get())
        t->text = FormatNumber(run.eventProperties.winCash, "n0");
    if (Text* t = h.acceptBetLabel.get())
        t->text = FormatNumber(run.eventProperties.loseCash, "n0");
    if (Text* t = h.eventTitleLabel.get()) t->text = family.OfferTitle();
    if (Text* t = h.eventNameLabel.get()) t->text = run.eventProperties.eventName;
    if (Image* img = h.eventImage.get()) {
        const std::string picture = family.OfferPicture();
        if (!picture.empty())
            if (auto sprite = engine().resources().load<Sprite>("Challenges/" + picture))
                img->sprite = sprite;
    }
    GameObject* panel = h.eventTriggerParent.get();
    if (!panel) return;
    panel->SetActive(true);
    RectTransform& rect = EnsureRect(*panel);
    // Put off screen first, so the panel slides from 1000 to 0 even if an earlier slide left it
    // somewhere in between.
    rect.SetAnchoredX(kOfferHiddenX);
    TweenEngine::Of(engine()).Cancel(*panel);
    Ref<MenuController> self = *this;
    TweenEngine::Of(engine())
        .AnchoredX(*panel, 0, kOfferSlideSeconds)
        .SetEase(Ease::InOutBack)
        .SetRealTime()
        .OnComplete([self] {
            MenuController* m = self.get();
            if (!m) return;
            ChallengeRun& r = Run(*m);
            if (!r.machine.Is(S::offerSliding)) return;  // accepted or closed meanwhile
            r.machine.Enter(S::offered, "the offer's arrival");
            if (Animator* a = r.hud.eventTriggerParent
                                  ? r.hud.eventTriggerParent->GetComponent<Animator>()
                                  : nullptr)
                if (a->HasState("Open")) a->Play("Open");
            // Must be set before the sequence starts, since AutoAcceptOffer loops only while it is
            // true.
            r.isAutoAccept = true;
            r.offerGuard = m->StartSequence(m->AutoAcceptOffer());
            // The world runs in slow motion behind the panel (unless the pause panel is up).
            if (!m->paused) m->engine().time().timeScale = kOfferSlowMotion;
        });
}

// Counts the offer down and accepts it. From 3, the label reads 2, 1 and 0 after one, two and
// three seconds, and the start comes after the fourth, all in unpaused real time.
Sequence MenuController::AutoAcceptOffer() {
    ChallengeRun& run = Run(*this);
    while (run.isAutoAccept) {
        // The countdown stands still behind the pause panel: an offer never starts unseen.
        co_await RealSecondUnlessPaused(*this);
        // The offer may have been accepted, rejected or closed during that second, so both the
        // flag and the state are tested again before anything starts.
        if (!run.isAutoAccept || !run.machine.Is(S::offered)) co_return;
        if (run.timeDelayAutoAccept > 0) {
            run.timeDelayAutoAccept -= 1;
            if (Text* t = run.hud.autoAcceptText.get())
                t->text = "AUTOMATICALLY ACCEPT QUEST IN " +
                          std::to_string(int(run.timeDelayAutoAccept)) + " SECONDS";
            continue;
        }
        MissionEvent(&FirebaseCtrl::LogEventAutoMission, "Popup_mission_event_auto");
        // The handle refers to this very sequence, and BeginStart stops whatever the handle holds.
        // Clearing it first keeps the start from stopping its own caller.
        run.offerGuard = {};
        StartEvent();
        co_return;
    }
}

void MenuController::ButtonStartEvent() {
    ChallengeRun& run = Run(*this);
    // Only an open offer can be accepted: a second press while it slides away starts nothing.
    if (!run.machine.OfferOpen() || paused) return;
    MissionEvent(&FirebaseCtrl::LogEventAcceptMission, "Popup_mission_event_accept");
    StartEvent();
}

void MenuController::CancelEventTrigger() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.OfferOpen()) return;
    Ref<MenuController> self = *this;
    // The rejection itself waits for the interstitial. The offer may be gone by then, so the
    // callback checks the controller and lets the machine refuse the change.
    ShowInterstialOrRun(P::gameplay_event_archievement, [self] {
        MenuController* m = self.get();
        if (!m) return;
        ChallengeRun& r = Run(*m);
        if (!r.machine.Enter(S::freeRoam, "rejecting the offer")) return;
        // Ends the offer's slow motion. While the game is paused the clock is left to the pause
        // panel.
        if (!m->paused) m->engine().time().timeScale = 1;
        r.offerGuard.Stop();
        r.offerGuard = {};
        r.isAutoAccept = false;
        SlideOfferAway(*m, 0.2f);
        if (!m->paused) Show(m->topBarParent, false);
        r.zeroLose = false;
        r.eventProperties = {};
        MissionEvent(&FirebaseCtrl::LogEventRejectMission, "Popup_mission_event_reject");
    });
}

// Closes the offer panel and restores clock, driving HUD, sounds and inputs whatever the state.
// Unlike CancelEventTrigger it logs no rejection and does not put the closing behind an
// interstitial.
void MenuController::DisableAcceptBetParent() {
    ChallengeRun& run = Run(*this);
    // The countdown goes with the panel: closing it must not start the challenge later.
    run.isAutoAccept = false;
    run.offerGuard.Stop();
    run.offerGuard = {};
    if (VehicleController* vc = playerVehicle.get()) vc->SetEnabled(true);
    SlideOfferAway(*this, 0.5f);
    Show(topBarParent, false);
    engine().time().timeScale = 1;
    Show(gamePlayParent, true);
    EnableCarSounds(true);
    ResetCarInputs();
    run.eventMenu = run.zeroLose = false;
    // The panel can also be closed when no offer is open, and then the state must stay as it is.
    if (run.machine.OfferOpen()) run.machine.Enter(S::freeRoam, "closing the offer");
    // The flag is read before it is cleared: closing the panel of a retry also asks for the
    // challenge to be cancelled, which CancelEvent does only while one is in progress.
    if (run.fromRetry) CancelEvent();
    run.fromRetry = false;
}

// ---- the start ----

void MenuController::StartEvent() {
    ChallengeRun& run = Run(*this);
    ChallengeFamily* family = run.Current();
    // A kind with no start sequence of its own is never charged for one.
    if (!family || !family->UsesStartSequence()) {
        Log::Info("challenge: \"" + run.eventProperties.eventType +
                  "\" has no start sequence; nothing started");
        return;
    }
    // The state changes before the interstitial is asked for, so a second press or the automatic
    // accept cannot start the same offer again while it shows.
    if (!run.machine.Enter(S::starting, "a start")) return;
    // Only a retry may keep this mark. It is decided here because BeginStart clears fromRetry.
    if (!run.fromRetry) run.rerunOfWonLevel = false;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_event_archievement, [self] {
        if (MenuController* m = self.get()) m->BeginStart();
    });
}

// Does the work of a start once the interstitial is over: clears the offer and the free-roam
// popups, takes the bet, fixes the course level, then hands over to StartSequenceFrame. StartEvent
// has already checked that a family is set, which the dereference below relies on.
void MenuController::BeginStart() {
    ChallengeRun& run = Run(*this);
    ChallengeFamily& family = *run.Current();
    PreferenceStore& prefs = engine().prefs();
    CountUp(prefs, "count_mission_enter");
    engine().time().timeScale = 1;
    // A pickup's reward still on offer is paid before its button goes.
    if (GamePlayParentCtrl* p = gamePlayParentCtrl.get()) p->CloseClaim();
    FinishedScore();
    Show(scorePopupParent, false);
    Show(bestScoreParent, false);
    Show(cashBonusParent, false);
    if (GameObject* panel = run.hud.eventTriggerParent.get())
        if (panel->activeSelf()) SlideOfferAway(*this, 0.5f);
    OpenCover(*this);
    run.isAutoAccept = false;
    run.offerGuard.Stop();
    run.offerGuard = {};
    if (VehicleController* vc = playerVehicle.get()) vc->SetEnabled(true);
    UseTPSCamera();
    run.eventMenu = false;
    run.eventFinished = false;
    run.fromRetry = false;
    run.doubleCashTaken = false;
    // Sequences left from an earlier run are stopped, or their countdown or go step could act on
    // this one.
    run.eventCo.Stop();
    run.countdownCo.Stop();
    // The bet: never more than the player has, and saved with the balance at once, so it is
    // taken exactly once per start and survives a quit.
    run.betTaken = 0;
    if (!run.zeroLose) {
        // A bet of 500 with 300 in hand takes 300; an empty or negative balance takes 0. The inner
        // max also keeps the upper bound from falling below the lower one, which std::clamp
        // requires. The amount is kept so that a failed start can return exactly what was taken.
        run.betTaken = std::clamp(run.eventProperties.loseCash, 0, std::max(TheManager::cash, 0));
        if (run.betTaken > 0) TheManager::AddCash(-run.betTaken);
    }
    if (GamePlayManager* g = gpm.get()) Show(g->cashParent, false);
    // The course level: the level of the starter offered (its bet and prize go with it), or
    // the drive-mode list's.
    run.courseLevel = run.driveModeRun ? family.DriveModeCourseLevel(run.numOfDriveMode)
                                       : run.eventProperties.level;
    if (Text* t = run.hud.currentDashboardTitleLabel.get()) t->text = family.DashboardTitle();
    ChallengeContext ctx = MakeContext(*this, run);
    family.OnStart(ctx);
    run.eventCo = StartSequence(StartSequenceFrame());
    // The loss is counted at the start, before the result is known, so a run that is left midway
    // is already in the tally.
    CountUp(prefs, TheManager::PlayerKey("TotalLose"));
    // The same real second that StartSequenceFrame waits before it sets up the course.
    StartSequence(ReleaseAfterReal(*this, 1.0f, true));
    run.startGuard = true;
    StartSequence(ReleaseAfterReal(*this, 1.0f, false));
    Show(run.garaCheckPoint, false);
    // Read after the bet has gone: 1000 in hand with a bet of 200 stores 800.
    run.cashBeforEvent = TheManager::cash;
}

// Carries a start from the loading cover to the go step: waits, clears the world for the race, has
// the family prepare its course, places the car, runs the guide or the countdown, then enters the
// running state and calls the family's Go. CancelNow stops it through eventCo.
Sequence MenuController::StartSequenceFrame() {
    ChallengeRun& run = Run(*this);
    co_await WaitReal{1.0f};
    // Paused meanwhile: the course waits for the pause panel to close (it would set the clock
    // going behind it).
    co_await WaitUntil{[this] { return !paused; }};
    ChallengeFamily* family = run.Current();
    if (!family) co_return;
    Show(topBarParent, false);
    // Started here but acting a frame later, so it also clears any speed the body picks up just
    // after PlaceCar below has set it down.
    StartSequence(ZeroCarNextFrame());
    Show(trafficHolder, false);
    engine().time().timeScale = 1;
    EnableCarSounds(true);
    ShowStarters(*this, false);
    TheManager::RefillNOSTank();
    SetPauseSub(*this, run.driveModeRun ? PauseSub::driveMode : PauseSub::challenge);
    SlideOfferAway(*this, 0.5f);
    const std::optional<ChallengeFamily::FirstRunGuide> guide = family->Guide();
    // The guide shows only while its key is missing from the preferences. The key is written
    // further down, once the guide has been put up, so later starts go straight to the countdown.
    run.showGuide = guide && !engine().prefs().hasKey(guide->key);
    ChallengeContext ctx = MakeContext(*this, run);
    std::optional<Pose> start = family->Prepare(ctx);
    if (!start) {
        // No course for this level: nothing can be raced, so the bet goes back.
        Log::Error("challenge: no course for " + run.eventProperties.eventType + " " +
                   run.eventProperties.eventNo + " at level " + std::to_string(run.courseLevel) +
                   "; the run is cancelled and the bet returned");
        if (run.betTaken > 0) TheManager::AddCash(run.betTaken);
        // Zeroed together with the refund, so the same bet cannot be paid back a second time.
        run.betTaken = 0;
        CancelNow();
        co_return;
    }
    PlaceCar(*this, start->position, start->yaw);
    if (Text* t = run.hud.starterWaitLabel.get()) t->text.clear();  // until the countdown's "3"
    Show(run.hud.starterWaitParent, true);
    ResetCarInputs();
    // The car is held on the start line; control returns with "GO!" and the go step.
    SetCarControl(*this, false);
    if (!run.showGuide) {
        run.countdownCo = StartSequence(CountDownChallenge(0));
        Show(gamePlayParent, true);
    } else {
        // The guide has the screen to itself; the driving HUD comes back with the countdown.
        Show(gamePlayParent, false);
        if (BossCtrl* boss = run.hud.boss.get()) {
            boss->OpenAnim();
            boss->SetText(guide->text);
            boss->MoveCamToCheckPoint();
        }
        const float delay = guide->countdownDelay;
        // The delay is cut to whole seconds. With a delay of 6 the "3" comes at 6.5 s, the same
        // figure the timer below uses to bring the driving HUD back.
        run.countdownCo = StartSequence(CountDownChallenge(int(delay)));
        Ref<MenuController> self = *this;
        Invoke(
            [self] {
                if (MenuController* m = self.get()) Show(m->gamePlayParent, true);
            },
            delay + 0.5f);
        engine().prefs().setInt(guide->key, 1);
    }
    // Without a guide this meets the countdown: half a second of lead-in plus three steps of one
    // second puts "GO!" at 3.5 s too.
    co_await WaitScaled{3.5f};
    // A run cancelled during the wait is refused here, so Go is not called for it.
    if (!run.machine.Enter(S::running, "the go step")) co_return;
    SetCarControl(*this, true);
    ResetCarInputs();
    // Looked up again, with a fresh context, because the run may have changed during the wait.
    family = run.Current();
    if (!family) co_return;
    ChallengeContext go = MakeContext(*this, run);
    family->Go(go);
}

Sequence MenuController::ZeroCarNextFrame() {
    co_await NextFrame{};
    if (VehicleController* vc = playerVehicle.get())
        if (Rigidbody* rb = vc->rigidbody.get()) {
            rb->SetVelocity({0, 0, 0});
            rb->SetAngularVelocity({0, 0, 0});
        }
}

// Shows the panel, holds the car for half a second, then gives "3", "2" and "1" a second each.
// Control returns at "GO!", and the panel stays one more second. The waits follow the time scale,
// so slowing the clock slows the countdown.
Sequence MenuController::CountDownChallenge(int delay) {
    ChallengeRun& run = Run(*this);
    if (delay > 0) co_await WaitScaled{float(delay)};
    Show(run.hud.starterWaitParent, true);
    SetCarControl(*this, false);
    co_await WaitScaled{0.5f};
    static const char* const kClips[3] = {"Audios/Three", "Audios/Two", "Audios/One"};
    static const char* const kLabels[3] = {"3", "2", "1"};
    for (int i = 0; i < 3; ++i) {
        CountdownStep(kLabels[i], kClips[i]);
        co_await WaitScaled{1.0f};
    }
    SetCarControl(*this, true);
    CountdownStep("GO!", "Audios/Go");
    co_await WaitScaled{1.0f};
    Show(run.hud.starterWaitParent, false);
}

void MenuController::CountdownStep(const char* label, const char* clip) {
    ChallengeRun& run = Run(*this);
    if (Text* t = run.hud.starterWaitLabel.get()) t->text = label;
    PlayCue(engine(), clip);
    TweenEngine& tw = TweenEngine::Of(engine());
    if (GameObject* panel = run.hud.starterWaitParent.get()) {
        // The same panel and label serve all four steps, so their fade and scale are replayed from
        // the start each time. An object without a prepared tween just changes its text.
        for (TweenProperty prop : {TweenProperty::Alpha, TweenProperty::Scale})
            if (PreparedTween* pt = FindPreparedTween(*panel, prop)) pt->PlayFromStart();
        if (Text* t = run.hud.starterWaitLabel.get())
            for (TweenProperty prop : {TweenProperty::Alpha, TweenProperty::Scale})
                if (PreparedTween* pt = FindPreparedTween(t->gameObject(), prop))
                    pt->PlayFromStart();
    }
    (void)tw;
}

// ---- cancel, leave, retry, continue ----

void MenuController::CancelEvent() {
    ChallengeRun& run = Run(*this);
    // Checked before the interstitial so that free roam never triggers one; CancelNow checks again
    // afterwards, as the run may have ended meanwhile.
    if (!run.machine.InChallenge()) return;
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_settings, [self] {
        if (MenuController* m = self.get()) m->CancelNow();
    });
}

// Ends the run and restores free roam at once. The bet is not returned here: StartSequenceFrame
// pays it back itself before calling this when there is no course.
void MenuController::CancelNow() {
    ChallengeRun& run = Run(*this);
    if (!run.machine.Enter(S::freeRoam, "a cancel")) return;
    if (VehicleController* vc = playerVehicle.get()) vc->SetEnabled(true);
    run.eventMenu = run.zeroLose = false;
    TheManager::dontApplyDownforce = false;
    engine().time().timeScale = 1;
    Show(cityDetails, true);
    Show(trafficHolder, true);
    if (GamePlayManager* g = gpm.get()) Show(g->cashParent, true);
    // Stopped before control is given back below, or a countdown still in its delay would bring
    // the panel up again and take control away.
    run.countdownCo.Stop();
    Show(run.hud.starterWaitParent, false);
    Show(gamePlayParent, true);
    ShowStarters(*this, true);
    SetCarControl(*this, true);
    // Stopped before Cleanup, so that a start still waiting cannot prepare a course or call Go
    // after the family has cleared up.
    run.eventCo.Stop();
    if (ChallengeFamily* family = run.Current()) {
        ChallengeContext ctx = MakeContext(*this, run);
        family->Cleanup(ctx, CleanupReason::cancel);
    }
    SetPauseSub(*this, PauseSub::freeRoam);
    ResetCarInputs();
    Show(run.garaCheckPoint, true);
    // Cleared only after Cleanup, whose context is built from the run while it still counts as a
    // drive-mode run.
    run.driveModeRun = false;
    run.isCancelEvent = true;
    StartSequence(ClearCancelGuard());
}

// Keeps isCancelEvent raised for a quarter of a real second after a cancel, whatever the time
// scale.
Sequence MenuController::ClearCancelGuard() {
    co_await WaitReal{0.25f};
    Run(*this).isCancelEvent = false;
}

}  // namespace sl
