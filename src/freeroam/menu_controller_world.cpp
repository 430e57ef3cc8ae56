// MenuController: what the world's triggers ask for: pickups and their claim, respawns and
// resets, gravity and reverb zones, the area switches, boosters, crashes, damage and repair, and
// operations called by name.
#include <algorithm>
#include <cmath>

#include "ads/ads_manager.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "freeroam/car_collision.h"
#include "freeroam/challenge_link.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/graphics_quality.h"
#include "freeroam/menu_controller.h"
#include "freeroam/smoke_fx_ctrl.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/cue.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;
// m: the headlights reach further over the open airport and hills
constexpr float kOpenAreaHeadlightRange = 150;

// World events end up here as changes to the scene, the car or the player's money. Pickups open a
// claim when its controller exists and otherwise pay at once, while video rewards and repairs act
// in callbacks that first check the controller is still there. FollowAreas compares the regions
// around the car with those of its last call and runs the matching switches; each switch then
// works out view distance, headlight range and connecting roads from what is active. Respawns and
// resets report the new position through Teleported after moving the car.
bool Active(const Ref<GameObject>& o) {
    return o && o->activeSelf();
}
void SetFar(Engine& e, float far) {
    if (Camera* c = TheManager::mainGamePlayCam.get()) SetViewDistance(e, *c, far);
}
void SetHeadlightRange(float range) {
    if (GameObject* h = TheManager::headLight.get())
        if (Light* l = h->GetComponent<Light>()) l->range = range;
}
}  // namespace

// ---- pickups ----

void MenuController::GeneralCash(int32_t cash) {
    // The claim's kind and amount are filled in before the button opens, so it never opens on the
    // previous pickup's data. Nothing is paid on this path yet.
    if (GamePlayParentCtrl* p = gamePlayParentCtrl.get()) {
        p->claim = Claim::cash;
        p->cash = cash;
        p->OpenClaimButton();
    } else {
        AddCash(cash, 1);
    }
}

// The label and the payment use the same product: 500 with a multiplier of 3 shows and pays 1500.
// The money is saved straight away, without waiting for the label to close.
void MenuController::AddCash(int32_t cash, int32_t multiplier) {
    if (Text* t = generalCashLabel.get()) t->text = "+" + FormatNumber(cash * multiplier, "n0");
    if (GameObject* g = generalCashParent.get()) {
        g->SetActive(true);
        StartSequence(CloseLater(*g, 1));
    }
    TheManager::AddCash(cash * multiplier);
    TheManager::SaveMoney();
    PlayMoneyCue("Sounds/Pickup");
}

void MenuController::PlayMoneyCue(const char* clip) {
    PlayCue(engine(), clip, engine().prefs().getFloat(TheManager::PlayerKey("SoundFxVolume")));
}

void MenuController::DiamondCollect(const std::string& diamondID) {
    if (GamePlayParentCtrl* p = gamePlayParentCtrl.get()) {
        // The ID travels with the claim because AddDiamond needs it to mark the right diamond as
        // collected.
        p->claim = Claim::diamod;
        p->diamondID = diamondID;
        p->OpenClaimButton();
    } else {
        AddDiamond(diamondID, 1);
    }
}

void MenuController::AddDiamond(const std::string& diamondID, int32_t multiplier) {
    // The mark is made when the diamond is paid, not when it is touched, so an unclaimed one stays
    // unmarked. It is 1 whatever the multiplier.
    engine().prefs().setInt(TheManager::PlayerKey("DiamondCollected" + diamondID), 1);
    if (Text* t = diamondBonussText.get()) t->text = "+" + std::to_string(multiplier);
    if (GameObject* g = diamondCollectParent.get()) {
        g->SetActive(true);
        StartSequence(CloseLater(*g, 1));
    }
    TheManager::AddDiamond(multiplier);
    TheManager::SaveMoney();
    PlayMoneyCue("Sounds/Pickup");
}

// ---- respawn and reset ----

void MenuController::Teleported(const Vec3& to) {
    // Neither the distance count nor a running drift may count the jump.
    drive.Teleported(to);
    prevDriftPoint = to;
}

