// The vehicle component's lifecycle, operations and read-outs.
#include "vehicle/vehicle_controller.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "state/the_manager.h"
#include "wheels/physics_adapter.h"

namespace sl {

// Joins the vehicle's models into one component. Awake prepares steering, gears, engine and body
// limits; Start takes the torque values and creates wheels, deformation and sound; after that the
// two update callbacks pass the elapsed time to PhysicsStep and FrameStep. ReadPhysics copies the
// body and wheels into readings and WritePhysics sends commands back, so the code between them can
// work on plain values. Drive stores the driver's inputs and turns held gear buttons into single
// shifts. A car without settings uses one shared set of defaults.
const VehicleSettings& VehicleController::Settings() const {
    static const VehicleSettings defaults;
    return settings ? *settings : defaults;
}

void VehicleController::Awake() {
    if (Settings().overrideFixedTimeStep) engine().time().fixedDeltaTime = Settings().fixedTimeStep;
    bodyCommand.maxAngularVelocity = Settings().maxAngularVelocity;
    // Kept as the low-speed lock, because UpdateSteeringLock overwrites steerAngle and eases away
    // from this value.
    orgSteerAngle = steerAngle;
    UpdateGearCurves(*this);
    if (runEngineAtAwake || AIController) StartEngine();
    ApplyDriftSetUp();
    // The body may not be attached yet; SetBody then applies the angular limit itself.
    if (Rigidbody* b = rigidbody.get()) ApplyBody(*b, bodyCommand);
}

// Reads the body at once, so bodyReading describes the new body before the next ReadPhysics. The
// angular limit and drag are set directly on it, whether or not Awake has already run.
void VehicleController::SetBody(Rigidbody& body) {
    rigidbody = body;
    ReadBody(body, bodyReading);
    body.SetMaxAngularVelocity(Settings().maxAngularVelocity);
    body.SetDrag(TheManager::defaultRigidDrag);
}

// Refreshes the readings that the vehicle code and the chase camera use. A missing wheel is
// skipped, so its car can still be read.
void VehicleController::ReadPhysics() {
    if (const Rigidbody* b = rigidbody.get()) ReadBody(*b, bodyReading);
    for (const Ref<VehicleWheel>* w : {&FrontLeftWheelCollider, &FrontRightWheelCollider,
                                       &RearLeftWheelCollider, &RearRightWheelCollider})
        if (*w) (*w)->Read();
    for (const auto& w : ExtraRearWheelsCollider)
        if (w) w->Read();
}

// Counterpart of ReadPhysics: the wheels' commands go out first, the body's last.
void VehicleController::WritePhysics() {
    for (const Ref<VehicleWheel>* w : {&FrontLeftWheelCollider, &FrontRightWheelCollider,
                                       &RearLeftWheelCollider, &RearRightWheelCollider})
        if (*w) (*w)->Write();
    for (const auto& w : ExtraRearWheelsCollider)
        if (w) w->Write();
    if (Rigidbody* b = rigidbody.get()) ApplyBody(*b, bodyCommand);
}

void VehicleController::Drive(const DriverInput& in) {
    gasInput = in.throttle;
    brakeInput = in.brake;
    steerInput = in.steer;
    handbrakeInput = in.handbrake;
    // The nitrous button pushes the boost input from its resting 1 to 2.5 (past the 1.5 at which
    // the tank is used).
    boostInput = 1 + 1.5f * in.nitro;
    // Compared with the previous call's button state, so a held button shifts once. With
    // totalGears 5 the highest gear is 4, as gears count from 0.
    if (in.gearUp && !gearUpHeld_ && currentGear < totalGears - 1) ChangeGear(currentGear + 1);
    // From gear 0 this asks for -1. Once direction is -1 it keeps asking for -1 and never goes
    // lower.
    if (in.gearDown && !gearDownHeld_) ChangeGear(direction == -1 ? -1 : currentGear - 1);
    // Stored after both tests, which need the state from the call before.
    gearUpHeld_ = in.gearUp;
    gearDownHeld_ = in.gearDown;
}

void VehicleController::Start() {
    // Comes first so that the pair is taken from engineTorque before the other set-up steps run.
    TakeTorquePair();
    CreateWheels();
    SetUpDeformation();
    // Showroom cars are silent and make no sources at all.
    if (!TheManager::menu)
        audio = CreateVehicleAudio(gameObject(), Settings(), engine().resources(), engineClips);
}

void VehicleController::TakeTorquePair() {
    // The garage's performance values have replaced the template's torque by now.
    defaultEngineTorque = engineTorque;
    // An engineTorque of 300 gives 390 for drifting.
    driftEngineTorque = engineTorque * 1.3f;
    torquePairTaken_ = true;
}

void VehicleController::FixedUpdate() {
    PhysicsStep(engine().time().deltaTime);
}
void VehicleController::Update() {
    FrameStep(engine().time().deltaTime);
}

void VehicleController::StartEngine() {
    BeginEngineStart(*this);
}
void VehicleController::KillEngine() {
    // The sl:: prefix is needed because the plain name would find this member function, which
    // takes no argument. The cast picks out the engine part of the vehicle.
    sl::KillEngine(static_cast<EngineModel&>(*this));
}
void VehicleController::KillOrStartEngine() {
    if (engineRunning)
        KillEngine();
    else
        StartEngine();
}

// Logs the shift if telemetry is on, plays one randomly picked clip unless the car is in the menu,
// and then begins the change. The gear itself is passed on as given, so limits such as the top
// gear are up to the caller, as in Drive.
void VehicleController::ChangeGear(int gear) {
    if (Settings().useTelemetry) Log::Info("Shifted to: " + std::to_string(gear));
    const auto& clips = Settings().gearShiftingClips;
    if (!clips.empty() && !TheManager::menu) {
        const std::string& path = clips[size_t(GlobalRandom().Range(0, int(clips.size())))];
        // A clip that cannot be loaded only costs the sound; the gear still changes.
        if (auto clip = engine().resources().load<AudioClip>(path)) {
            // Each shift gets its own object under the car, so quick shifts can overlap without
            // cutting each other off.
            GameObject& o = engine().CreateObject("Gear Shifting AudioSource", &gameObject());
            AudioSource& s = o.AddComponent<AudioSource>();
            s.minDistance = 0;
            s.maxDistance = 0.5f;
            s.volume = Settings().maxGearShiftingSoundVolume;
            s.PlayOneShot(clip);
            // Removal waits for the clip's length, so the sound can play out.
            engine().Destroy(o, clip->length());
        }
    }
    BeginGearChange(*this, gear);
    // Called after the change has begun, so a listener sees the vehicle already in that state.
    if (onGearShifting) onGearShifting(true);
}

// The vehicle is passed three times because it serves as three of the models that EffectivePedals
// reads.
PedalState VehicleController::Pedals() const {
    return EffectivePedals(*this, *this, *this, Settings().useAutomaticGear);
}

float VehicleController::EffectiveBoostNow() const {
    // The wheels get the nitrous only on the terms the tank is used on: a boost that has not
    // started needs more than the start amount, so 3..5 units give no boost without using any.
    return EffectiveBoost(*this, useNOS, NoS, Pedals().gas, nosSet ? kNosStartUnits : kNosRunUnits);
}

// With no callback set the car counts as not wrecked.
bool VehicleController::Wrecked() const {
    return isWrecked && isWrecked();
}

void VehicleController::VisitFields(FieldVisitor& v) const {
    v("speed", speed);
    v("currentGear", currentGear);
    v("totalGears", totalGears);
    v("direction", direction);
    v("engineRPM", engineRPM);
    v("maxEngineRPM", maxEngineRPM);
    v("changingGear", changingGear);
    v("engineRunning", engineRunning);
    v("engineTorque", engineTorque);
    v("maxspeed", maxspeed);
    v("gasInput", gasInput);
    v("brakeInput", brakeInput);
    v("steerInput", steerInput);
    v("handbrakeInput", handbrakeInput);
    v("boostInput", boostInput);
    v("clutchInput", clutchInput);
    v("cutGas", cutGas);
    v("steerAngle", steerAngle);
    v("driftingNow", driftingNow);
    v("driftAngle", driftAngle);
    v("ABS", ABS);
    v("TCS", TCS);
    v("ESP", ESP);
    v("ABSAct", ABSAct);
    v("TCSAct", TCSAct);
    v("ESPAct", ESPAct);
    v("NoS", NoS);
    v("sandValue", sandValue);
    v("offroadValue", offroadValue);
    v("turboBoost", turboBoost);
    v("totalTireSlip", totalTireSlip);
    v("canControl", canControl);
}

// Makes these operations callable by name; ChangeGear is the one that takes an argument.
void VehicleController::DescribeActions(ActionList& a) const {
    a.Add("StartEngine", &VehicleController::StartEngine);
    a.Add("KillEngine", &VehicleController::KillEngine);
    a.Add("KillOrStartEngine", &VehicleController::KillOrStartEngine);
    a.Add("ChangeGear", &VehicleController::ChangeGear);
}

}  // namespace sl
