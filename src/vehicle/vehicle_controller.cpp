// The vehicle component's lifecycle, operations and read-outs.
#include "vehicle/vehicle_controller.h"

#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "state/the_manager.h"

namespace sl {

const VehicleSettings& VehicleController::Settings() const {
    static const VehicleSettings defaults;
    return settings ? *settings : defaults;
}

void VehicleController::Awake() {
    orgSteerAngle = steerAngle;
    UpdateGearCurves(*this);
    if (runEngineAtAwake || AIController) StartEngine();
}

void VehicleController::Start() { TakeTorquePair(); }

void VehicleController::TakeTorquePair() {
    // The garage's performance values have replaced the template's torque by now.
    defaultEngineTorque = engineTorque;
    driftEngineTorque = engineTorque * 1.3f;
    torquePairTaken_ = true;
}

void VehicleController::FixedUpdate() { PhysicsStep(engine().time().deltaTime); }
void VehicleController::Update() { FrameStep(engine().time().deltaTime); }

void VehicleController::StartEngine() { BeginEngineStart(*this); }
void VehicleController::KillEngine() { sl::KillEngine(static_cast<EngineModel&>(*this)); }
void VehicleController::KillOrStartEngine() {
    if (engineRunning)
        KillEngine();
    else
        StartEngine();
}

void VehicleController::ChangeGear(int gear) {
    if (Settings().useTelemetry) Log::Info("Shifted to: " + std::to_string(gear));
    BeginGearChange(*this, gear);
}

PedalState VehicleController::Pedals() const {
    return EffectivePedals(*this, *this, *this, Settings().useAutomaticGear);
}

float VehicleController::EffectiveBoostNow() const {
    return EffectiveBoost(*this, useNOS, NoS, Pedals().gas);
}

bool VehicleController::Wrecked() const {
    // A showroom car or a test car has no hit points of its own and is never wrecked.
    const StockCarProperties* scp = TheManager::scp.get();
    return scp && scp->hp <= 0;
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
    v("canControl", canControl);
}

void VehicleController::DescribeActions(ActionList& a) const {
    a.Add("StartEngine", &VehicleController::StartEngine);
    a.Add("KillEngine", &VehicleController::KillEngine);
    a.Add("KillOrStartEngine", &VehicleController::KillOrStartEngine);
    a.Add("ChangeGear", &VehicleController::ChangeGear);
}

}  // namespace sl
