// MenuController: the player's controls. The keyboard, the gamepad and the on-screen buttons all
// write the named controls; the pedals and the wheel go to the car as one driver record, and a
// button control acts once on each press (a tap of a single frame counts).
#include "ads/ads_manager.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "freeroam/challenge_link.h"
#include "freeroam/menu_controller.h"
#include "freeroam/steering_layouts.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "state/the_manager.h"
#include "ui/game_play_parent_ctrl.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"
#include "wheels/driver_input.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;
}

// Reports a press by comparing the control's held state with the one stored at the previous call
// for that name. The call itself updates the memory, so asking twice for the same control in one
// frame answers false the second time; ask once and keep the result, as ReadButtons does.
bool MenuController::Edge(const char* control) {
    const bool held = engine().controls().Held(control);
    for (auto& [name, was] : held_)
        if (name == control) {
            const bool down = held && !was;
            was = held;
            return down;
        }
    // The first call for a name has nothing to compare with, so a control already held at that
    // moment counts as a press.
    held_.emplace_back(control, held);
    return held;
}

// Sends one driver record to the car per call, then matches the brake lights to the car's own
// reading of the pedal. Update skips it while paused, and nothing is sent once the controller is
// leaving.
void MenuController::DriveFromControls() {
    VehicleController* vc = playerVehicle.get();
    if (!vc || leaving) return;
    DriverInput in = DriverInput::FromControls(engine().controls());
    // The chosen steering layout turns the "steer" control into the car's steer.
    if (SteeringControls* s = steering.get())
        in.steer = s->Steer(in.steer, engine().time().deltaTime);
    in = in.Checked();
    // The handbrake holds the drift grip; letting go mid-drift keeps it until the drift ends.
    if (!TheManager::driftExtremeMode) {
        // Above 0.5 the handbrake switches drift grip on. At or below it, the grip goes off only
        // when the car is not drifting and no drift is being counted, so a handbrake released
        // mid-slide changes nothing yet.
        if (in.handbrake > 0.5f)
            TheManager::driftMode = true;
        else if (!vc->driftingNow && !driftActivated)
            TheManager::driftMode = false;
    }
    vc->Drive(in);
    // Read after Drive, so the lights follow what the vehicle holds as its brake input and not the
    // raw pedal. A light touch of 0.1 or less leaves them off.
    const bool braking = vc->brakeInput > 0.1f;
    if (braking != braking_) {
        // Flares and material are written only when the braking state flips, not on each frame.
        SetActiveLensFlares(braking);
        SetBrakeMaterial(braking ? 1 : TheManager::brakeLightsOnDefaultEmmision);
        braking_ = braking;
    }
}

