// The parkour: an obstacle course of ramps, platforms and gaps above the port, checkpoint by
// checkpoint, with no clock. A fall is undone by returning to the last checkpoint; a diamond
// skips a checkpoint.
#include "ads/ads_manager.h"
#include "challenges/checkpoint_keeper.h"
#include "challenges/checkpoint_route.h"
#include "challenges/lifecycle_internal.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/json/json.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;
using S = ChallengeState;

// Colour of the live checkpoint; the finish colour below replaces it once the last checkpoint is
// the live one.
const Color kMarker{0.3f, 0, 1, 0.2f};
const Color kFinishMarker{1, 0, 0, 0.1f};

// Holds the parkour's course, checkpoint route and HUD. Prepare loads the course and gives the
// start pose, CheckpointReached moves the route on, and Return puts the car back on
// lastCheckpointPosition. Cleanup removes the course, except on a retry. The controller's methods
// at the end of the file reach it through Family().
class ParkourFamily : public ChallengeFamily {
  public:
    // ---- content ----
    std::string CoursePath(int32_t level, const std::string& no) const override {
        // Level 2 of challenge "3" gives "Events/2/Parkours/3_Parkour". Prepare also uses this
        // path to tell whether the loaded course is the right one.
        return "Events/" + std::to_string(level) + "/Parkours/" + no + "_Parkour";
    }
    // Checks the content for what play relies on: checkpoints to finish by, pieces to drive on and
    // a fall zone beneath them.
    void CheckStarter(const JsonReader& level, const StarterSpec& s) const override {
        if (!level.Has("course")) level.Fail("a parkour needs a course");
        JsonReader course = level.Child("course");
        if (s.course.checkpoints.empty()) course.Fail("a parkour needs at least one checkpoint");
        if (s.course.pieces.empty()) course.Fail("a parkour needs pieces to drive on");
        if (s.course.fallZones.empty())
            course.Fail("a parkour needs a fall zone below it (\"fallZones\")");
    }

    // ---- scene ----
    void Install(ChallengeContext& ctx) override {
        GameObject& d = LoadUiLayout(ctx.engine, "parkour_hud", &ctx.hud);
        dashboard = d;
        BindWidget(d, "Checkpoints/Total", parkourTotal);
        BindWidget(d, "Checkpoints/Completed", parkourCompleted);
        BindWidget(d, "ReturnButton", returnParkourButton);
        BindWidget(d, "NextCheckpointButton", nextCheckpointParkourButton);
        BindWidget(d, "NextCheckpointButton/Price", nextCheckpointDiamondLabel);
        BindWidget(d, "ReturnAdvisor", returnParkourAdvisorParent);
        BindWidget(d, "TutorialReturn", tutorialReturn);
        BindWidget(d, "Message", messageParent);
        BindWidget(d, "Message/Label", extraTimeLabel);
        d.SetActive(false);
        RegisterCheckpointTemplates(ctx.engine);
    }

    // ---- offer and start ----
    std::string OfferTitle() const override { return "PARKOUR"; }
    std::string OfferPicture() const override { return "eventParkua"; }
    std::string DashboardTitle() const override { return "PARKOUR CHALLENGE"; }
    std::optional<FirstRunGuide> Guide() const override {
        return FirstRunGuide{"FirstParkua", BossStart::firstParkua, 8};
    }
    std::optional<DriveMode> DriveModeOf() const override { return DriveMode::parkour; }
    // Integer division makes each course level last six runs: indexes 0 to 5 give level 0, 6 to 11
    // give level 1.
    int32_t DriveModeCourseLevel(int32_t index) const override { return index / 6; }

    void OnStart(ChallengeContext& ctx) override { Show(ctx.run.hud.eventLoadingParent, false); }