void MenuController::RestartZone(GameObject& point) {
    // Position and rotation are passed by value, so the sequence does not depend on the trigger
    // object still existing after its wait.
    StartSequence(RespawnAt(point.transform().Position(), point.transform().Rotation()));
}

Sequence MenuController::RespawnAt(Vec3 position, Quat rotation) {
    VehicleController* vc = playerVehicle.get();
    Rigidbody* rb = vc ? vc->rigidbody.get() : nullptr;
    Show(faderpanel, true);
    if (vc) vc->KillEngine();
    if (rb) {
        // Under the cover the car keeps a sixth of its speed, 60 becoming 10, and without gravity
        // it does not fall further during the wait.
        rb->SetVelocity(rb->velocity() / 6.0f);
        rb->SetUseGravity(false);
    }
    co_await WaitScaled{1.0f};
    // Uncovered before the checks below, so the screen does not stay dark if the vehicle has gone.
    Show(faderpanel, false);
    // Fetched again because the vehicle or its body may have been destroyed during the wait, which
    // would leave the earlier pointers dangling.
    vc = playerVehicle.get();
    rb = vc ? vc->rigidbody.get() : nullptr;
    if (!vc || !rb) co_return;
    rb->SetUseGravity(true);
    UseTPSCamera();
    vc->StartEngine();
    // Three units above the point, so that the car drops onto the ground instead of starting
    // inside it.
    const Vec3 to = position + Vec3(0, 3, 0);
    vc->gameObject().transform().SetPosition(to);
    vc->gameObject().transform().SetRotation(rotation);
    // Clears the remaining sixth of the speed, which would otherwise carry the car away from the
    // point.
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
    Teleported(to);
}

void MenuController::ResetCar() {
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_repair_car, [self] {
        MenuController* m = self.get();
        CarCollision* cc = TheManager::carCollision.get();
        VehicleController* vc = m ? m->playerVehicle.get() : nullptr;
        // Tested inside the callback, since the car may have moved on after the request. A car in
        // mid-air that has touched nothing is not reset.
        if (!m || !cc || !vc || !(cc->touched || cc->grounded)) return;
        // TrackStunts scores no jump while this is set, so the lift below is not taken for one.
        m->resetingCar = true;
        Transform& t = vc->gameObject().transform();
        // Only the heading is kept: angles of (20, 135, 170) become (0, 135, 0), which puts the
        // car back on its wheels.
        t.SetEulerAngles({0, t.EulerAngles().y, 0});
        const Vec3 to = t.Position() + Vec3(0, 3, 0);
        t.SetPosition(to);
        // Only the spin is stopped; unlike a respawn, the car keeps its linear velocity.
        if (Rigidbody* rb = vc->rigidbody.get()) rb->SetAngularVelocity({0, 0, 0});
        cc->touched = false;
        m->Teleported(to);
    });
}

// ---- zones ----

void MenuController::EnterNoGravityZone() {
    // Gravity is switched off for the player's body alone, so other objects in the zone still
    // fall.
    if (VehicleController* vc = playerVehicle.get())
        if (Rigidbody* rb = vc->rigidbody.get()) rb->SetUseGravity(false);
}

// A respawn may already have turned gravity back on, in which case there is nothing to do.
void MenuController::ExitNoGravityZone() {
    if (VehicleController* vc = playerVehicle.get())
        if (Rigidbody* rb = vc->rigidbody.get())
            if (!rb->useGravity()) rb->SetUseGravity(true);
}

void MenuController::AudioReverbZoneEnter() {
    Show(audioReverbZone, true);
}
void MenuController::AudioReverbZoneExit() {
    Show(audioReverbZone, false);
}

// ---- areas: a missing area (the hills before they were first needed) is inactive ----

bool MenuController::AreaShown(WorldArea a) const {
    switch (a) {
        case WorldArea::city:
            return Active(city);
        case WorldArea::port:
            return Active(port);
        case WorldArea::airport:
            return Active(airport);
        case WorldArea::offroad:
            return Active(offroad);
    }
    // Reached only by a value outside the four areas, which counts as hidden.
    return false;
}

