#include "challenges/speed_camera.h"

#include <cmath>

#include "ads/ads_manager.h"
#include "car/car_paint.h"
#include "challenges/challenge_family.h"
#include "challenges/challenge_run.h"
#include "challenges/event_icons.h"
#include "challenges/family_hud.h"
#include "challenges/family_rules.h"
#include "freeroam/menu_controller.h"
#include "platform/audio/cue.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/preference_store.h"
#include "platform/tween/prepared_tween.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;

void Replay(const Ref<GameObject>& o, TweenProperty p) {
    if (GameObject* g = o.get())
        if (PreparedTween* t = FindPreparedTween(*g, p)) t->PlayFromStart();
}
}  // namespace

void SpeedCamera::Passed(GameObject& trigger) {
    MenuController* m = mc.get();
    if (!m || photoShown) return;
    // A camera counts only in free roam: not while an offer is open or a challenge runs.
    if (m->challenge && !m->challenge->machine.Is(ChallengeState::freeRoam)) return;
    SpeedCameraKeeper* keeper = trigger.GetComponent<SpeedCameraKeeper>();
    EventProperties* p = trigger.GetComponent<EventProperties>();
    if (!keeper || !p) return;
    Ref<SpeedCamera> self = *this;
    Ref<GameObject> holder = trigger;
    ShowInterstialOrRun(P::gameplay_event_archievement, [self, holder] {
        if (SpeedCamera* s = self.get()) s->Check(holder);
    });
}

void SpeedCamera::Check(Ref<GameObject> trigger) {
    GameObject* holder = trigger.get();
    MenuController* m = mc.get();
    VehicleController* vc = TheManager::vehicleController.get();
    if (!holder || !m || !vc || photoShown) return;
    SpeedCameraKeeper* keeper = holder->GetComponent<SpeedCameraKeeper>();
    EventProperties* p = holder->GetComponent<EventProperties>();
    if (!keeper || !p) return;
    requiredSpeed = keeper->requiredSpeed;
    currentReward = p->cashReward;
    currentSpeed = std::fabs(vc->speed);
    if (Transform* parent = holder->transform().Parent()) {
        speedCameraYaw = parent->EulerAngles().y;
        photoMast_ = parent->Position();
    }
    const float mile = TheManager::mileMultiplier > 0 ? TheManager::mileMultiplier : 1;
    const SpeedCameraReading r = ReadSpeedCamera(currentSpeed, requiredSpeed, mile);
    switch (r.result) {
        case SpeedCheck::captured:
            if (Text* t = speedCapturedSpeedLabel.get()) t->text = r.capturedLabel;
            Capture(*holder);
            break;
        case SpeedCheck::tooSlow:
            // One pass is one reading: the car's colliders each enter the camera's volume, and
            // the camera counts again only once the car has driven clear of it.
            if (m->challenge)
                if (Transform* root = holder->transform().Parent())
                    m->challenge->mustLeave = root->gameObject();
            ShowTooSlow(r.requiredLabel, r.capturedLabel);
            break;
        case SpeedCheck::none:
            break;
    }
}

