// MenuController: the wiring at scene start, the HUD every frame, the distance count, the
// message, and the table of operations the world and the on-screen controls call by name.
#include <cmath>

#include "car/car_paint.h"
#include "freeroam/car_collision.h"
#include "freeroam/challenge_link.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
// "FreeRoam.<field>" in scenarios and dumps: the controller's fields and the car's state.
void VisitFreeRoam(FieldVisitor& v) {
    // With no controller there are no fields at all. Each group below likewise appears only while
    // its object exists, so a reader must allow for missing names.
    MenuController* m = TheManager::menuController.get();
    if (!m) return;
    m->VisitFields(v);
    if (GamePlayManager* g = m->gpm.get()) v("hp", g->hp);
    if (CarCollision* c = TheManager::carCollision.get()) {
        v("grounded", c->grounded);
        v("touched", c->touched);
    }
    if (GameObject* car = TheManager::carObject.get()) {
        const Vec3 p = car->transform().Position();
        v("carX", p.x);
        v("carY", p.y);
        v("carZ", p.z);
    }
    if (VehicleController* vc = m->playerVehicle.get()) {
        v("speed", vc->speed);
        v("drifting", vc->driftingNow);
        v("vehicleEnabled", vc->enabled());
    }
}
}  // namespace

void MenuController::Awake() {
    // The static initialiser runs once per process, so a later Awake in a reloaded scene does not
    // register the root a second time.
    static const bool registered = [] {
        FieldRoots::Register("FreeRoam", VisitFreeRoam);
        return true;
    }();
    (void)registered;
    // Set in Awake so that VisitFreeRoam, and other code going through TheManager, can find the
    // controller before Start has run.
    TheManager::menuController = *this;
    TheManager::currentScene = "Gameplay";
    TheManager::menu = false;
}

// Loads the stored totals, adopts the car and camera that TheManager holds, remembers their stock
// values, and then puts the view and inputs in a known state. The order matters: stock values are
// read before anything scales them, and the view is set near the end, when what it needs is in
// place.
void MenuController::Start() {
    PreferenceStore& p = engine().prefs();
    const std::string& car = TheManager::currentCarID;
    startedDriveKM = p.getFloat(TheManager::PlayerKey("DriveKM"));
    // The car's totals as they stood before this visit. SaveCurrentValues adds the visit's own
    // distances to them.
    startedCarDriveKM = p.getFloat(TheManager::CarKey(car, "TotalDrive"));
    startedDriftKM = p.getFloat(TheManager::CarKey(car, "TotalDrift"));
    startedJumpKM = p.getFloat(TheManager::CarKey(car, "TotalJump"));
    bestDriftScore = p.getFloat(TheManager::CarKey(car, "BestDrift"));
    bestJumpScore = p.getFloat(TheManager::CarKey(car, "BestJump"));
    const std::string unit = p.getString(TheManager::PlayerKey("DistanceUnit"));
    if (unit == "Mile")
        UseMile();
    else
        UseKM();  // "KM", and any other stored text, keeps kilometres
    if (GameObject* n = nosParent.get()) n->SetActive(TheManager::currentNitroLevel > 0);
    // The extra gauges follow the tank's size: a maximum of 200 shows the second but not the
    // third, and 250 shows both.
    if (GameObject* g = nosGaugeTwo.get()) g->SetActive(TheManager::maxNosTank >= 150);
    if (GameObject* g = nosGaugeThree.get()) g->SetActive(TheManager::maxNosTank >= 250);

    VehicleController* vc = TheManager::vehicleController.get();
    // A handle is built from a reference, so a missing vehicle has to become an empty handle
    // explicitly.
    playerVehicle = vc ? Ref<VehicleController>(*vc) : Ref<VehicleController>();
    if (CarCollision* cc = TheManager::carCollision.get()) cc->menuController = *this;
    // The headlight's range and the camera's far plane are noted here as the defaults, while they
    // still have their starting values.
    if (GameObject* h = TheManager::headLight.get())
        if (Light* l = h->GetComponent<Light>()) defaultRange = l->range;
    if (Camera* cam = TheManager::mainGamePlayCam.get()) defaultCameraFar = cam->farClipPlane;
    if (VehicleCamera* vcam = TheManager::vehicleCamera.get()) {
        defMinFOV = vcam->TPSMinimumFOV;
        defMaxFOV = vcam->TPSMaximumFOV;
        // Must be read before ApplyCameraDistance below, which overwrites TPSHeight. Read
        // afterwards, the scaled height would pass for the stock one.
        stockTpsHeight = vcam->TPSHeight;
    }
    SetBrakeMaterial(TheManager::brakeLightsOnDefaultEmmision);
    if (GameObject* car = TheManager::carObject.get()) {
        // The count gets the car's starting position before the repeating sample is set up, so
        // that the first sample has a point to measure from.
        drive.Start(car->transform().Position());
        ShowAreasAt(car->transform().Position());
    }
    // First call without delay, then one each second. The distance is therefore built from
    // positions a second apart, not from each frame.
    driveKmTimer_ = InvokeRepeating([this] { UpdateDriveKM(); }, 0, 1);
    if (vc)
        if (Rigidbody* rb = vc->rigidbody.get()) {
            // Stops the car now, and ZeroVelocityNextFrame does it once more a frame later, which
            // removes any speed picked up in between.
            rb->SetVelocity({0, 0, 0});
            rb->SetAngularVelocity({0, 0, 0});
        }
    StartSequence(ZeroVelocityNextFrame());
    // Runs before UseTPSCamera, which would switch the flares on if headLightsOn were still true.
    DisableHeadLights();
    ApplyCameraDistance();
    UseTPSCamera();
    ResetCarInputs();
}

