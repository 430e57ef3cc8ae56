// Dressing a built car: nitro flames, headlight, camera spots, underglow, rims and tires,
// calipers, layers and dampers.
#include "car/car_assembly.h"
#include "car/car_assembly_internal.h"

#include <algorithm>
#include <string>

#include "car/car_catalogue.h"
#include "car/car_content.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "car/wheel_pose_follower.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/projector.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {

using M = TheManager;
using assembly::ColliderOf;
using assembly::LoadTemplate;
using assembly::Under;

// Puts one rim and one tire on each wheel anchor and records them under the anchor's index. Both
// templates are requested before the check, so if both are missing both get logged, and no wheel
// is made unless both are there.
bool PlaceWheels(Engine& e) {
    const float s = CurrentRimSize(M::currentTireSizeID);
    auto rim = LoadTemplate("Wheels/Rims/" + M::currentRimID);
    auto tire =
        LoadTemplate("Wheels/Tires/" + M::currentTireType + "/" + M::currentTireSizeID + "_Tire");
    if (!rim || !tire) return false;
    for (int i = 0; i < 4; ++i) {
        GameObject* anchor = M::currentWheelPositions[size_t(i)].get();
        // An unset anchor is skipped without failing, and the rim and tire entries for that index
        // keep their previous values.
        if (!anchor) continue;
        // Anchors alternate left and right, so indices 1 and 3 are the right side. The half turn
        // about the up axis lets one model serve both sides with its outer face outward.
        const bool right = i % 2 == 1;
        const Quat turn = right ? AngleAxis(180, kVecUp) : QuatIdentity();
        if (rim) {
            GameObject& r = e.Instantiate(*rim, anchor, anchor->transform().Position(),
                                          anchor->transform().Rotation() * turn);
            r.transform().SetLocalPosition({0, 0, 0});
            r.transform().SetLocalRotation(turn);
            // x runs along the axle, so the rim's width stays at 1 while its diameter scales by
            // `s`: 1.1 makes it a tenth larger. The tire keeps scale 1 because its size is already
            // part of the template's path.
            r.transform().SetLocalScale({1, s, s});
            M::rims[size_t(i)] = r;
        }
        if (tire) {
            GameObject& t = e.Instantiate(*tire, anchor, anchor->transform().Position(),
                                          anchor->transform().Rotation() * turn);
            t.transform().SetLocalPosition({0, 0, 0});
            t.transform().SetLocalRotation(turn);
            t.transform().SetLocalScale({1, 1, 1});
            M::tires[size_t(i)] = t;
        }
    }
    return true;
}

// The keeper's shadow becomes the LED glow. Only the drivable car has a keeper with a shadow:
// a display car never reaches for the keeper of some other car in the scene.
void MakeUnderglow(Engine& e, bool menu) {
    CarKeeper* keeper = menu ? nullptr : M::carKeeper.get();
    GameObject* shadow = keeper ? keeper->shadowProjector.get() : nullptr;
    // The shadow is destroyed only after the glow has been made, since MakeLedProjector copies its
    // settings and position. If no glow could be made, the plain shadow stays.
    if (shadow && MakeLedProjector(e, *keeper)) e.Destroy(*shadow);
}

}  // namespace

GameObject* MakeLedProjector(Engine& e, CarKeeper& keeper) {
    GameObject* shadow = keeper.shadowProjector.get();
    Projector* plain = shadow ? shadow->GetComponent<Projector>() : nullptr;
    if (!plain) return nullptr;
    // Sharing the shadow's parent is what lets its local position and rotation be reused directly.
    GameObject* parent =
        shadow->transform().Parent() ? &shadow->transform().Parent()->gameObject() : nullptr;
    GameObject& led = e.CreateObject("LedProjector", parent);
    led.transform().SetLocalPosition(shadow->transform().LocalPosition() - Vec3(0, 0.1f, 0));
    led.transform().SetLocalRotation(shadow->transform().LocalRotation());
    Projector& p = led.AddComponent<Projector>();
    p.orthographic = plain->orthographic;
    p.fieldOfView = plain->fieldOfView;
    p.aspectRatio = plain->aspectRatio;
    p.nearClipPlane = plain->nearClipPlane;
    p.farClipPlane = plain->farClipPlane;
    // A size of 2 becomes 2.3. The field of view is copied unscaled, so the enlargement shows only
    // in an orthographic projection.
    p.orthographicSize = plain->orthographicSize * 1.15f;
    p.material = M::carLedMat;
    keeper.ledProjector = led;
    return &led;
}

