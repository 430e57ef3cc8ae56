/*
 * Applies stored looks and settings to the live car held by TheManager: paint, lights, stance,
 * sounds, repair and drift grip, plus replaying prepared tweens. GetMaterials fills the shared
 * material pointers that SetPartColors and SetBrakeMaterial write to, so it has to run first; a
 * material that is absent is skipped. The brake material is chosen by the stored car id but the
 * paint keys by TheManager's current id, so the two must agree when a car is changed. Most
 * functions quietly do nothing when no live car is set.
 */
#include "car/car_paint.h"

#include <algorithm>
#include <string>

#include "car/car_deformation.h"
#include "car/car_keepers.h"
#include "car/stock_car_properties.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/store/preference_store.h"
#include "platform/tween/prepared_tween.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {

using M = TheManager;

// Only ever lowers `ok`, so one flag can be passed through many loads and ends false if a single
// one failed, while the remaining materials are still loaded.
std::shared_ptr<Material> LoadMaterial(const std::string& path, bool& ok) {
    auto m = Engine::Current().resources().load<Material>(path);
    if (!m) {
        Log::Error("car content: the material \"" + path + "\" is missing");
        ok = false;
    }
    return m;
}

WheelCollider* ColliderOf(const Ref<VehicleWheel>& w) {
    return w ? w->gameObject().GetComponent<WheelCollider>() : nullptr;
}

// Replays one tween at most: the first kind in the given order that the object has. It is enabled
// before it is played, so a tween that was switched off runs too.
void Tweener(GameObject& obj, std::initializer_list<TweenProperty> kinds, const char* what) {
    for (TweenProperty k : kinds)
        if (PreparedTween* t = FindPreparedTween(obj, k)) {
            t->SetEnabled(true);
            t->PlayFromStart();
            return;
        }
    Log::Error(std::string(what) + ": \"" + obj.name() + "\" has no prepared tween to replay");
}

}  // namespace

bool GetMaterials() {
    bool ok = true;
    M::carMainMaterial = LoadMaterial("CarMaterials/carpaint_main", ok);
    M::hoodMat = LoadMaterial("CarMaterials/carpaint_hood", ok);
    M::roofMat = LoadMaterial("CarMaterials/carpaint_roof", ok);
    M::spoilerMat = LoadMaterial("CarMaterials/carpaint_spoiler", ok);
    M::caliperMat = LoadMaterial("CarMaterials/caliper", ok);
    M::windowMat = LoadMaterial("CarMaterials/carpaint_windows", ok);
    M::sideBackWindowMat = LoadMaterial("CarMaterials/carpaint_windows_sideback", ok);
    M::rimMat = LoadMaterial("CarMaterials/rim", ok);
    M::carLedMat = LoadMaterial("CarMaterials/carled", ok);
    const std::string id = Engine::Current().prefs().getString("CurrentCarID");
    M::brakeLightMat = LoadMaterial("BrakeLightMaterials/" + id, ok);
    return ok;
}