// Passes the presses down a fixed order of precedence: the garage prompt, the offers, a challenge,
// pause, back, the paused-only keys, and last the driving keys. A stage that takes the frame
// returns, so one press cannot also act further down.
void MenuController::ReadButtons() {
    // Read every edge each frame so a press is never remembered across a pause.
    const bool pause = Edge("pause"), camera = Edge("camera"), lights = Edge("headlights"),
               reset = Edge("reset"), abs = Edge("abs"), esp = Edge("esp"),
               grip = Edge("driftgrip"), yes = Edge("garage_yes"), no = Edge("garage_no"),
               claim = Edge("claim"), repairCash = Edge("repair_cash"),
               repairAd = Edge("repair_ad"), back = Edge("back"), units = Edge("units"),
               view = Edge("camera_view"), layout = Edge("steering");
    if (leaving) return;
    // While the garage prompt is up it takes the whole frame, so even the pause press is dropped.
    // Back counts as a no here, not as the way to the garage.
    const bool prompt = phoneBackGara && phoneBackGara->activeSelf();
    if (prompt) {
        if (yes) YesBackGara();
        if (no || back) NoBackGara();
        return;
    }
    if (ReadOfferKeys(yes, no, back)) return;
    // The challenge gets pause and back before the normal handling and can claim them by returning
    // true.
    if (challenges && challenges->ReadButtons(pause, back, paused)) return;
    if (pause) {
        if (paused)
            PlayGame();
        else
            PauseGame();
        return;
    }
    if (back) {  // the way out, paused or not
        GoBackGaraWithCheckPoint();
        return;
    }
    if (paused) {
        // The steering layout and the distance unit can be changed by key only while paused.
        if (layout)
            if (SteeringControls* s = steering.get()) s->NextLayout();
        if (units) {
            // A multiplier of exactly 1 stands for kilometres, so this switches to the other unit.
            if (mileMultiplier == 1)
                UseMile();
            else
                UseKM();
        }
        return;
    }
    if (camera) ChangeCamera();
    if (view) NextOtherView();
    if (lights) HeadLightsButton();
    if (reset) ResetCar();
    if (abs) AbsButton();
    if (esp) EspButton();
    if (grip) DriftGripButton();
    if (claim)
        if (GamePlayParentCtrl* p = gamePlayParentCtrl.get()) p->ClaimBonuss();
    // The repair keys work only while the repair panel's object is active; at other times the
    // press is dropped.
    if (repairCash && rePairCarParent && rePairCarParent->activeSelf()) RepairCarByCash();
    if (repairAd && rePairCarParent && rePairCarParent->activeSelf()) RepairCar();
}

// Brings the pedals, steering and lights back to rest. Start and the closing of the shop both call
// it, so input from before does not carry over into driving.
void MenuController::ResetCarInputs() {
    if (VehicleController* vc = playerVehicle.get()) {
        vc->gasInput = vc->brakeInput = vc->steerInput = vc->handbrakeInput = 0;
        // Boost rests at 1, unlike the other inputs, which rest at 0.
        vc->boostInput = 1;
    }
    if (SteeringControls* s = steering.get()) s->ResetInputs();
    SetActiveLensFlares(false);
    SetBrakeMaterial(TheManager::brakeLightsOnDefaultEmmision);
    // Must agree with the lights just switched off. If it stayed true, a brake still held would
    // look unchanged to DriveFromControls and the lights would stay dark.
    braking_ = false;
    if (!TheManager::driftExtremeMode) TheManager::driftMode = false;
}

void MenuController::UseTPSCamera() {
    VehicleCamera* cam = TheManager::vehicleCamera.get();
    if (cam) {
        cam->cameraMode = CameraMode::TPS;
        // The rig is detached before the cinematic positions and the car's anchors are hidden
        // below; still parented there, it would be deactivated along with them.
        cam->gameObject().transform().SetParent(nullptr);
    }
    currentCameraMode = "TPS";
    currentCameraModeNumber = 0;
    LeaveCinematic();
    // The other views switch the flares off, so they come back here, but only if the headlights
    // are on.
    if (headLightsOn)
        for (const Ref<LensFlare>& f : TheManager::headLensFlares)
            if (LensFlare* l = f.get()) l->SetEnabled(true);
    if (CarKeeper* k = TheManager::carKeeper.get()) {
        if (GameObject* h = k->hoodCameraTransform.get()) h->SetActive(false);
        if (GameObject* i = k->insideCameraTransform.get()) i->SetActive(false);
    }
}

void MenuController::UseHoodCamera() {
    VehicleCamera* cam = TheManager::vehicleCamera.get();
    CarKeeper* k = TheManager::carKeeper.get();
    GameObject* hood = k ? k->hoodCameraTransform.get() : nullptr;
    if (!cam || !hood) return;  // a car without a hood anchor keeps the chase view
    hood->SetActive(true);
    cam->cameraMode = CameraMode::FPS;
    Transform& t = cam->gameObject().transform();
    // The rig moves to the active hood anchor first; the cinematic positions and the inside
    // anchor, where it may have been, are hidden afterwards.
    t.SetParent(&hood->transform(), false);
    LeaveCinematic();
    if (GameObject* i = k->insideCameraTransform.get()) i->SetActive(false);
    for (const Ref<LensFlare>& f : TheManager::headLensFlares)
        if (LensFlare* l = f.get()) l->SetEnabled(false);
    // Set after the reparenting because these values are relative to the anchor: 0.12 up and 1.2
    // along its z axis.
    t.SetLocalPosition({0, 0.12f, 1.2f});
    t.SetLocalRotation(QuatIdentity());
    if (Camera* c = cam->cam.get()) {
        c->transform().SetLocalPosition({0, 0, 0});
        c->transform().SetLocalRotation(QuatIdentity());
    }
    currentCameraMode = "Hood";
}