void SpeedCamera::Capture(GameObject& holder) {
    MenuController& m = *mc.get();
    ChallengeRun* run = m.challenge.get();
    const EventProperties& p = *holder.GetComponent<EventProperties>();
    if (run) {
        // The camera's record is the one the win is saved under, and only for this pass.
        run->eventProperties = EventRecord::From(p);
        run->machine.Enter(ChallengeState::speedCamera, "speed camera capture");
    }
    photoShown = true;
    ++captures;
    m.UseTPSCamera();
    if (VehicleCamera* cam = TheManager::vehicleCamera.get()) cam->cameraShakeOn = false;
    engine().time().timeScale = 0;
    PreferenceStore& prefs = engine().prefs();
    // The prize and the level, saved at once.
    TheManager::AddCash(p.winCash);
    const std::string levelKey = p.eventType + "Level" + p.eventNo;
    const int32_t newLevel = prefs.getInt(levelKey) + 1;
    prefs.setInt(levelKey, newLevel);
    TheManager::AddLevelPoints(SpeedCameraLevelPoints(p.winCash, p.cupReward));
    const std::string total = TheManager::PlayerKey("TotalWin");
    prefs.setInt(total, prefs.hasKey(total) ? prefs.getInt(total) + 1 : 1);
    // The next level's camera replaces this one. It stands around the car, so it counts the
    // car only once the car has driven clear: one pass never wins two levels.
    GameObject* starterRoot =
        holder.transform().Parent() ? &holder.transform().Parent()->gameObject() : &holder;
    GameObject* parent = starterRoot->transform().Parent()
                             ? &starterRoot->transform().Parent()->gameObject()
                             : nullptr;
    if (auto tmpl =
            engine().resources().load<Template>(StarterPath(newLevel, p.eventType, p.eventNo))) {
        GameObject& next = engine().Instantiate(*tmpl, parent);
        if (run) run->mustLeave = next;
    }
    // Like every win, a capture brings its cups; the league follows them.
    if (p.cupReward > 0) {
        const std::string cupKey = prefs.getString("CurrentPlayerName") + "Cup";
        prefs.setInt(cupKey, prefs.getInt(cupKey) + p.cupReward);
    }
    PlayCue(engine(), "Sounds/Payout");
    m.CheckForNextLeague();
    Show(speedCapturedParent, true);
    Replay(speedCapturedParent, TweenProperty::Alpha);
    if (Text* t = speedCamCapturedCashLabel.get()) t->text = std::to_string(p.winCash);
    Show(flash, true);
    Replay(flash, TweenProperty::Alpha);
    EnableCarSounds(false);
    Show(m.gamePlayParent, false);
    StartSequence(PhotoCamera());
    m.ResetCarInputs();
    Log::Info("speed camera " + p.eventNo + ": captured at " + FormatNumber(currentSpeed, "f1") +
              " km/h, level " + std::to_string(newLevel));
    // Nothing of the old camera is read after this: the record of the win is the run's copy.
    engine().Destroy(*starterRoot);
}

// The photo: taken from the camera's side of the road, facing the car as it comes. The chase
// camera stands still while time does (from the frame after the capture, whose own late update
// still ran on the clock), and takes up its place behind the car again when time runs.
Sequence SpeedCamera::PhotoCamera() {
    co_await NextFrame{};
    if (!photoShown) co_return;
    if (VehicleCamera* cam = TheManager::vehicleCamera.get())
        if (GameObject* car = TheManager::carObject.get()) {
            const Vec3 carPos = car->transform().Position();
            const float yaw = glm::radians(speedCameraYaw);
            Vec3 towards{std::sin(yaw), 0, std::cos(yaw)};  // the way the camera reads traffic
            const Vec3 fwd = car->transform().Forward();
            if (glm::dot(fwd, towards) < 0) towards = -towards;
            // Off to the car's side of the camera's mast, so the mast is not in the picture.
            Vec3 side{towards.z, 0, -towards.x};
            if (glm::dot(carPos - photoMast_, side) < 0) side = -side;
            Transform& rig = cam->gameObject().transform();
            rig.SetPosition(carPos + towards * 6.0f + side * 5.0f + Vec3(0, 1.4f, 0));
            rig.LookAt(carPos + Vec3(0, 0.8f, 0));
            if (GameObject* pivot = cam->pivot.get())
                pivot->transform().SetLocalPosition({0, -0.5f, 0.7f});
        }
}