void SetPartColors() {
    PreferenceStore& p = Engine::Current().prefs();
    // Every key below is built from this id, so the current car id must be set before the colours
    // are read.
    const std::string& id = M::currentCarID;
    auto key = [&](const char* suffix) { return TheManager::CarKey(id, suffix); };
    auto color = [&](const std::shared_ptr<Material>& m, const char* suffix) {
        if (m) m->SetColor(p.getColor(key(suffix)));
    };
    auto number = [&](const std::shared_ptr<Material>& m, const char* prop, const char* suffix,
                      float k = 1) {
        if (m) m->SetFloat(prop, p.getFloat(key(suffix)) * k);
    };
    // The multiplier scales only the `_Glossiness` of the paint and the caliper. The rim and
    // `_ReflectionGlossiness` take the stored value as it is: a body softness of 0.8 with a
    // multiplier of 0.5 gives 0.4 and 0.8.
    const float k = M::softnessMultiplier;
    color(M::carMainMaterial, "CurrentBodyColor");
    color(M::hoodMat, "CurrentHoodColor");
    color(M::roofMat, "CurrentRoofColor");
    color(M::spoilerMat, "CurrentSpoilerColor");
    color(M::caliperMat, "CurrentCaliperColor");

    const std::string vinylPath = "Vinyls/" + M::currentVinylType + "/" + M::currentVinylID;
    auto vinyl = Engine::Current().resources().load<Texture2D>(vinylPath);
    if (!vinyl)
        Log::Error("car \"" + id + "\": the vinyl texture \"" + vinylPath + "\" is missing");
    // With the vinyl texture missing, the materials keep the texture they had; the overlay colour
    // below is set either way.
    for (const auto& m : {M::carMainMaterial, M::hoodMat, M::roofMat}) {
        if (m && vinyl) m->SetMainTexture(vinyl);
    }
    for (const auto& m : {M::carMainMaterial, M::hoodMat, M::roofMat})
        if (m) m->SetColor("_OverlayColor", p.getColor(key("CurrentVinylColor")));
    // Both window materials follow the one stored window colour.
    color(M::windowMat, "CurrentWindowColor");
    color(M::sideBackWindowMat, "CurrentWindowColor");
    color(M::rimMat, "CurrentRimColor");
    number(M::rimMat, "_Glossiness", "CurrentRimSoftness");
    number(M::rimMat, "_Metallic", "CurrentRimMetallic");

    number(M::carMainMaterial, "_Glossiness", "CurrentBodySoftness", k);
    number(M::hoodMat, "_Glossiness", "CurrentHoodSoftness", k);
    number(M::roofMat, "_Glossiness", "CurrentRoofSoftness", k);
    number(M::spoilerMat, "_Glossiness", "CurrentSpoilerSoftness", k);
    number(M::caliperMat, "_Glossiness", "CurrentCaliperSoftness", k);
    number(M::carMainMaterial, "_ReflectionGlossiness", "CurrentBodySoftness");
    number(M::hoodMat, "_ReflectionGlossiness", "CurrentHoodSoftness");
    number(M::roofMat, "_ReflectionGlossiness", "CurrentRoofSoftness");
    number(M::spoilerMat, "_ReflectionGlossiness", "CurrentSpoilerSoftness");
    number(M::carMainMaterial, "_Metallic", "CurrentBodyMetallic");
    number(M::hoodMat, "_Metallic", "CurrentHoodMetallic");
    number(M::roofMat, "_Metallic", "CurrentRoofMetallic");
    number(M::spoilerMat, "_Metallic", "CurrentSpoilerMetallic");
    number(M::caliperMat, "_Metallic", "CurrentCaliperMetallic");
    // Any value other than 1 leaves the LED material with the colour it already has.
    if (p.getInt(key("CarLedEnabled")) == 1) color(M::carLedMat, "CurrentCarLedColor");
}

// An input of 0.5 gives an intensity of 1, the value RegisterCarParts gives the material at first.
void SetBrakeMaterial(float emmissive) {
    if (M::brakeLightMat) M::brakeLightMat->SetFloat("_Intensity", 2 * emmissive);
}

// Driving direction picks the group that follows `active`, and the opposite group is switched off
// even when `active` is true. Without a vehicle, or with any other direction, the reverse flares
// go off and the brake flares are left as they are.
void SetActiveLensFlares(bool active) {
    const VehicleController* vc = M::vehicleController.get();
    const int direction = vc ? vc->direction : 0;
    if (direction == 1) {
        SetFlaresVisible(M::brakeLensFlares, active);
        SetFlaresVisible(M::reverseLensFlares, false);
    } else if (direction == -1) {
        SetFlaresVisible(M::reverseLensFlares, active);
        SetFlaresVisible(M::brakeLensFlares, false);
    } else {
        SetFlaresVisible(M::reverseLensFlares, false);
    }
}

// The ids are compared by content. An unknown id gets 1, the same factor as "040".
float CurrentRimSize(std::string_view id) {
    static const std::pair<const char*, float> kTable[] = {
        {"010", 1.21f}, {"020", 1.17f}, {"030", 1.09f}, {"040", 1.0f},
        {"050", 0.9f},  {"060", 0.8f},  {"070", 0.75f}};
    for (const auto& [size, factor] : kTable)
        if (id == size) return factor;
    return 1.0f;
}

// Camber tilts the wheels and also moves them outwards, twice as far at the rear. With a stock x
// of 0.75, a camber of 4 puts the front wheels at 0.76 and the rear ones at 0.77, negative on the
// left. The offset starts from the stock position each time, so repeated calls do not add up.
void SetSuspension(float camberValue, float heightValue) {
    VehicleController* vc = M::vehicleController.get();
    if (!vc) return;
    struct Side {
        const Ref<VehicleWheel>& wheel;
        float x;
    };
    const Side sides[4] = {
        {vc->FrontLeftWheelCollider, -(camberValue / 400) - M::stockFrontPositionX},
        {vc->FrontRightWheelCollider, camberValue / 400 + M::stockFrontPositionX},
        {vc->RearLeftWheelCollider, -(camberValue / 200) - M::stockRearPositionX},
        {vc->RearRightWheelCollider, camberValue / 200 + M::stockRearPositionX}};
    for (const Side& s : sides) {
        WheelCollider* w = ColliderOf(s.wheel);
        if (!w) continue;
        // Stored stance values come from the store and the garage; one that is not a number
        // (or a negative travel) leaves the wheel as it was.
        if (std::isfinite(camberValue)) w->SetCamber(camberValue);
        Transform& t = w->transform();
        // Only x changes; y and z are read back from the wheel. Testing the sum also catches a
        // stock position that is not finite.
        if (std::isfinite(s.x)) t.SetLocalPosition({s.x, t.LocalPosition().y, t.LocalPosition().z});
        if (std::isfinite(heightValue) && heightValue >= 0) w->SetSuspensionDistance(heightValue);
    }
}