void MenuController::RefreshConnections() {
    // The order has to match connectionSeenFrom: entry i there lists the areas from which road i
    // can be seen.
    const Ref<GameObject>* roads[4] = {&portCity, &cityAirport, &cityOffroad, &airportOffroad};
    for (size_t i = 0; i < 4; ++i) {
        bool seen = false;
        // One visible area is enough to keep a road shown, so a road between two areas disappears
        // only when both its listed ends are hidden.
        for (WorldArea a : connectionSeenFrom[i]) seen = seen || AreaShown(a);
        if (Active(*roads[i]) != seen) Show(*roads[i], seen);
    }
}

void MenuController::ApplyAreaViewDistance() {
    float far = defaultCameraFar, range = defaultRange;
    // The city overrides the others and keeps the default distance. Without it the airport is
    // tested last and so wins over the off-road area: a default of 1000 becomes 2200 off-road, and
    // 3000 at the airport even if both are active.
    if (!Active(city)) {
        if (Active(offroad)) {
            far = defaultCameraFar * 2.2f;
            range = kOpenAreaHeadlightRange;
        }
        if (Active(airport)) {
            far = defaultCameraFar * 3;
            range = kOpenAreaHeadlightRange;
        }
    }
    if (defaultCameraFar <= 0) return;  // before the scene's start measured them
    SetFar(engine(), far);
    SetHeadlightRange(range);
}

void MenuController::ShowAreasAt(const Vec3& position) {
    if (!haveAreaRegions) return;
    const std::array<bool, 4> shown = areaRegions.ShownAt(position.x, position.z);
    // Recorded so that the next FollowAreas call acts only on changes from this placement.
    carInArea = shown;
    // Shown first, so that no switch ever sees the car with no area around it.
    if (shown[size_t(WorldArea::city)]) EnableCity();
    if (shown[size_t(WorldArea::port)]) EnablePort();
    if (shown[size_t(WorldArea::airport)]) EnableAirport();
    if (shown[size_t(WorldArea::offroad)]) EnableOffroad();
    // The disabling methods return at once for an area that is already inactive, so calling them
    // for each hidden area costs little.
    if (!shown[size_t(WorldArea::city)]) DisableCity();
    if (!shown[size_t(WorldArea::port)]) DisablePort();
    if (!shown[size_t(WorldArea::airport)]) DisableAirport();
    if (!shown[size_t(WorldArea::offroad)]) DisableOffroad();
}

void MenuController::FollowAreas() {
    if (!haveAreaRegions) return;
    GameObject* car = TheManager::carObject.get();
    if (!car) return;
    const Vec3 at = car->transform().Position();
    const std::array<bool, 4> now = areaRegions.ShownAt(at.x, at.z);
    // Most calls can end here. Since only changes are acted on, an area switched by something else
    // stays that way until the car crosses that area's border.
    if (now == carInArea) return;
    // The old set has to be copied before it is overwritten, as both lambdas compare against it.
    const std::array<bool, 4> was = carInArea;
    carInArea = now;
    // Come into first, then left: the car is never without an area around it.
    auto enter = [&](WorldArea a, void (MenuController::*op)()) {
        if (now[size_t(a)] && !was[size_t(a)]) (this->*op)();
    };
    auto leave = [&](WorldArea a, void (MenuController::*op)()) {
        if (!now[size_t(a)] && was[size_t(a)]) (this->*op)();
    };
    // Going from city alone to city and port runs only EnablePort; going on to port alone runs
    // only DisableCity.
    enter(WorldArea::city, &MenuController::EnableCity);
    enter(WorldArea::port, &MenuController::EnablePort);
    enter(WorldArea::airport, &MenuController::EnableAirport);
    enter(WorldArea::offroad, &MenuController::EnableOffroad);
    leave(WorldArea::city, &MenuController::DisableCity);
    leave(WorldArea::port, &MenuController::DisablePort);
    leave(WorldArea::airport, &MenuController::DisableAirport);
    leave(WorldArea::offroad, &MenuController::DisableOffroad);
}