    // Sets up the HUD and the course, and returns where the car starts. An empty result means the
    // course could not be used: no template, no keeper, a route that would not begin, or no start
    // point.
    std::optional<Pose> Prepare(ChallengeContext& ctx) override {
        Show(ctx.mc.cityDetails, false);
        Show(dashboard, true);
        if (Text* t = parkourCompleted.get()) t->text = "0";
        Show(restartCarButton, false);
        Show(returnParkourButton, true);
        Show(nextCheckpointParkourButton, false);
        Show(returnParkourAdvisorParent, false);
        Show(messageParent, false);
        // A course still loaded from the same challenge (a retry) is used again.
        const std::string path = CoursePath(ctx.courseLevel, ctx.event.eventNo);
        // A retry of the same level keeps its course. After a win the next level has another path,
        // so the old course goes and the new one is loaded below.
        if (parkourParent && loadedPath != path) DestroyCourse(ctx.engine);
        if (!parkourParent) {
            auto tmpl = ctx.engine.resources().load<Template>(path);
            if (!tmpl) return std::nullopt;
            parkourParent = ctx.engine.Instantiate(*tmpl);
            loadedPath = path;
        }
        parkourParent->SetActive(true);
        CheckPointKeeper* keeper = parkourParent->GetComponent<CheckPointKeeper>();
        // The route begins afresh on a reused course too, so every try starts from the first
        // checkpoint.
        if (!keeper ||
            !route.Begin(ctx.engine, *keeper, "Events/CheckpointColliderParkour", kMarker))
            return std::nullopt;
        route.ShowArrow(ctx.engine, true);
        // With a single checkpoint the first one is already the finish, and CheckpointReached
        // would colour it too late.
        if (route.count() == 1) route.SetColor(kFinishMarker);
        if (Text* t = parkourTotal.get()) t->text = std::to_string(route.count());
        GameObject* start = keeper->startPoint.get();
        if (!start) return std::nullopt;
        // Until a checkpoint is reached, a return leads to the start point.
        lastCheckpointPosition = *start;
        TheManager::dontApplyDownforce = true;  // jumps carry
        if (ctx.run.showGuide) OpenReturn(ctx, 5);
        return Pose{start->transform().Position(), start->transform().EulerAngles().y};
    }

    // The skip button appears only once the run is going, since Skip refuses to act before that.
    void Go(ChallengeContext& ctx) override {
        Show(nextCheckpointParkourButton, true);
        if (Text* t = nextCheckpointDiamondLabel.get())
            t->text = std::to_string(ctx.mc.eventBoostDiamond());
    }

    // Handles a checkpoint driven through or skipped. A collider must be the live one, while a
    // null trigger, as Skip passes, is taken as the live checkpoint.
    void CheckpointReached(ChallengeContext& ctx, GameObject* trigger) override {
        if (trigger && !route.IsLiveTrigger(trigger)) return;
        if (!ctx.run.machine.Is(S::running)) return;
        const int n = route.current();
        // Stored before the route moves on, so a later return leads to the checkpoint just
        // reached.
        lastCheckpointPosition = route.Checkpoint(n);
        route.Pop();
        // True when the next checkpoint is the last. With 5 checkpoints, reaching index 3 gives 3
        // + 2 = 5, and index 4 gets the finish colour.
        if (route.count() == n + 2) route.SetColor(kFinishMarker);
        Show(returnParkourAdvisorParent, false);
        // The finish returns here, since there is no next checkpoint to move to. FinishedEvent
        // changes the state, which is how Skip can tell that the run was won.
        if (route.IsLast(n)) {
            route.Hide();
            ctx.mc.FinishedEvent();
            return;
        }
        route.MoveTo(n + 1);
        if (Text* t = parkourCompleted.get()) t->text = std::to_string(n + 1);
    }

    // Maps names to actions and returns false for a name it does not know. "Return" and "Boost" go
    // through the controller, so a return passes the ad step just as one asked for directly does.
    bool CallByName(ChallengeContext& ctx, std::string_view name) override {
        if (name == "FalledFromParkour") {
            Falled(ctx);
            return true;
        }
        if (name == "ActivateReturnParkourAdvisor") {
            Show(returnParkourAdvisorParent, true);
            return true;
        }
        if (name == "DisableReturnParkourAdvisor") {
            Show(returnParkourAdvisorParent, false);
            return true;
        }
        if (name == "Return") {
            ctx.mc.ReturnParkour();
            return true;
        }
        if (name == "Boost") {
            ctx.mc.NextParkourCheckpoint();
            return true;
        }
        return false;
    }

