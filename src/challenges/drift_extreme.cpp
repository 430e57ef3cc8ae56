/*
 * Runs the drift challenge, in which banked drift points must reach a required total. The
 * DriftExtreme component holds the state of the run and its HUD parts, and the family class drives
 * it through the lifecycle hooks. Install comes first and creates the component, Prepare resets it
 * and loads the course, and Go starts the clock or the wrong-way watch. A timed run is won as soon
 * as a banked drift brings the total high enough, while a checkpoint run is judged only at its
 * finish. Win, loss and cleanup all pass through EndRun, which takes back the shared drift flags.
 */
#include "challenges/drift_extreme.h"

#include <algorithm>

#include "challenges/challenge_family.h"
#include "challenges/challenge_run.h"
#include "challenges/family_hud.h"
#include "challenges/timer_object.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "state/the_manager.h"

namespace sl {

// ---- the component ----

void DriftExtreme::SetDriftExtremeDashboard() {
    MenuController* m = mc.get();
    if (!m) return;
    // Works from the banked total, and Install hooks this method to driftBanked, so the bar moves
    // when a drift is banked rather than while it is still going on.
    const DriftDashboard d = DriftDashboardFor(m->currentDriftPoints, requiredPointsToComplete);
    if (Image* s = driftExtremeSlider.get()) s->SetFillAmount(d.fill);
    SetText(driftPercentLabel, d.percent);
    SetText(driftExtremeCurrentPointsLabel, d.points);
    // The win test of a timed run. Checkpoint runs are left out because CheckpointReached judges
    // them, and running keeps points banked after the end from winning.
    if (!checkpointMode && running && !eventFinished &&
        m->currentDriftPoints >= static_cast<float>(requiredPointsToComplete)) {
        // Set before FinishedEvent, so that another banking during that call cannot win the run a
        // second time.
        eventFinished = true;
        StopTimer();
        m->FinishedEvent();
    }
}

// Refused when no run is on, when a boost is still active or when the player has no diamonds, so
// pressing twice does not pay twice. The price also sets the length: a price of 3 lasts three
// times kBoostSeconds.
void DriftExtreme::DoubleDrift() {
    MenuController* m = mc.get();
    if (!m || !running || boostLeft > 0 || TheManager::diamond <= 0) return;
    TheManager::AddDiamond(-m->eventBoostDiamond());
    if (Image* s = doubleDriftSlider.get()) s->SetFillAmount(1);
    m->driftMultiplier = 2;
    Show(doubleDriftButton, false);
    Show(doubleDriftParent, true);
    // Must be set before the sequence starts, because BoostSequence reads its waiting time from
    // here.
    boostLeft = static_cast<float>(m->eventBoostDiamond()) * kBoostSeconds;
    doubleDriftCo = StartSequence(BoostSequence());
}

Sequence DriftExtreme::BoostSequence() {
    co_await WaitScaled{boostLeft};
    // Zero is what lets DoubleDrift be used again. Until this line the value stays at the full
    // length; it is not counted down.
    boostLeft = 0;
    if (MenuController* m = mc.get()) m->driftMultiplier = 1;
    Show(doubleDriftParent, false);
    // The button comes back only while the run goes on, so a boost that runs out later does not
    // bring it up on the results.
    if (running) Show(doubleDriftButton, true);
}

// Stopping the sequence keeps its closing lines from running, so the same resets are made here.
// The button is left alone, and EndRun hides it.
void DriftExtreme::EndBoost() {
    doubleDriftCo.Stop();
    boostLeft = 0;
    if (MenuController* m = mc.get()) m->driftMultiplier = 1;
    Show(doubleDriftParent, false);
}

// Sets the controller's flag and the sign on screen together, so the two cannot disagree.
void DriftExtreme::SetWrongWay(bool on) {
    if (MenuController* m = mc.get()) m->wrongWay = on;
    Show(wrongWayParent, on);
}

// Does the per-frame work of a run: the wrong-way watch and the boost bar. Neither moves once
// running is false.
void DriftExtreme::Tick(float dt) {
    MenuController* m = mc.get();
    if (!running || !m) return;
    // True only in a checkpoint run after Go, so the car is not judged during the countdown. The
    // index test guards the array access below.
    if (activateWrongWay && currentCheckpointNumber < int32_t(checkpoints.size()))
        if (GameObject* car = TheManager::carObject.get()) {
            const Vec3 cp = checkpoints[size_t(currentCheckpointNumber)];
            // The watch reports changes, not states, so the drift is banked once per wrong turn
            // and not again on each frame spent driving the wrong way.
            switch (wrongWay.Update(cp, car->transform().Position())) {
                case WrongWayWatch::Change::turnedWrong:
                    // The drift so far is banked; what follows scores nothing.
                    m->FinishedScore();
                    SetWrongWay(true);
                    break;
                case WrongWayWatch::Change::turnedRight:
                    SetWrongWay(false);
                    break;
                case WrongWayWatch::Change::none:
                    break;
            }
        }
    // Serves as a flag here. The bar drains by its own steps: with kBoostSeconds at 10 and a frame
    // of 0.02 seconds it would lose 0.002, and it stops at 0.
    if (boostLeft > 0)
        if (Image* s = doubleDriftSlider.get())
            s->SetFillAmount(std::max(0.0f, s->fillAmount() - dt / kBoostSeconds));
}

// Sets failed whatever the reason for stopping, a win or a fresh start included, so the flag does
// not mean that the run was lost. The object is only switched off, and Go uses it again.
void DriftExtreme::StopTimer() {
    if (TimerObject* t = timerClass.get()) {
        t->failed = true;
        t->gameObject().SetActive(false);
    }
}

void DriftExtreme::DescribeActions(ActionList& a) const {
    a.Add("DoubleDrift", &DriftExtreme::DoubleDrift);
}

void DriftExtreme::VisitFields(FieldVisitor& v) const {
    v("running", running);
    v("checkpointMode", checkpointMode);
    v("activateWrongWay", activateWrongWay);
    v("wrongWay", wrongWay.wrongWay);
    v("closestDistance", wrongWay.closestDistance);
    v("timeLeft", timerClass ? timerClass->time : 0.0f);
    // The timer object stays after a run, so its active state tells whether it is in use, not
    // whether it exists.
    v("timerRunning", timerClass && timerClass->gameObject().activeSelf());
    v("requiredPointsToComplete", requiredPointsToComplete);
    v("currentCheckpointNumber", currentCheckpointNumber);
    v("eventFinished", eventFinished);
    v("boostLeft", boostLeft);
    if (MenuController* m = mc.get()) {
        v("currentDriftPoints", m->currentDriftPoints);
        v("driftMultiplier", m->driftMultiplier);
    }
}

// ---- the family ----

namespace {

// Keeps no run state of its own, only a reference to the component on the HUD. The hooks that need
// the component test that reference and do nothing without it.
class DriftExtremeFamily : public ChallengeFamily {
  public:
    std::vector<std::string> ExtraCourseKeys() const override { return {}; }