void EnableCarSounds(bool enabledSources) {
    GameObject* car = M::carObject.get();
    if (!car) return;
    // The `true` takes in inactive children as well, so a source on a hidden object does not come
    // back with the wrong state.
    for (AudioSource* s : car->GetComponentsInChildren<AudioSource>(true))
        s->SetEnabled(enabledSources);
}

void RepairCarBody() {
    if (VehicleController* vc = M::vehicleController.get()) {
        // This only raises a flag for the vehicle component. Unlike RepairCarDeformation, nothing
        // here writes the repaired vertices to the store.
        vc->repairNow = true;
        // CarBodyStore judges the hit points only when the car starts, so the smoke has to be
        // switched off here.
        if (CarBodyStore* store = vc->gameObject().GetComponent<CarBodyStore>())
            if (GameObject* smoke = store->damageSmoke.get()) smoke->SetActive(false);
    }
    if (StockCarProperties* scp = M::scp.get()) {
        // Set before SaveHpCar is called, so that the full value is there to be saved.
        scp->hp = 100;
        scp->SaveHpCar();
    }
}

void AlphaTweener(GameObject& o) {
    Tweener(o, {TweenProperty::Alpha}, "AlphaTweener");
}
// Tries world position first, then local, then anchored, so an object with several position tweens
// replays just the first of these.
void PositionTweener(GameObject& o) {
    Tweener(
        o, {TweenProperty::Position, TweenProperty::LocalPosition, TweenProperty::AnchoredPosition},
        "PositionTweener");
}
void ScaleTweener(GameObject& o) {
    Tweener(o, {TweenProperty::Scale}, "ScaleTweener");
}
void RotationTweener(GameObject& o) {
    Tweener(o, {TweenProperty::Rotation}, "RotationTweener");
}

// Drift mode swaps the shape of both friction curves, and leaving it brings back the wheel's
// starting curves. Either way the stiffness comes from the current command, so grip set elsewhere
// survives the switch in both directions.
void ApplyDriftGrip(VehicleWheel& wheel) {
    WheelCommand& c = wheel.command;
    WheelFrictionCurve forward, sideways;
    float forcePoint;
    if (M::driftMode) {
        forward = {0.25f, 1.0f, 0.8f, 0.5f, c.forwardFriction.stiffness};
        sideways = {0.4f, 1.0f, 0.5f, 0.75f, c.sidewaysFriction.stiffness};
        // Clamped for drifting only: 0.05 becomes 0.1 and 1.4 becomes 1. The other branch takes
        // the starting distance, so the clamp does not linger.
        forcePoint = std::clamp(c.forceAppPointDistance, 0.1f, 1.0f);
    } else {
        forward = wheel.startForwardFrictionCurve;
        sideways = wheel.startSidewaysFrictionCurve;
        forward.stiffness = c.forwardFriction.stiffness;
        sideways.stiffness = c.sidewaysFriction.stiffness;
        forcePoint = wheel.startForceAppPointDistance;
    }
    // The wheel's own curves and its command must hold the same values before Write is called, so
    // all assignments come first.
    wheel.forwardFrictionCurve = c.forwardFriction = forward;
    wheel.sidewaysFrictionCurve = c.sidewaysFriction = sideways;
    c.forceAppPointDistance = forcePoint;
    wheel.Write();
}

// To be called after `driftMode` changes, since ApplyDriftGrip reads the mode only when it runs.
// Wheels that are not set are skipped.
void ReapplyDriftGrip() {
    VehicleController* vc = M::vehicleController.get();
    if (!vc) return;
    for (const auto& w : {vc->FrontLeftWheelCollider, vc->FrontRightWheelCollider,
                          vc->RearLeftWheelCollider, vc->RearRightWheelCollider})
        if (VehicleWheel* wheel = w.get()) ApplyDriftGrip(*wheel);
}

}  // namespace sl