void SpeedCamera::ShowTooSlow(const std::string& required, const std::string& captured) {
    ++tooSlow;
    PlayCue(engine(), "Sounds/StartBeep");
    if (Text* t = tooSlowRequiredSpeedLabel.get()) t->text = required;
    if (Text* t = tooSlowCapturedSpeedLabel.get()) t->text = captured;
    Show(flash, true);
    Replay(flash, TweenProperty::Alpha);
    GameObject* panel = tooSlowParent.get();
    if (!panel) return;
    panel->SetActive(true);
    AlphaGroup* group = panel->GetComponent<AlphaGroup>();
    GameObject* pivot = tooSlowCapturedPivot.get();
    AlphaGroup* pivotGroup = pivot ? pivot->GetComponent<AlphaGroup>() : nullptr;
    if (pivotGroup) pivotGroup->alpha = 0;
    if (pivot) pivot->transform().SetLocalScale({2, 2, 1});
    if (!group) return;
    group->alpha = 0;
    // The panel fades in, then the captured speed drops into place, and a second later the
    // panel fades out again.
    Ref<SpeedCamera> self = *this;
    TweenEngine::Of(engine()).Alpha(*group, 1, 0.2f).OnComplete([self] {
        SpeedCamera* s = self.get();
        if (!s) return;
        TweenEngine& t = TweenEngine::Of(s->engine());
        if (GameObject* pv = s->tooSlowCapturedPivot.get()) {
            if (AlphaGroup* g = pv->GetComponent<AlphaGroup>()) t.Alpha(*g, 1, 0.2f);
            t.Scale(*pv, Vec3(1, 1, 1), 0.2f);
        }
        if (GameObject* panelObj = s->tooSlowParent.get())
            if (AlphaGroup* g = panelObj->GetComponent<AlphaGroup>())
                t.Alpha(*g, 0, 0.2f).SetDelay(1).OnComplete([self] {
                    if (SpeedCamera* x = self.get()) x->DisableTooSlow();
                });
    });
}

void SpeedCamera::DisableCapturedSpeed() {
    if (!photoShown) return;
    Ref<SpeedCamera> self = *this;
    ShowInterstialOrRun(P::gameplay_settings, [self] {
        SpeedCamera* s = self.get();
        if (!s || !s->photoShown) return;
        s->photoShown = false;
        s->engine().time().timeScale = 1;
        Show(s->speedCapturedParent, false);
        s->DisableFlash();
        MenuController* m = s->mc.get();
        if (!m) return;
        if (m->challenge && m->challenge->machine.Is(ChallengeState::speedCamera))
            m->challenge->machine.Enter(ChallengeState::freeRoam, "speed camera continue");
        if (GamePlayParentCtrl* g = m->gamePlayParentCtrl.get())
            g->Open(0.5f);
        else
            Show(m->gamePlayParent, true);
        Show(m->gamePlayParent, true);
        EnableCarSounds(true);
        if (VehicleCamera* cam = TheManager::vehicleCamera.get()) {
            if (GameObject* pivot = cam->pivot.get())
                pivot->transform().SetLocalPosition({0, 0, 0});
            cam->TPSMinimumFOV = MenuController::defMinFOV;
            cam->TPSMaximumFOV = MenuController::defMaxFOV;
        }
        if (m->currentCameraMode == "Hood") m->UseHoodCamera();
    });
}

void SpeedCamera::DisableTooSlow() {
    Show(tooSlowParent, false);
}

void SpeedCamera::DisableFlash() {
    Show(flash, false);
}

void SpeedCamera::Update() {
    // The photo is a frozen frame: a pause and resume over it must not set the world going.
    if (photoShown && engine().time().timeScale != 0)
        if (MenuController* m = mc.get(); m && !m->paused) engine().time().timeScale = 0;
    // The photo screen waits for Enter as well as its button; one frame of the key is enough.
    const bool enter = engine().controls().Held("submit");
    const MenuController* m = mc.get();
    if (photoShown && enter && !enterHeld_ && m && !m->paused) DisableCapturedSpeed();
    enterHeld_ = enter;
}

void SpeedCamera::DescribeActions(ActionList& a) const {
    a.Add("DisableCapturedSpeed", &SpeedCamera::DisableCapturedSpeed);
    a.Add("DisableTooSlow", &SpeedCamera::DisableTooSlow);
    a.Add("DisableFlash", &SpeedCamera::DisableFlash);
}

void SpeedCamera::VisitFields(FieldVisitor& v) const {
    v("requiredSpeed", requiredSpeed);
    v("currentSpeed", currentSpeed);
    v("currentReward", currentReward);
    v("photoShown", photoShown);
    v("captures", captures);
    v("tooSlow", tooSlow);
}

// ---- the family ----