    // The two modes need different things: a route needs a first point and a finish, a timed run
    // needs a time. A requirement of 0 points passes, and such a timed run is won at the first
    // banking, since 0 >= 0.
    void CheckStarter(const JsonReader& level, const StarterSpec& starterSpec) const override {
        if (starterSpec.driftCheckpointMode) {
            if (starterSpec.course.checkpoints.size() < 2)
                level.Member("course").Fail("a drift route needs at least two checkpoints");
        } else if (!(starterSpec.time > 0)) {
            // Written as "not above 0" so that a NaN is refused along with 0 and negative times.
            level.Member("time").Fail("a timed drift needs a time above 0 seconds");
        }
        if (starterSpec.requiredPointsToComplete < 0)
            level.Member("requiredPointsToComplete").Fail("must not be negative");
    }

    // Used on both sides: RegisterChallengeTemplates registers the course under this path and
    // Prepare loads it from there. Level 2 and event "3" give
    // "Events/2/DriftExtremes/3_DriftExtreme".
    std::string CoursePath(int32_t level, const std::string& eventNo) const override {
        return "Events/" + std::to_string(level) + "/DriftExtremes/" + eventNo + "_DriftExtreme";
    }

    std::string OfferTitle() const override { return "DRIFT-X"; }
    std::string OfferPicture() const override { return "eventDriff"; }
    std::string DashboardTitle() const override { return "DRIFT-X"; }
    std::optional<FirstRunGuide> Guide() const override {
        return FirstRunGuide{"FirstDrift", BossStart::firstDrift, 5};
    }
    std::optional<DriveMode> DriveModeOf() const override { return DriveMode::drift; }