    // Hides the parkour's controls and restores downforce, but leaves the course standing; Cleanup
    // or the next Prepare removes it.
    void OnWin(ChallengeContext& ctx) override {
        route.Hide();
        Show(returnParkourButton, false);
        Show(restartCarButton, true);
        Show(dashboard, false);
        Show(nextCheckpointParkourButton, false);
        TheManager::dontApplyDownforce = false;
        (void)ctx;
    }

    // A retry keeps everything, and Prepare then decides whether the course still fits. Any other
    // reason destroys course and route and puts the buttons and downforce back.
    void Cleanup(ChallengeContext& ctx, CleanupReason why) override {
        if (why == CleanupReason::retry) return;  // the course stays for the next try
        DestroyCourse(ctx.engine);
        route.Destroy(ctx.engine);
        Show(dashboard, false);
        Show(returnParkourButton, false);
        Show(restartCarButton, true);
        Show(returnParkourAdvisorParent, false);
        Show(tutorialReturn, false);
        Show(nextCheckpointParkourButton, false);
        TheManager::dontApplyDownforce = false;
        if (why == CleanupReason::cancel) ctx.mc.ExitNoGravityZone();
    }

    void VisitFields(FieldVisitor& v) const override {
        v("currentCheckpointNumber", route.current());
        v("checkpointCount", route.count());
        v("lastCheckpointPosition", lastCheckpointPosition);
        v("returnAdvisorShown",
          returnParkourAdvisorParent && returnParkourAdvisorParent->activeSelf());
    }

    GameObject* LiveCheckpoint() const override { return route.trigger(); }

    // ---- returns, skips, falls ----
    void Return(ChallengeContext& ctx) {
        GameObject* last = lastCheckpointPosition.get();
        VehicleController* vc = ctx.mc.playerVehicle.get();
        if (!last || !vc) return;
        ctx.mc.resetingCar = true;
        Transform& t = vc->gameObject().transform();
        const Vec3 to = last->transform().Position() + Vec3(0, 3, 0);
        t.SetPosition(to);
        t.SetRotation(last->transform().Rotation());
        // Without this the car would carry the speed and spin of its fall into the new place.
        if (Rigidbody* rb = vc->rigidbody.get()) {
            rb->SetVelocity({0, 0, 0});
            rb->SetAngularVelocity({0, 0, 0});
        }
        if (VehicleCamera* cam = TheManager::vehicleCamera.get())
            cam->gameObject().transform().SetRotation(last->transform().Rotation());
        ctx.mc.Teleported(to);
        Show(returnParkourAdvisorParent, false);
    }

    // Spends one diamond to pass the live checkpoint. The run and the balance are checked first,
    // so a press outside a running parkour or with no diamonds costs nothing.
    void Skip(ChallengeContext& ctx) {
        if (ctx.run.Current() != this || !ctx.run.machine.Is(S::running)) return;
        if (TheManager::diamond <= 0) return;
        TheManager::AddDiamond(-1);
        // The live checkpoint counts as reached and the car is put on it. Skipping the finish
        // wins the run; the car then stays where the win put it (beside the starter), not on
        // a course that is about to go.
        CheckpointReached(ctx, nullptr);
        if (ctx.run.machine.Is(S::running)) Return(ctx);
        if (Text* t = extraTimeLabel.get()) t->text = "MOVED TO THE NEXT CHECKPOINT!";
        TheManager::SaveMoney();
    }