// Dresses whichever car last set currentPartKeeperSimple: InstantiateCarPrefab for driving,
// InstantiateCarPartsSimple for menus. `menu` leaves out the nitro, headlight, cinematic cameras,
// glow, caliper followers and dampers, and adds a shadow template instead.
bool InstantiateBodyParts(bool menu) {
    Engine& e = Engine::Current();
    PartKeeperSimple* keeper = M::currentPartKeeperSimple.get();
    if (!keeper) {
        Log::Error("InstantiateBodyParts: there is no car to dress");
        return false;
    }
    M::currentPartsPosition = keeper->partsParentPosition;
    // Must be set before PlaceWheels, which reads the anchors from here.
    M::currentWheelPositions = keeper->wheelPositions;
    GameObject* parts = M::currentPartsPosition.get();
    GameObject* car = M::carObject.get();
    VehicleController* vc = M::vehicleController.get();

    if (!menu && car && vc) {
        GameObject& nos = e.CreateObject("NosLightEffectParent", car);
        nos.transform().SetPosition({0, 0, 0});
        // The flames are children of this inactive object, so activating it shows them together.
        nos.SetActive(false);
        nos.transform().SetLocalPosition(nos.transform().LocalPosition() + Vec3(0, 0, 0.2f));
        M::nosLightEffectParent = nos;
        // Emptied before the templates are checked, so entries from an earlier car do not survive
        // even if no flame can be made.
        M::nosLights.clear();
        LensFlaresArray* lights = car->GetComponent<LensFlaresArray>();
        auto flame = LoadTemplate("Misc/NosLightEffect");
        if (lights && lights->brakelights && flame)
            for (Transform* child : lights->brakelights->transform().Children()) {
                // One flame per child of the brake light group, placed by world position, so the
                // parent's own offset does not shift it.
                GameObject& f =
                    e.Instantiate(*flame, &nos, child->Position(), car->transform().Rotation());
                M::nosLights.push_back(f.GetComponent<ParticleSystem>());
            }
        auto beam = LoadTemplate("Misc/HeadLight");
        // Filled by InstantiateCarPrefab, which is why that step has to come first.
        const auto& heads = M::headLensFlares;
        if (beam && !heads.empty() && heads.front()) {
            GameObject& h = e.Instantiate(*beam, car, heads.front()->transform().Position(),
                                          car->transform().Rotation());
            h.SetName("HeadLight");
            const Vec3 lp = h.transform().LocalPosition();
            // One beam stands for both headlights: it takes height and length from the first head
            // flare but moves to the car's midline. (-0.6, 0.7, 2.1) becomes (0, 0.7, 2.1).
            h.transform().SetLocalPosition({0, lp.y, lp.z});
            h.transform().SetLocalEulerAngles({10, 0, 0});
            h.SetActive(false);  // the headlights start off
            M::headLightsParent = h;
            M::headLight = h;
        }
        if (auto cine = LoadTemplate("Misc/CinematicCameraPositions"); cine && parts) {
            const GameObject* fl = M::currentWheelPositions[0].get();
            const Vec3 pp = parts->transform().Position();
            // Half a unit above the front left anchor, so an anchor at 0.35 gives 0.85; without
            // that anchor the parts parent's height is used.
            const float y = (fl ? fl->transform().Position().y : pp.y) + 0.5f;
            M::cinematicCameraPositionsParent =
                e.Instantiate(*cine, parts, {pp.x, y, pp.z}, parts->transform().Rotation());
        }
    }

    if (e.prefs().getInt(TheManager::CarKey(M::currentCarID, "CarLedEnabled")) == 1)
        MakeUnderglow(e, menu);

    // Leaving here skips the line that sets carInstantiated, but the lights and effects made above
    // remain.
    if (!PlaceWheels(e)) return false;
    if (parts) InstantiateStoredBodyParts(*parts, M::currentCarID);

    M::calipers.clear();
    for (GameObject* c : e.FindGameObjectsWithTag("caliper"))
        // Only this car's calipers: a showroom car nearby must not lend its own.
        if (!car || Under(*c, *car)) M::calipers.push_back(*c);

    if (menu) {
        if (auto shadow = LoadTemplate("CarShadows/" + M::currentCarID)) {
            GameObject* at = M::carPartsSimple.get();
            e.Instantiate(*shadow, at, at ? at->transform().Position() : Vec3(0), QuatIdentity());
        }
    } else if (vc) {
        if (M::calipers.size() < 4) {
            Log::Error(
                "car \"" + M::currentCarID + "\": " + std::to_string(M::calipers.size()) +
                " calipers found, one per wheel is needed; the calipers stay where they are");
        } else {
            // Calipers are matched to wheels purely by index, so the tag search has to yield them
            // as front left, front right, rear left, rear right. Any beyond the fourth are left
            // alone.
            const Ref<VehicleWheel>* wheels[4] = {
                &vc->FrontLeftWheelCollider, &vc->FrontRightWheelCollider,
                &vc->RearLeftWheelCollider, &vc->RearRightWheelCollider};
            for (int i = 0; i < 4; ++i) {
                GameObject& c = *M::calipers[size_t(i)];
                WheelPoseFollower* f = c.GetComponent<WheelPoseFollower>();
                // Reuses a follower the template already carries, so a caliper does not end up
                // with two.
                if (!f) f = &c.AddComponent<WheelPoseFollower>();
                if (WheelCollider* wc = ColliderOf(*wheels[i])) f->wheel = *wc;
                // A caliper follows the wheel's pose but must not rotate with the rim.
                f->spin = false;
                f->isLeft = i % 2 == 0;
                f->follow = true;
                // Mirrors the right-hand calipers across x rather than turning them, which also
                // resets their y and z scale to 1.
                if (!f->isLeft) c.transform().SetLocalScale({-1, 1, 1});
            }
        }
    }

    if (parts) {
        // Comes after the wheels, spoiler and hood are created, so they are in the hierarchy when
        // EditLayers runs. Objects added later miss this pass.
        LayerEditor& layers = parts->AddComponent<LayerEditor>();
        layers.callManually = true;
        layers.layerNo = 9;
        layers.EditLayers();
    }

    if (!menu && vc)
        for (const auto& w : {vc->FrontLeftWheelCollider, vc->FrontRightWheelCollider,
                              vc->RearLeftWheelCollider, vc->RearRightWheelCollider})
            if (WheelCollider* wc = ColliderOf(w)) {
                // Changes a copy and writes it back, so the spring's other values stay as the
                // template set them.
                JointSpring s = wc->suspensionSpring();
                s.damper = 3000;
                wc->SetSuspensionSpring(s);
            }
    // Set last, so only a build that reached the end raises it; a failed one does not clear an
    // earlier true.
    M::carInstantiated = true;
    return true;
}