    void Install(ChallengeContext& ctx) override {
        FamilyHud& hud = FamilyHud::Ensure(ctx.engine, ctx.hud, ctx.mc);
        DriftExtreme& d = hud.host->AddComponent<DriftExtreme>();
        hud.BindDrift(d);
        d.mc = ctx.mc;
        drift_ = d;
        // The callback holds a reference and looks it up on each call, so a banking after the
        // component is gone does nothing instead of using a dead pointer.
        Ref<DriftExtreme> ref = d;
        ctx.mc.driftBanked = [ref] {
            if (DriftExtreme* x = ref.get()) x->SetDriftExtremeDashboard();
        };
    }

    void OnStart(ChallengeContext& ctx) override {
        if (DriftExtreme* d = drift_.get()) {
            // A retry or a new start while an earlier run's timer still counts.
            d->StopTimer();
            // Until Prepare sets it again, a late banking cannot win, the boost cannot be bought
            // and Tick does nothing.
            d->running = false;
        }
        (void)ctx;
    }

    // Resets the component, swaps the course and fills the HUD, then returns the pose the car
    // starts from. Returns nothing when the component, the spec or the course template is missing.
    // The clock does not start here; that waits for Go.
    std::optional<Pose> Prepare(ChallengeContext& ctx) override {
        DriftExtreme* d = drift_.get();
        const StarterSpec* starterSpec = ctx.event.starterSpec.get();
        if (!d || !starterSpec) return std::nullopt;
        MenuController& mc = ctx.mc;
        mc.driftEventMode = true;
        mc.currentDriftPoints = 0;
        d->running = true;
        d->eventFinished = false;
        d->checkpointMode = ctx.event.driftCheckpointMode;
        d->requiredPointsToComplete = ctx.event.requiredPointsToComplete;
        d->activateWrongWay = false;
        // The same timer object serves all timed runs, so one left counting must stop before the
        // new run is set up.
        d->StopTimer();
        d->wrongWay.Reset();
        d->SetWrongWay(false);
        SetText(d->driftExtremeCurrentPointsLabel, "0");
        SetText(d->driftExtremeRequiredPointsLabel,
                "/ " + FormatNumber(d->requiredPointsToComplete, "n0"));
        if (Image* s = d->driftExtremeSlider.get()) s->SetFillAmount(0);
        SetText(d->driftPercentLabel, "00.0%");
        Show(d->driftExtremeDashboardParent, true);

        // The course of the level that runs (drive-mode runs choose their own).
        if (GameObject* old = d->driftExtremeParent.get()) ctx.engine.Destroy(*old);
        // Cleared at once, so that a failed load below does not leave a reference to the course
        // just destroyed.
        d->driftExtremeParent = {};
        // Built from the level that runs, which may differ from the level of the starter. The
        // checkpoints and the start pose are looked up by that same level further down, so they
        // fit the course that was loaded.
        const std::string path = CoursePath(ctx.courseLevel, ctx.event.eventNo);
        // The starter's own course is the fallback when there is no content or it has no entry for
        // that level.
        const CourseSpec* course = &starterSpec->course;
        if (auto tmpl = ctx.engine.resources().load<Template>(path)) {
            d->driftExtremeParent = ctx.engine.Instantiate(*tmpl);
        } else {
            Log::Error("drift extreme: no course \"" + path + "\"");
            return std::nullopt;
        }
        if (ctx.run.content)
            if (auto s =
                    ctx.run.content->Find(ctx.event.eventType, ctx.event.eventNo, ctx.courseLevel))
                course = &s->course;
        // A copy, so Tick and CheckpointReached do not depend on the spec staying alive.
        d->checkpoints = course->checkpoints;
        d->currentCheckpointNumber = 0;

        if (d->checkpointMode) {
            Show(d->driftExtremeTimeParent, false);
            Show(d->driftExtremeCheckpointParent, true);
            GameObject& trigger = Checkpoint(ctx.engine, *d);
            trigger.SetActive(true);
            // front() needs a list that is not empty; CheckStarter asks for at least two points of
            // a starter in this mode.
            trigger.transform().SetPosition(d->checkpoints.front());
            SetText(d->driftTotalCheckpointsLabel, std::to_string(d->checkpoints.size()));
            SetText(d->driftCurrentCheckpointLabel, "0");
        } else {
            Show(d->driftExtremeTimeParent, true);
            Show(d->driftExtremeCheckpointParent, false);
            // The trigger is kept between runs, so one left from an earlier route has to be hidden
            // for a timed run.
            if (GameObject* t = d->checkpointCollider.get()) t->SetActive(false);
            // Shows the full time during the countdown; the timer takes over the label in Go.
            SetText(d->driftExtremeTimerLabel, TimerText(ctx.event.time));
        }
        return course->start;
    }