Sequence MenuController::ZeroVelocityNextFrame() {
    co_await NextFrame{};
    // The vehicle is looked up after the wait, since it may have gone during that frame.
    if (VehicleController* vc = playerVehicle.get())
        if (Rigidbody* rb = vc->rigidbody.get()) {
            rb->SetVelocity({0, 0, 0});
            rb->SetAngularVelocity({0, 0, 0});
        }
}

// Scales the chase camera from the stored multiplier, working from the stock values each time so
// that repeated calls do not build up. A multiplier of 0.87 gives the stock distance and 0.9 the
// stock height; 1.0 gives 1.195 times the distance and 1.03 times the height.
void MenuController::ApplyCameraDistance() {
    VehicleCamera* vcam = TheManager::vehicleCamera.get();
    if (!vcam) return;
    const float m = engine().prefs().getFloat(TheManager::PlayerKey("CarViewDistanceMultiplier"));
    vcam->TPSDistance = TheManager::stockCarViewDistance() * ((m - 0.87f) * 1.5f + 1);
    vcam->TPSHeight = stockTpsHeight * ((m - 0.9f) * 0.3f + 1);
}

void MenuController::Update() {
    // Driving comes before the buttons, so a pause pressed this frame holds back the controls from
    // the next frame on. ReadButtons runs even while paused, because it also handles the resume
    // key.
    if (!paused) DriveFromControls();
    ReadButtons();
    FollowAreas();
    UpdateHud();
}

void MenuController::UpdateHud() {
    VehicleController* vc = playerVehicle.get();
    if (Text* t = cashText.get()) t->text = FormatNumber(TheManager::cash, "n0");
    if (Text* t = diamondText.get()) t->text = FormatNumber(TheManager::diamond, "n0");
    // Cash and diamonds are drawn without a car; everything below, the cash bonus and repair
    // display included, needs one.
    if (!vc) return;
    // The sign is dropped so that reversing shows a positive speed. The multiplier turns
    // kilometres into the chosen unit.
    if (Text* t = speedLabel.get())
        t->text = FormatNumber(std::fabs(vc->speed) * mileMultiplier, "f0");
    // Gears count from 0 inside and from 1 on screen, so gear 0 reads "1". A direction other than
    // 1 reads "R".
    if (Text* t = gearLabel.get())
        t->text = vc->direction == 1 ? std::to_string(vc->currentGear + 1) : "R";
    // Stunt tracking is driven from here, so it stops while paused and when there is no car.
    if (!paused) TrackStunts();
    const float n = vc->NoS;
    // Each tank image stands for 100 units, and the second and third subtract what the earlier
    // ones hold. With 150 units the values passed are 1.5, 0.5 and -0.5.
    if (Image* i = nosTankOne.get()) i->SetFillAmount(n / 100);
    if (Image* i = nosTankTwo.get()) i->SetFillAmount(n / 100 - 1);
    if (Image* i = nosTankThree.get()) i->SetFillAmount(n / 100 - 2);
    if (GameObject* needle = rpmNeedle.get()) {
        // The floor of 1 keeps the division below from dividing by zero when the engine reports no
        // maximum.
        const float maxRpm = std::max(1.0f, vc->maxEngineRPM);
        // The needle sweeps 45 degrees, centred on half the maximum. With a maximum of 8000,
        // standing still gives 22.5 degrees, 4000 gives 0 and 8000 gives -22.5.
        needle->transform().SetLocalEulerAngles(
            {0, 0, (vc->engineRPM - 0.5f * maxRpm) * -45 / maxRpm});
    }
    if (cashBonusActive) {
        if (GameObject* b = cashBonusParent.get()) b->SetActive(true);
        CashBonusArea();
    }
    if (GamePlayManager* g = gpm.get()) {
        // The number is cut, not rounded: 49.9 reads 49.
        if (Text* t = rePairHp.get()) t->text = std::to_string(int(g->hp));
        if (Image* i = sliderHp.get()) i->SetFillAmount(g->hp / 100);
        // The two repair buttons split at 50, so one is on and the other off: green below 50,
        // black from 50 up.
        if (GameObject* o = rePairCarGreen.get()) o->SetActive(g->hp < 50);
        if (GameObject* o = rePairCarBlack.get()) o->SetActive(g->hp >= 50);
    }
}

