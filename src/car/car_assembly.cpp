// The two builders and their first steps: the chase camera and the car template.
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

namespace assembly {

using M = TheManager;

// The message names the current car even when the path is a shared resource such as the camera
// rig. Callers decide whether null is fatal.
std::shared_ptr<Template> LoadTemplate(const std::string& path) {
    auto t = Engine::Current().resources().load<Template>(path);
    if (!t) Log::Error("car \"" + M::currentCarID + "\": the resource \"" + path + "\" is missing");
    return t;
}

// Compares object identity while climbing from `o` itself to the top of its hierarchy, so an
// object counts as being under itself.
bool Under(const GameObject& o, const GameObject& root) {
    for (const Transform* t = &o.transform(); t; t = t->Parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

WheelCollider* ColliderOf(const Ref<VehicleWheel>& w) {
    return w ? w->gameObject().GetComponent<WheelCollider>() : nullptr;
}

}  // namespace assembly

namespace {
using M = TheManager;
using assembly::ColliderOf;
using assembly::LoadTemplate;
}  // namespace

// Has to run before InstantiateCarPrefab, which points this camera at the car and sets its
// distance and height. A rig without a VehicleCamera is a failure too, though its instance stays
// in the scene.
bool InstantiateVehicleCamera() {
    auto rig = LoadTemplate(kVehicleCameraRigPath);
    if (!rig) return false;
    GameObject& o = Engine::Current().Instantiate(*rig);
    M::vehicleCamera = o.GetComponent<VehicleCamera>();
    return bool(M::vehicleCamera);
}

bool InstantiateCarPrefab(GameObject& carPosition) {
    Engine& e = Engine::Current();
    auto tmpl = LoadTemplate(CarTemplatePath(M::currentCarID));
    if (!tmpl) return false;
    // The car is built unrotated, whatever way `carPosition` faces, because the dust placement
    // below mixes world coordinates of the car and a wheel. CreateCarForGamePlay turns the
    // finished car.
    GameObject& car =
        e.Instantiate(*tmpl, nullptr, carPosition.transform().Position(), QuatIdentity());
    M::carObject = car;
    M::vehicleController = car.GetComponent<VehicleController>();
    M::scp = car.GetComponent<StockCarProperties>();
    M::carKeeper = car.GetComponent<CarKeeper>();
    // InstantiateBodyParts takes its parts parent and wheel anchors from this keeper, so dressing
    // the car depends on this assignment.
    M::currentPartKeeperSimple = car.GetComponent<PartKeeperSimple>();
    VehicleController* vc = M::vehicleController.get();
    // The live-car fields are already set when this check fails, so a false return leaves them
    // pointing at the incomplete car.
    if (!vc || !M::scp || !M::carKeeper || !M::currentPartKeeperSimple) {
        Log::Error("car \"" + M::currentCarID +
                   "\": its template lacks the vehicle component or a keeper");
        return false;
    }

    // The link goes both ways: the camera gets its target and the controller gets its camera. A
    // missing "c" is logged but does not stop the build.
    if (VehicleCamera* cam = M::vehicleCamera.get()) {
        if (!car.transform().Find("c"))
            Log::Error("car \"" + M::currentCarID + "\" has no camera target \"c\"");
        cam->SetPlayerCar(car);
        vc->carCamera = *cam;
    }

    if (LensFlaresArray* lights = car.GetComponent<LensFlaresArray>()) {
        M::brakeLensFlares = LensFlaresArray::FlaresOf(lights->brakelights);
        M::backLensFlares = LensFlaresArray::FlaresOf(lights->backlights);
        M::reverseLensFlares = LensFlaresArray::FlaresOf(lights->reverselights);
        M::indicatorLensFlares = LensFlaresArray::FlaresOf(lights->indicators);
        M::headLensFlares = LensFlaresArray::FlaresOf(lights->headlights);
    }
    // Only the back lights start visible; brake, reverse, indicator and head flares start hidden.
    SetFlaresVisible(M::brakeLensFlares, false);
    SetFlaresVisible(M::backLensFlares, true);
    SetFlaresVisible(M::reverseLensFlares, false);
    SetFlaresVisible(M::indicatorLensFlares, false);
    SetFlaresVisible(M::headLensFlares, false);

    M::carStartTransform = carPosition;

    if (VehicleCamera* cam = M::vehicleCamera.get()) {
        // A store that never had the setting written reads 0, which would put the camera in
        // front of the car: the first-run value 1 stands in for it.
        const std::string key = TheManager::PlayerKey("CarViewDistanceMultiplier");
        const float v = e.prefs().hasKey(key) ? e.prefs().getFloat(key) : 1.0f;
        // With v = 1 the distance is the stock one times 0.13 * 1.5 + 1 = 1.195; v = 0.87 gives
        // exactly the stock distance.
        cam->TPSDistance = TheManager::stockCarViewDistance() * ((v - 0.87f) * 1.5f + 1);
        // Scales the height the camera already holds, by 1.006 for v = 1, so it relies on a camera
        // fresh from its template. A second pass over the same camera would compound the factor.
        cam->TPSHeight = cam->TPSHeight * ((v - 0.97f) * 0.2f + 1);
    }

    CarKeeper& keeper = *M::carKeeper;
    for (const auto& mount : {keeper.hoodCameraTransform, keeper.insideCameraTransform})
        if (GameObject* m = mount.get()) m->SetActive(true);

    // Sound and dust are optional: a missing template is logged by LoadTemplate and the build goes
    // on. The sound object is a child of the car and starts inactive.
    if (auto sound = LoadTemplate("Misc/OffroadSound")) {
        GameObject& o =
            e.Instantiate(*sound, &car, car.transform().Position(), car.transform().Rotation());
        o.SetActive(false);
        M::offroadAudioSource = o.GetComponent<AudioSource>();
    }
    if (auto dust = LoadTemplate(kOffroadDustPath)) {
        Vec3 at = car.transform().Position();
        if (VehicleWheel* rl = vc->RearLeftWheelCollider.get()) {
            const Vec3 w = rl->transform().Position();
            // Keeps the car's x and takes height and length from the rear left wheel, which
            // centres the dust between the rear wheels. A car at (10, 1, 0) with that wheel at
            // (9.2, 0.3, -1.4) gives (10, 0.3, -1.4).
            at = {at.x, w.y, w.z};
        }
        GameObject& o = e.Instantiate(*dust, &car, at, car.transform().Rotation());
        vc->offroadDust = o.GetComponent<ParticleSystem>();
    }
    M::skidMat = e.resources().load<Material>("Misc/SkidMat");
    if (!M::skidMat) Log::Error("car content: the material \"Misc/SkidMat\" is missing");
    return true;
}

bool InstantiateCarPartsSimple(GameObject& simplePartPosition) {
    auto tmpl = LoadTemplate("CarPartsSimple/" + M::currentCarID + "_PartsSimple");
    if (!tmpl) return false;
    GameObject& o = Engine::Current().Instantiate(
        *tmpl, nullptr, simplePartPosition.transform().Position(), QuatIdentity());
    M::carPartsSimple = o;
    // Replaces the keeper of any car built earlier, so the InstantiateBodyParts call that follows
    // dresses this display car.
    M::currentPartKeeperSimple = o.GetComponent<PartKeeperSimple>();
    return bool(M::currentPartKeeperSimple);
}

// The order matters: the car's record is read first, the camera exists before the car that it
// follows, and the car supplies the keeper and head flares that InstantiateBodyParts uses. A
// failed step returns at once and nothing already created is removed.
bool CreateCarForGamePlay(GameObject& carPrefabPosition) {
    GetMaterials();
    TheManager::GetCurrentCarValues(true);
    SetPartColors();
    if (!InstantiateVehicleCamera()) return false;
    if (!InstantiateCarPrefab(carPrefabPosition)) return false;
    if (!InstantiateBodyParts(false)) return false;
    TheManager::SetCarPerformance();

    const Quat rot = carPrefabPosition.transform().Rotation();
    // Turned only now, after the steps that placed things around an unrotated car; everything
    // parented to the car turns with it.
    M::carObject->transform().SetRotation(rot);
    if (VehicleCamera* cam = M::vehicleCamera.get()) {
        cam->transform().SetRotation(rot);
        cam->SetPlayerCar(*M::carObject);  // behind the car as it now faces
    }

    // Not null here, since InstantiateCarPrefab returns false without a controller.
    VehicleController& vc = *M::vehicleController;
    // Local x is unaffected by the turn above. Both stock positions are taken from the right-hand
    // wheels, before SetSuspension is called.
    if (WheelCollider* fr = ColliderOf(vc.FrontRightWheelCollider))
        M::stockFrontPositionX = fr->transform().LocalPosition().x;
    if (WheelCollider* rr = ColliderOf(vc.RearRightWheelCollider))
        M::stockRearPositionX = rr->transform().LocalPosition().x;

    PreferenceStore& p = Engine::Current().prefs();
    const float camber = p.getFloat(TheManager::CarKey(M::currentCarID, "CurrentCamberValue"));
    const float height =
        p.getFloat(TheManager::CarKey(M::currentCarID, "CurrentSuspensionHeightValue"));
    // The clamp covers a height that was never stored: 0 becomes 0.06, and 0.8 would become 0.5.
    // Camber is passed on as stored.
    SetSuspension(camber, std::clamp(height, 0.06f, 0.5f));

    if (GameObject* parts = M::currentPartsPosition.get()) {
        Engine& e = Engine::Current();
        // The pivots sit 1 above the parts parent and 4.5 ahead of and behind it, in its local
        // axes, so they move and turn with the car.
        GameObject& head = e.CreateObject("HeadLensPivot", parts);
        head.transform().SetLocalPosition({0, 1, 4.5f});
        GameObject& rear = e.CreateObject("RearLensPivot", parts);
        rear.transform().SetLocalPosition({0, 1, -4.5f});
        M::carKeeper->headLensPivot = head;
        M::carKeeper->rearLensPivot = rear;
    }
    return true;
}

// Makes no camera, controller or suspension. InstantiateCarPartsSimple goes first because it sets
// the keeper that InstantiateBodyParts needs.
bool CreateCarForMenu(GameObject& carPartsPosition, bool getCar) {
    TheManager::GetCurrentCarValues(getCar);
    if (!InstantiateCarPartsSimple(carPartsPosition)) return false;
    return InstantiateBodyParts(true);
}

}  // namespace sl