    // Starts what must not run during the countdown: the clock in a timed run, the wrong-way watch
    // in a checkpoint run. Does nothing unless Prepare has marked the run as running.
    void Go(ChallengeContext& ctx) override {
        DriftExtreme* d = drift_.get();
        if (!d || !d->running) return;
        if (d->checkpointMode) {
            d->activateWrongWay = true;
        } else {
            // Made once and kept; later runs only start it again with Begin.
            if (!d->timerClass) {
                GameObject& obj = ctx.engine.CreateObject("DriftTimerObject");
                d->timerClass = obj.AddComponent<TimerObject>();
            }
            d->timerClass->mc = ctx.mc;
            d->timerClass->label = d->driftExtremeTimerLabel;
            d->timerClass->Begin(ctx.event.time);
            d->activateWrongWay = false;
        }
        // These flags are shared with the rest of the game, so a run that sets them must end
        // through EndRun, which clears them.
        TheManager::driftExtremeMode = true;
        TheManager::driftMode = true;  // the drift grip for the whole run
        ctx.mc.driftMultiplier = 1;
        SetText(d->doubleDriftDiamondLabel, std::to_string(ctx.mc.eventBoostDiamond()));
        Show(d->doubleDriftButton, true);
    }

    void Update(ChallengeContext& ctx) override {
        if (DriftExtreme* d = drift_.get()) d->Tick(ctx.engine.time().deltaTime);
    }

    void CheckpointReached(ChallengeContext& ctx, GameObject* reached) override {
        DriftExtreme* d = drift_.get();
        if (!d || !d->running || !d->checkpointMode) return;
        GameObject* trigger = d->checkpointCollider.get();
        // A null object counts as the live trigger, so a caller that has no object can still
        // report the checkpoint. An object other than the trigger is ignored.
        if (!trigger || (reached && reached != trigger)) return;
        // The watch compares distances to one checkpoint, and those mean nothing for the next one,
        // so it starts afresh before the trigger moves.
        d->wrongWay.Reset();
        d->SetWrongWay(false);
        const int32_t last = int32_t(d->checkpoints.size()) - 1;
        // With three checkpoints last is 2. The first hit moves the number from 0 to 1 and the
        // second from 1 to 2, and the third finds 2 >= 2 and ends the run.
        if (d->currentCheckpointNumber >= last) {
            // The drift under way at the finish counts before the points are judged.
            ctx.mc.FinishedScore();
            d->activateWrongWay = false;
            trigger->SetActive(false);
            // This is the only win test of a checkpoint run, since SetDriftExtremeDashboard skips
            // its own in this mode. Exactly the required points are enough, and one fewer fails.
            if (ctx.mc.currentDriftPoints >= static_cast<float>(d->requiredPointsToComplete)) {
                d->eventFinished = true;
                ctx.mc.FinishedEvent();
            } else {
                ctx.mc.FailedEvent();
            }
            return;
        }
        ++d->currentCheckpointNumber;
        trigger->transform().SetPosition(d->checkpoints[size_t(d->currentCheckpointNumber)]);
        SetText(d->driftCurrentCheckpointLabel, std::to_string(d->currentCheckpointNumber));
    }