void MenuController::EnableCity() {
    Show(city, true);
    Show(trafficHolder, true);
    Show(cityDetails, true);
    // Has to follow the Show calls, because both this and RefreshConnections read which areas are
    // active.
    ApplyAreaViewDistance();
    RefreshConnections();
}

void MenuController::DisableCity() {
    // The early return also leaves the traffic and details as they are when the city is already
    // hidden.
    if (!Active(city)) return;
    Show(city, false);
    Show(trafficHolder, false);
    Show(cityDetails, false);
    ApplyAreaViewDistance();
    RefreshConnections();
}

void MenuController::EnablePort() {
    Show(port, true);
    // The port has no distance of its own: without city, airport or off-road area the defaults
    // apply.
    ApplyAreaViewDistance();
    RefreshConnections();
}

void MenuController::DisablePort() {
    if (!Active(port)) return;
    Show(port, false);
    ApplyAreaViewDistance();
    RefreshConnections();
}

void MenuController::EnableAirport() {
    Show(airport, true);
    ApplyAreaViewDistance();
    RefreshConnections();
}

void MenuController::DisableAirport() {
    if (!Active(airport)) return;
    Show(airport, false);
    // With the city hidden and the off-road area still active, the distance falls from 3 to 2.2
    // times the default.
    ApplyAreaViewDistance();
    RefreshConnections();
}

void MenuController::EnableOffroad() {
    // Loaded on first need and kept afterwards, so later visits only show it again. If the
    // template is missing, the reference stays empty, the area counts as hidden and the next call
    // tries to load it again.
    if (!offroad) {
        if (auto tmpl = engine().resources().load<Template>("Misc/OffroadParent"))
            offroad = engine().Instantiate(*tmpl);
        else
            Log::Error("free roam: the off-road area \"Misc/OffroadParent\" is missing");
    }
    Show(offroad, true);
    ApplyAreaViewDistance();
    RefreshConnections();
}

void MenuController::DisableOffroad() {
    // Also true for an area that was never loaded, so hiding it does not load it.
    if (!Active(offroad)) return;
    Show(offroad, false);
    ApplyAreaViewDistance();
    RefreshConnections();
}

// ---- boosters: the field of view is the base plus one booster offset while inside any ----

void MenuController::BoosterEntered() {
    // Boosters can overlap, so they are counted: after entering two and leaving one, the wider
    // view stays until the second is left.
    ++boosterCount;
    if (VehicleCamera* c = TheManager::vehicleCamera.get()) {
        // Set from the base value instead of added to the current one, so overlapping boosters do
        // not widen the view twice.
        c->TPSMinimumFOV = defMinFOV + kBoosterFovDegrees;
        c->TPSMaximumFOV = defMaxFOV + kBoosterFovDegrees;
    }
}

void MenuController::BoosterLeft() {
    // Stops at 0 so that an exit without a matching entry cannot make the count negative and upset
    // later pairs.
    boosterCount = std::max(0, boosterCount - 1);
    if (boosterCount > 0) return;
    if (VehicleCamera* c = TheManager::vehicleCamera.get()) {
        c->TPSMinimumFOV = defMinFOV;
        c->TPSMaximumFOV = defMaxFOV;
    }
}

// ---- crashes, damage and repair ----

void MenuController::CrashedCar(float) {
    auto clips = engine().resources().loadAll<AudioClip>("Audios/CrashHuman");
    (void)clips;  // no voice clips ship with the game yet; the crash sound is the car's own
}

void MenuController::TntHit(bool big) {
    if (GamePlayManager* g = gpm.get()) g->AddDmage(big ? 60.0f : 30.0f);
}

void MenuController::OpenRePairCar() {
    StockCarProperties* scp = TheManager::scp.get();
    // Offered only once the hit points are below zero; exactly 0 does not open it.
    if (scp && scp->hp < 0) Show(rePairCarParent, true);
}