void MenuController::UpdateDriveKM() {
    if (GameObject* car = TheManager::carObject.get()) drive.Sample(car->transform().Position());
}

void MenuController::SaveCurrentValues() {
    PreferenceStore& p = engine().prefs();
    const std::string& car = TheManager::currentCarID;
    p.setFloat("DriveKM", startedDriveKM + drive.km);
    // Writes the starting total plus the whole visit so far, not an addition to the stored value,
    // so saving repeatedly does not count a stretch twice. With 120 at the start and 3.5 driven,
    // each save gives 123.5 until the car moves on.
    p.setFloat(TheManager::CarKey(car, "TotalDrive"), startedCarDriveKM + drive.km);
    p.setFloat(TheManager::CarKey(car, "TotalDrift"), startedDriftKM + driftKM);
    p.setFloat(TheManager::CarKey(car, "TotalJump"), startedJumpKM + jumpKM);
}

void MenuController::OnApplicationQuit() {
    SaveCurrentValues();
    TheManager::SaveMoney();
}

void MenuController::OpenMessage(const std::string& text) {
    if (Text* t = messageLabel.get()) t->text = text;
    if (GameObject* m = messageParent.get()) {
        m->SetActive(true);
        // One second for every five bytes of text, in whole seconds and at least one: 43 bytes
        // stay for 8 seconds, and 3 bytes divide to 0 and are raised to 1.
        StartSequence(CloseLater(*m, std::max(1.0f, float(text.size() / 5))));
    }
}

void MenuController::DisableMessage() {
    if (GameObject* m = messageParent.get()) m->SetActive(false);
}

// Takes a handle by value so that it lives on in the sequence through the wait, and checks it
// afterwards because the object may be gone. The wait is in scaled time, so it stands still while
// the shop holds the time scale at 0.
Sequence MenuController::CloseLater(Ref<GameObject> obj, float seconds) {
    co_await WaitScaled{seconds};
    if (GameObject* o = obj.get()) o->SetActive(false);
}