    // Returns whether the name belongs to this family, not whether a boost began; DoubleDrift may
    // still refuse.
    bool CallByName(ChallengeContext& ctx, std::string_view name) override {
        (void)ctx;
        if (name != "Boost" && name != "DoubleDrift") return false;
        if (DriftExtreme* d = drift_.get()) d->DoubleDrift();
        return true;
    }

    void OnWin(ChallengeContext& ctx) override { EndRun(ctx, true); }
    void OnLost(ChallengeContext& ctx) override { EndRun(ctx, false); }

    void Cleanup(ChallengeContext& ctx, CleanupReason why) override {
        (void)why;
        // Run again even after a win or a loss has already done it, so that a run abandoned
        // halfway is closed in the same way.
        EndRun(ctx, true);
        DriftExtreme* d = drift_.get();
        if (!d) return;
        if (GameObject* c = d->driftExtremeParent.get()) ctx.engine.Destroy(*c);
        d->driftExtremeParent = {};
        // Only hidden, so that the next checkpoint run can reuse it, whereas the course is
        // destroyed because Prepare loads a new one.
        if (GameObject* t = d->checkpointCollider.get()) t->SetActive(false);
        Show(d->driftExtremeDashboardParent, false);
        ctx.mc.currentDriftPoints = 0;
    }

  private:
    // The end of scoring, whether won, lost or abandoned: the drift flags back to free roam,
    // the sign and the boost gone. A boost the player paid for ends with the run it was for.
    void EndRun(ChallengeContext& ctx, bool hideDashboard) {
        (void)hideDashboard;
        // The shared flags are cleared before the component is looked up, so they go back even
        // when it is gone.
        TheManager::driftExtremeMode = false;
        TheManager::driftMode = false;
        ctx.mc.driftEventMode = false;
        DriftExtreme* d = drift_.get();
        if (!d) return;
        // Turned off first, so that nothing done below can count as part of a live run.
        d->running = false;
        d->StopTimer();
        d->activateWrongWay = false;
        d->SetWrongWay(false);
        d->EndBoost();
        Show(d->doubleDriftButton, false);
    }

    // Made at the first checkpoint run and returned as it is afterwards. The caller activates and
    // places it.
    GameObject& Checkpoint(Engine& e, DriftExtreme& d) {
        if (GameObject* t = d.checkpointCollider.get()) return *t;
        GameObject& t = e.CreateObject("DriftCheckpoint");
        t.SetTag("checkpoint");
        BoxCollider& box = t.AddComponent<BoxCollider>();
        box.SetSize({16, 8, 16});
        box.SetIsTrigger(true);
        // A ring of light posts the player can aim for.
        auto look = std::make_shared<Material>("Transparent", "DriftCheckpoint");
        look->SetColor(Color(0, 1, 0.1f, 0.35f));
        look->renderQueue = 3000;
        GameObject& column = e.CreateObject("Marker", &t);
        column.transform().SetLocalPosition({0, 4, 0});
        column.AddComponent<MeshFilter>(Mesh::Cylinder(7, 8, 32));
        column.AddComponent<MeshRenderer>(look);
        d.checkpointCollider = t;
        return t;
    }

    // Set by Install. The component itself belongs to the HUD's host object, so it can disappear
    // while the family remains.
    Ref<DriftExtreme> drift_;
};

// Registers the family while static objects are initialised, before main starts. The name has to
// equal the type written in the starters, since BuildStarter and RegisterChallengeTemplates look
// the family up by it.
const FamilyRegistration kRegistration{"DriftExtreme",
                                       [] { return std::make_unique<DriftExtremeFamily>(); }};

}  // namespace

}  // namespace sl