void MenuController::RepairCarByCash() {
    // Cash equal to the price is enough. The payment is saved before the repair is made, and the
    // notice below is reached only when the cash falls short.
    if (TheManager::cash >= kRepairPrice) {
        TheManager::AddCash(-kRepairPrice);
        TheManager::SaveMoney();
        RepairMesh();
        return;
    }
    if (GameObject* n = notEnoughtCashObj.get()) {
        n->SetActive(true);
        StartSequence(CloseLater(*n, 1));
    }
}

void MenuController::RepairCar() {
    Ref<MenuController> self = *this;
    // The repair is tied to the callback, so asking for the video does not repair anything by
    // itself.
    ShowRewardVideoIfAvailable([self] {
        if (MenuController* m = self.get()) m->RepairMesh();
    });
}

void MenuController::RepairMesh() {
    RepairCarBody();
    // Both copies of the hit points: the car's record and this scene's.
    if (GamePlayManager* g = gpm.get()) {
        if (StockCarProperties* scp = TheManager::scp.get()) {
            // The car's record is set and saved first and then copied, so the scene's figure
            // matches what was stored. Without a record only the scene's copy is filled.
            scp->hp = 100;
            scp->SaveHpCar();
            g->hp = scp->hp;
        } else {
            g->hp = 100;
        }
    }
    if (GamePlayManager* g = gpm.get())
        if (SmokeFXCtrl* fx = g->smokeFX.get()) fx->CloseParticle();
    Show(rePairCarParent, false);
    PreferenceStore& p = engine().prefs();
    // The first repair writes 1 outright, so the count does not depend on what getInt returns for
    // an absent key. This key is used without PlayerKey, unlike the other preferences here.
    p.setInt("count_repair_car",
             p.hasKey("count_repair_car") ? p.getInt("count_repair_car") + 1 : 1);
}

void MenuController::ShowRewarded(int32_t value) {
    tempValueReward = value;
    // The two tests are opposites, so exactly one icon is asked to show; a value equal to
    // kRewardedCash selects the diamond.
    Show(askRewardedCashIcon, value > kRewardedCash);
    Show(askRewardedDiamondIcon, value <= kRewardedCash);
    Show(askRewardedParent, true);
}

void MenuController::CloseRewarded() {
    Show(askRewardedParent, false);
}

void MenuController::HandleShowResultMoney() {
    Ref<MenuController> self = *this;
    auto pay = [self] {
        MenuController* m = self.get();
        // If the controller has gone by the time the callback runs, nothing is paid.
        if (!m) return;
        // Paid into memory and the store together, so the reward survives a quit.
        TheManager::AddCash(kRewardedCash);
        TheManager::SaveMoney();
        m->CloseRewarded();
    };
    // When requestRewarded is set it takes the place of the usual video call and becomes
    // responsible for running the payment.
    if (requestRewarded)
        requestRewarded(pay);
    else
        ShowRewardVideoIfAvailable(pay);
}

void MenuController::HandleShowResultDiamond() {
    Ref<MenuController> self = *this;
    auto pay = [self] {
        MenuController* m = self.get();
        if (!m) return;
        // Only the diamond reward sets this flag, and only when it is really paid.
        m->rewardedGameplayWatched = true;
        TheManager::AddDiamond(1);
        TheManager::SaveMoney();
        m->CloseRewarded();
    };
    if (requestRewarded)
        requestRewarded(pay);
    else
        ShowRewardVideoIfAvailable(pay);
}

void MenuController::CloseNotEnoughtCash() {
    Show(notEnoughtCashObj, false);
}

void MenuController::CallByName(const std::string& name) {
    if (name.empty()) return;
    // The challenges are asked first, so a name they handle is not held to the list of trigger
    // actions below.
    if (challenges && challenges->CallByName(name)) return;
    // Only the operations a zone may run: a name off the table (a payout, a repair, anything
    // else) is never run, whatever the world data says.
    const bool allowed =
        std::find(triggerActions.begin(), triggerActions.end(), name) != triggerActions.end();
    // CallAction is not reached for a name off the list. A listed name that it does not carry out
    // is logged in the same way.
    if (!allowed || !CallAction(name))
        Log::Info("free roam: a trigger asked for \"" + name +
                  "\", which is not an operation a trigger may call; ignored");
}

}  // namespace sl