// Steps between chase (0) and hood (1). The inside and cinematic views leave the number alone:
// from chase to inside, the next press gives 1, the hood; from hood to inside, it gives 0, the
// chase view.
void MenuController::ChangeCamera() {
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_main_button, [self] {
        // The handle is resolved when the callback runs, not when the button is pressed, so
        // nothing happens if the controller has gone in between.
        MenuController* m = self.get();
        if (!m) return;
        m->currentCameraModeNumber += 1;
        if (m->currentCameraModeNumber >= 2) m->currentCameraModeNumber = 0;
        if (m->currentCameraModeNumber == 1)
            m->UseHoodCamera();
        else
            m->UseTPSCamera();
    });
}

void MenuController::HeadLightsButton() {
    Ref<MenuController> self = *this;
    ShowInterstialOrRun(P::gameplay_main_button, [self] {
        if (MenuController* m = self.get()) {
            if (m->headLightsOn)
                m->DisableHeadLights();
            else
                m->EnableHeadLights();
        }
    });
}

// Flares show only in the chase view. In another view the lamps still go on, and headLightsOn lets
// UseTPSCamera bring the flares back later.
void MenuController::EnableHeadLights() {
    if (GameObject* h = TheManager::headLightsParent.get()) h->SetActive(true);
    for (const Ref<LensFlare>& f : TheManager::headLensFlares)
        if (LensFlare* l = f.get()) l->SetEnabled(currentCameraMode == "TPS");
    headLightsOn = true;
}

void MenuController::DisableHeadLights() {
    if (GameObject* h = TheManager::headLightsParent.get()) h->SetActive(false);
    for (const Ref<LensFlare>& f : TheManager::headLensFlares)
        if (LensFlare* l = f.get()) l->SetEnabled(false);
    headLightsOn = false;
}

void MenuController::AbsButton() {
    if (VehicleController* vc = playerVehicle.get()) vc->ABS = !vc->ABS;
}

// One press flips both flags, each from its own value, so a pair that starts out equal stays
// equal.
void MenuController::EspButton() {
    if (VehicleController* vc = playerVehicle.get()) {
        vc->ESP = !vc->ESP;
        vc->TCS = !vc->TCS;
    }
}

// The toggle sets both flags from the new extreme state, so they can never disagree.
void MenuController::DriftGripButton() {
    // While the extreme state is on, DriveFromControls and ResetCarInputs leave driftMode alone,
    // so the handbrake cannot end it.
    TheManager::driftExtremeMode = !TheManager::driftExtremeMode;
    TheManager::driftMode = TheManager::driftExtremeMode;
}

// Gears count from 0, so with 6 gears a car in gear 5 is refused. A change already under way is
// refused too. From reverse (direction -1) it asks for gear 0 and not for the next number up.
void MenuController::GearUp() {
    VehicleController* vc = playerVehicle.get();
    if (!vc || vc->changingGear || vc->currentGear >= vc->totalGears - 1) return;
    vc->ChangeGear(vc->direction == -1 ? 0 : vc->currentGear + 1);
}

// From gear 0 this asks for -1; below 0 there is nothing lower to ask for, so the call does
// nothing.
void MenuController::GearDown() {
    VehicleController* vc = playerVehicle.get();
    if (!vc || vc->currentGear < 0) return;
    vc->ChangeGear(vc->currentGear - 1);
}

}  // namespace sl