void MenuController::DescribeActions(ActionList& a) const {
    // Every operation a world trigger, an on-screen control or a scenario may call by name.
    a.Add("PauseGame", &MenuController::PauseGame);
    a.Add("PlayGame", &MenuController::PlayGame);
    a.Add("UseKM", &MenuController::UseKM);
    a.Add("UseMile", &MenuController::UseMile);
    a.Add("SetSoundFxVolume", &MenuController::SetSoundFxVolume);
    a.Add("SetAudioVolume", &MenuController::SetAudioVolume);
    a.Add("SetCameraViewDistance", &MenuController::SetCameraViewDistance);
    a.Add("BackGara", &MenuController::BackGara);
    a.Add("NoBackGara", &MenuController::NoBackGara);
    a.Add("YesBackGara", &MenuController::YesBackGara);
    a.Add("GoBackGaraWithCheckPoint", &MenuController::GoBackGaraWithCheckPoint);
    a.Add("RestartGameButton", &MenuController::RestartGameButton);
    // A second name for the same operation as RestartGameButton. Both names must stay, since
    // callers find operations by their text.
    a.Add("RestartFull", &MenuController::RestartGameButton);
    a.Add("ResetCar", &MenuController::ResetCar);
    a.Add("CashBonusAreaEnter", &MenuController::CashBonusAreaEnter);
    a.Add("CashBonusAreaExit", &MenuController::CashBonusAreaExit);
    a.Add("EnterNoGravityZone", &MenuController::EnterNoGravityZone);
    a.Add("ExitNoGravityZone", &MenuController::ExitNoGravityZone);
    a.Add("AudioReverbZoneEnter", &MenuController::AudioReverbZoneEnter);
    a.Add("AudioReverbZoneExit", &MenuController::AudioReverbZoneExit);
    a.Add("EnableCity", &MenuController::EnableCity);
    a.Add("DisableCity", &MenuController::DisableCity);
    a.Add("EnablePort", &MenuController::EnablePort);
    a.Add("DisablePort", &MenuController::DisablePort);
    a.Add("EnableAirport", &MenuController::EnableAirport);
    a.Add("DisableAirport", &MenuController::DisableAirport);
    a.Add("EnableOffroad", &MenuController::EnableOffroad);
    a.Add("DisableOffroad", &MenuController::DisableOffroad);
    a.Add("OpenRePairCar", &MenuController::OpenRePairCar);
    a.Add("RepairCarByCash", &MenuController::RepairCarByCash);
    a.Add("RepairCar", &MenuController::RepairCar);
    a.Add("RepairMesh", &MenuController::RepairMesh);
    a.Add("CloseNotEnoughtCash", &MenuController::CloseNotEnoughtCash);
    a.Add("HandleShowResultMoney", &MenuController::HandleShowResultMoney);
    a.Add("HandleShowResultDiamond", &MenuController::HandleShowResultDiamond);
    a.Add("CloseRewarded", &MenuController::CloseRewarded);
    a.Add("DisableMessage", &MenuController::DisableMessage);
    a.Add("ChangeCamera", &MenuController::ChangeCamera);
    a.Add("UseTPSCamera", &MenuController::UseTPSCamera);
    a.Add("UseHoodCamera", &MenuController::UseHoodCamera);
    a.Add("UseInsideCamera", &MenuController::UseInsideCamera);
    a.Add("UseCinematicCamera", &MenuController::UseCinematicCamera);
    a.Add("ChangeCinematicCameraPosition", &MenuController::ChangeCinematicCameraPosition);
    a.Add("DisableMainCamera", &MenuController::DisableMainCamera);
    a.Add("NextOtherView", &MenuController::NextOtherView);
    a.Add("HeadLightsButton", &MenuController::HeadLightsButton);
    a.Add("AbsButton", &MenuController::AbsButton);
    a.Add("EspButton", &MenuController::EspButton);
    a.Add("DriftGripButton", &MenuController::DriftGripButton);
    a.Add("GearUp", &MenuController::GearUp);
    a.Add("GearDown", &MenuController::GearDown);
    a.Add("ResetCarInputs", &MenuController::ResetCarInputs);
    a.Add("SaveCurrentValues", &MenuController::SaveCurrentValues);
    // Callable by triggers; this world has nothing for them to switch.
    a.Add("DisableTerrain", &MenuController::NoEffect);
    a.Add("ActivateTerrain", &MenuController::NoEffect);
    a.Add("DisableCityProps", &MenuController::NoEffect);
    a.Add("ActivateCityProps", &MenuController::NoEffect);
    // Other code adds its own operations through this list of functions, after the controller's
    // own.
    for (void (*more)(ActionList&) : moreActions) more(a);
}

// These names are what scenarios and dumps use after "FreeRoam.", so renaming one breaks its
// readers even though the code still compiles.
void MenuController::VisitFields(FieldVisitor& v) const {
    v("scoreToShow", scoreToShow);
    v("scoreType", scoreType);
    v("jumpActivated", jumpActivated);
    v("driftActivated", driftActivated);
    v("cashBonusActive", cashBonusActive);
    v("bonusCashTemp", bonusCashTemp);
    v("bestDriftScore", bestDriftScore);
    v("bestJumpScore", bestJumpScore);
    v("driftKM", driftKM);
    v("jumpKM", jumpKM);
    // The distance of this visit only; the stored total from before is not included.
    v("driveKM", drive.km);
    v("jumpsPaid", jumpsPaid);
    v("driftsPaid", driftsPaid);
    v("paused", paused);
    v("mileMultiplier", mileMultiplier);
    v("headLightsOn", headLightsOn);
    v("currentCameraMode", currentCameraMode);
    v("currentCameraModeNumber", currentCameraModeNumber);
    v("usingCinematicCamera", usingCinematicCamera);
    v("cinematicIndex", cinematicIndex);
    v("boosterCount", boosterCount);
    v("restartingCar", restartingCar);
    v("resetingCar", resetingCar);
    // The area flags are asked for at the time of the visit, through AreaShown, and not kept as
    // fields of their own.
    v("cityShown", AreaShown(WorldArea::city));
    v("portShown", AreaShown(WorldArea::port));
    v("airportShown", AreaShown(WorldArea::airport));
    v("offroadShown", AreaShown(WorldArea::offroad));
    if (challenges) challenges->VisitFields(v);
}

}  // namespace sl