// Matches by exact name among direct children only; a spoiler nested deeper is not found.
void ShowStockSpoiler(GameObject& partsParent, bool show) {
    for (Transform* c : partsParent.transform().Children()) {
        const std::string& n = c->gameObject().name();
        if (n == "Spoiler" || n == "SpoilerStand") c->gameObject().SetActive(show);
    }
}

void InstantiateStoredBodyParts(GameObject& partsParent, std::string_view carId) {
    Engine& e = Engine::Current();
    // Done before the stored parts are added, because ShowStockSpoiler goes by name and could
    // otherwise catch a newly fitted part. An empty ID shows the car's own spoiler again.
    ShowStockSpoiler(partsParent,
                     e.prefs().getString(TheManager::CarKey(carId, "CurrentSpoilerID")).empty());
    for (const char* kind : {"Spoilers", "Hoods"}) {
        // `kind` is the folder name and also picks the record key: car "a1" with spoiler "s2"
        // loads "CarParts/a1/Spoilers/s2".
        const std::string key =
            std::string(kind) == "Spoilers" ? "CurrentSpoilerID" : "CurrentHoodID";
        const std::string id = e.prefs().getString(TheManager::CarKey(carId, key));
        if (id.empty()) continue;
        auto t = LoadTemplate("CarParts/" + std::string(carId) + "/" + kind + "/" + id);
        // A missing spoiler does not stop the hood from being tried.
        if (!t) continue;
        GameObject& o = e.Instantiate(*t, &partsParent, partsParent.transform().Position(),
                                      partsParent.transform().Rotation());
        o.transform().SetLocalPosition({0, 0, 0});
        o.transform().SetLocalRotation(QuatIdentity());
    }
}

}  // namespace sl
