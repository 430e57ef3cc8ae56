// MenuController: the car's inside and cinematic views (the chase and hood views and the camera
// control are in menu_controller_controls.cpp), and turning the main camera off.
#include <algorithm>

#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "freeroam/camera_rigs.h"
#include "freeroam/camera_views.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/tween/prepared_tween.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"

namespace sl {

int FirstCinematicIndex(int random, int childCount) {
    if (childCount <= 0) return -1;
    if (childCount == 1) return 0;
    return std::clamp(random, 0, childCount - 2);
}

int NextCinematicIndex(int step, int previous, int childCount) {
    if (childCount <= 0) return -1;
    if (childCount == 1) return 0;  // the wrap below would divide by zero
    const int n = childCount - 1;
    return ((step + previous) % n + n) % n;
}

namespace {

// Puts the camera rig under `anchor` at `local`, facing the anchor's way.
void MountRig(VehicleCamera& rig, GameObject& anchor, Vec3 local) {
    rig.cameraMode = CameraMode::FPS;
    Transform& t = rig.gameObject().transform();
    t.SetParent(&anchor.transform(), false);
    t.SetLocalPosition(local);
    t.SetLocalRotation(QuatIdentity());
    if (Camera* c = rig.cam.get()) {
        c->transform().SetLocalPosition({0, 0, 0});
        c->transform().SetLocalRotation(QuatIdentity());
    }
}

void HeadFlaresOff() {
    for (const Ref<LensFlare>& f : TheManager::headLensFlares)
        if (LensFlare* l = f.get()) l->SetEnabled(false);
}

}  // namespace

void MenuController::UseInsideCamera() {
    VehicleCamera* cam = TheManager::vehicleCamera.get();
    CarKeeper* k = TheManager::carKeeper.get();
    GameObject* inside = k ? k->insideCameraTransform.get() : nullptr;
    if (!cam || !inside) return;  // a car without an inside anchor keeps its view
    inside->SetActive(true);
    if (GameObject* h = k->hoodCameraTransform.get()) h->SetActive(false);
    // Our cars' inside anchor is the driver's eye itself, so the camera sits right on it.
    MountRig(*cam, *inside, {0, 0, 0});
    LeaveCinematic();  // after the move: the rig never hangs under the hidden positions
    HeadFlaresOff();
    currentCameraMode = "Inside";
}

void MenuController::UseCinematicCamera() {
    VehicleCamera* cam = TheManager::vehicleCamera.get();
    GameObject* parent = TheManager::cinematicCameraPositionsParent.get();
    if (!cam || !parent) return;
    const int count = int(parent->transform().ChildCount());
    const int index = FirstCinematicIndex(GlobalRandom().Range(0, std::max(1, count - 1)), count);
    if (index < 0) {
        Log::Info("free roam: this car has no cinematic camera positions");
        return;
    }
    usingCinematicCamera = true;
    parent->SetActive(true);
    previousCinematicRandom = index;
    cinematicIndex = index;
    GameObject& spot = parent->transform().GetChild(index).gameObject();
    spot.SetActive(true);
    MountRig(*cam, spot, {0, 0, 3});
    if (FindPreparedTween(spot, TweenProperty::LocalPosition)) PositionTweener(spot);
    currentCameraMode = "Cinematic";
    if (CarKeeper* k = TheManager::carKeeper.get()) {
        if (GameObject* h = k->hoodCameraTransform.get()) h->SetActive(false);
        if (GameObject* i = k->insideCameraTransform.get()) i->SetActive(false);
    }
}

void MenuController::ChangeCinematicCameraPosition() {
    StartSequence(NextCinematicPosition());
}

Sequence MenuController::NextCinematicPosition() {
    co_await WaitReal{1.0f};
    VehicleCamera* cam = TheManager::vehicleCamera.get();
    GameObject* parent = TheManager::cinematicCameraPositionsParent.get();
    if (!usingCinematicCamera || !cam || !parent) co_return;
    const int count = int(parent->transform().ChildCount());
    const int r = GlobalRandom().Range(1, 5);
    const int index = NextCinematicIndex(r, previousCinematicRandom, count);
    if (index < 0) co_return;
    GameObject& spot = parent->transform().GetChild(index).gameObject();
    spot.SetActive(true);
    MountRig(*cam, spot, {0, 0, 3});
    if (FindPreparedTween(spot, TweenProperty::LocalPosition)) PositionTweener(spot);  // its glide
    // The old place is hidden once the rig has left it (hidden with the rig on it, the camera
    // would go off and on again).
    if (cinematicIndex >= 0 && cinematicIndex < count && cinematicIndex != index)
        parent->transform().GetChild(cinematicIndex).gameObject().SetActive(false);
    previousCinematicRandom = r;  // the next cut steps on from this draw
    cinematicIndex = index;
}

void MenuController::LeaveCinematic() {
    usingCinematicCamera = false;
    if (GameObject* parent = TheManager::cinematicCameraPositionsParent.get())
        parent->SetActive(false);
}

void MenuController::NextOtherView() {
    if (currentCameraMode == "Inside")
        UseCinematicCamera();
    else if (currentCameraMode == "Cinematic")
        ChangeCinematicCameraPosition();
    else
        UseInsideCamera();
}

void MenuController::DisableMainCamera(float seconds) {
    StartSequence(DisableMainCameraLater(seconds));
}

Sequence MenuController::DisableMainCameraLater(float seconds) {
    co_await WaitReal{seconds};
    if (Camera* c = TheManager::mainGamePlayCam.get()) c->SetEnabled(false);
}

}  // namespace sl