namespace {

class SpeedCameraFamily : public ChallengeFamily {
  public:
    std::vector<std::string> ExtraLevelKeys() const override { return {"requiredSpeed"}; }

    void CheckStarter(const JsonReader& level, const StarterSpec& starterSpec) const override {
        // Slower than the camera's threshold, no pass could ever be captured.
        (void)level.RequireRange<float>("requiredSpeed", kSpeedCameraMinimumKmh, 400);
        if (starterSpec.winCash <= 0)
            level.Member("winCash").Fail("a speed camera pays a prize above 0");
    }

    void DecorateStarter(Engine& e, GameObject& starter,
                         const StarterSpec& starterSpec) const override {
        Transform* t = starter.transform().Find("Event");
        if (!t) return;
        GameObject& holder = t->gameObject();
        // The camera reads every lane of the road it stands on.
        if (BoxCollider* box = holder.GetComponent<BoxCollider>()) {
            box->SetSize({24, 6, 4});
            box->SetCenter({0, 3, 0});
        }
        SpeedCameraKeeper& keeper = holder.AddComponent<SpeedCameraKeeper>();
        keeper.requiredSpeed = starterSpec.extra.value("requiredSpeed", 0.0f);
        holder.AddComponent<EventIconKeeper>();
        // The camera's icon over the road: a yellow box with a lens, turned to the viewer.
        static const auto bodyLook = [] {
            auto m = std::make_shared<Material>("Unlit", "SpeedCameraIcon");
            m->SetColor(Color(1, 0.85f, 0.1f, 1));
            return m;
        }();
        static const auto lensLook = [] {
            auto m = std::make_shared<Material>("Unlit", "SpeedCameraLens");
            m->SetColor(Color(0.1f, 0.1f, 0.12f, 1));
            return m;
        }();
        GameObject& icon = e.CreateObject("Icon", &starter);
        icon.transform().SetLocalPosition({0, 7, 0});
        icon.AddComponent<EventIconRotator>();
        GameObject& body = e.CreateObject("Body", &icon);
        body.AddComponent<MeshFilter>(Mesh::Box({2.4f, 1.6f, 0.3f}));
        body.AddComponent<MeshRenderer>(bodyLook);
        GameObject& lens = e.CreateObject("Lens", &icon);
        lens.transform().SetLocalPosition({0, 0, -0.2f});
        lens.transform().SetLocalEulerAngles({90, 0, 0});
        lens.AddComponent<MeshFilter>(Mesh::Cylinder(0.5f, 0.2f, 20));
        lens.AddComponent<MeshRenderer>(lensLook);
    }

    std::string OfferTitle() const override { return "SPEED CAMERA"; }
    std::string DashboardTitle() const override { return "SPEED CAMERA"; }
    bool UsesStartSequence() const override { return false; }

    // The camera answers the car's passing itself: no offer, no bet.
    bool StarterTaken(ChallengeContext& ctx, GameObject& trigger) override {
        (void)ctx;
        if (SpeedCamera* s = camera_.get()) s->Passed(trigger);
        return true;
    }

    void Install(ChallengeContext& ctx) override {
        FamilyHud& hud = FamilyHud::Ensure(ctx.engine, ctx.hud, ctx.mc);
        SpeedCamera& s = hud.host->AddComponent<SpeedCamera>();
        hud.BindSpeedCamera(s);
        s.mc = ctx.mc;
        camera_ = s;
        // The starters' icons turn to the player's camera.
        if (Camera* cam = TheManager::mainGamePlayCam.get())
            EventIconRotator::ct = cam->gameObject();
    }

    std::optional<Pose> Prepare(ChallengeContext& ctx) override {
        (void)ctx;
        return std::nullopt;  // never started through the lifecycle
    }
    void Cleanup(ChallengeContext& ctx, CleanupReason why) override { (void)ctx, (void)why; }

  private:
    Ref<SpeedCamera> camera_;
};

const FamilyRegistration kRegistration{"SpeedCamera",
                                       [] { return std::make_unique<SpeedCameraFamily>(); }};

}  // namespace

}  // namespace sl