    // A fall does not move the car: it makes the return button pulse and shows the advice, and the
    // player chooses when to go back.
    void Falled(ChallengeContext& ctx) {
        if (ctx.run.Current() != this || !ctx.run.machine.InChallenge()) return;
        if (GameObject* b = returnParkourButton.get()) {
            TweenEngine& tw = TweenEngine::Of(ctx.engine);
            // An earlier pulse is cancelled first, so repeated falls do not leave several tweens
            // scaling the same button.
            tw.Cancel(*b);
            b->transform().SetLocalScale({1.4f, 1.4f, 1.4f});
            tw.Scale(*b, {1, 1, 1}, 0.4f).SetEase(Ease::OutBack).SetLoops(3);
        }
        Show(returnParkourAdvisorParent, true);
    }

    // Shows the hint after the given seconds and hides it three seconds later: 5 means shown at 5
    // and hidden at 8. The callbacks hold a reference they check, as the hint may be gone by then.
    void OpenReturn(ChallengeContext& ctx, int seconds) {
        Ref<GameObject> hint = tutorialReturn;
        ctx.mc.Invoke(
            [hint] {
                if (GameObject* h = hint.get()) h->SetActive(true);
            },
            float(seconds));
        ctx.mc.Invoke(
            [hint] {
                if (GameObject* h = hint.get()) h->SetActive(false);
            },
            float(seconds) + 3);
    }

    void DestroyCourse(Engine& e) {
        if (GameObject* c = parkourParent.get()) e.Destroy(*c);
        // The reference and the path are cleared together, so Prepare loads a new course instead
        // of matching the path of a destroyed one.
        parkourParent = {};
        loadedPath.clear();
    }

    Ref<GameObject> dashboard, returnParkourButton, restartCarButton, nextCheckpointParkourButton,
        returnParkourAdvisorParent, tutorialReturn, messageParent;
    Ref<Text> parkourTotal, parkourCompleted, nextCheckpointDiamondLabel, extraTimeLabel;
    CheckpointRoute route;
    Ref<GameObject> parkourParent, lastCheckpointPosition;
    std::string loadedPath;
};

// The name given here must stay the same as the one Family() looks up.
const FamilyRegistration kRegistration{"Parkour", [] { return std::make_unique<ParkourFamily>(); }};

// Null when there is no challenge state or the registered family is of another type; the callers
// test for it and then do nothing.
ParkourFamily* Family(MenuController& mc) {
    return mc.challenge ? dynamic_cast<ParkourFamily*>(mc.challenge->Family("Parkour")) : nullptr;
}

}  // namespace

void MenuController::ReturnParkour() {
    ParkourFamily* f = Family(*this);
    if (!f || challenge->Current() != f || !challenge->machine.InChallenge()) return;
    Ref<MenuController> self = *this;
    // The return waits for the ad step, so the controller and the family are looked up again in
    // the callback.
    ShowInterstialOrRun(P::gameplay_repair_car, [self] {
        MenuController* m = self.get();
        if (!m) return;
        if (ParkourFamily* pf = Family(*m)) {
            ChallengeContext ctx = MakeContext(*m, *m->challenge);
            pf->Return(ctx);
        }
    });
}

// Shows no ad, since the skip is paid for with a diamond; Skip makes all the checks.
void MenuController::NextParkourCheckpoint() {
    if (ParkourFamily* f = Family(*this)) {
        ChallengeContext ctx = MakeContext(*this, *challenge);
        f->Skip(ctx);
    }
}

void MenuController::FalledFromParkour() {
    if (ParkourFamily* f = Family(*this)) {
        ChallengeContext ctx = MakeContext(*this, *challenge);
        f->Falled(ctx);
    }
}

void MenuController::ActivateReturnParkourAdvisor() {
    if (ParkourFamily* f = Family(*this)) Show(f->returnParkourAdvisorParent, true);
}

void MenuController::DisableReturnParkourAdvisor() {
    if (ParkourFamily* f = Family(*this)) Show(f->returnParkourAdvisorParent, false);
}

void MenuController::OpenReturn(int seconds) {
    if (ParkourFamily* f = Family(*this)) {
        ChallengeContext ctx = MakeContext(*this, *challenge);
        f->OpenReturn(ctx, seconds);
    }
}

}  // namespace sl
