// The vehicle component's physics step: the drive train in its fixed order.
#include <cmath>

#include "platform/core/mathf.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

// ReadPhysics comes first because the steps below work from bodyReading and the wheels' stored
// readings, and WritePhysics comes last so that the commands they store go out in the same step.
// StepEngine must run before the gearbox, clutch and drift steps, which use the speeds it
// refreshes.
void VehicleController::PhysicsStep(float stepSeconds) {
    if (TheManager::menu) return;    // showroom cars stand still
    if (!(stepSeconds > 0)) return;  // also a step time that is not a number
    ReadPhysics();
    CreateWheels();

    StepGroundAndBody();
    if (!torquePairTaken_) TakeTorquePair();
    // Chosen afresh on each step, so a torque set elsewhere lasts only until this line. StepEngine
    // assigns speed further down, so the test sees the value from before that update: drifting at
    // 34 km/h takes the drift torque, at 35 the default.
    engineTorque = driftingNow && speed < 35 ? driftEngineTorque : defaultEngineTorque;
    UpdateGearCurves(*this);
    StepEngine(stepSeconds);
    // A car without control skips only gear choice and clutch. A gear change already under way
    // still finishes, because StepEngine advances it.
    if (canControl) {
        StepGearbox();
        StepClutchPhase(stepSeconds);
    }
    ApplyAntiRoll(FrontLeftWheelCollider.get(), FrontRightWheelCollider.get(),
                  RearLeftWheelCollider.get(), RearRightWheelCollider.get(),
                  antiRollFrontHorizontal, antiRollRearHorizontal, antiRollVertical);
    UpdateDriftVariables(*this, RearRightWheelCollider ? RearRightWheelCollider->sidewaysSlip() : 0,
                         speed);
    StepRevLimiter(*this);
    StepTurboAndNitrous(stepSeconds);
    UpdateBurnedTires();
    StepBodyHelpers(stepSeconds);
    StepSkidEffects();
    WritePhysics();
}

void VehicleController::StepEngine(float stepSeconds) {
    AdvanceEngineStart(*this, stepSeconds);
    if (AdvanceGearChange(*this, stepSeconds)) {
        if (onGearShifting) onGearShifting(false);
        // Reverse switches the lights on and a slow car in another direction switches them off;
        // from 10 km/h up there is no call and they stay as they were.
        if (onGearLights) {
            if (direction == -1)
                onGearLights(true);
            else if (speed < 10)
                onGearLights(false);
        }
    }

    // Metres per second to km/h: 10 m/s gives 36.
    speed = bodyReading.speed * 3.6f;
    forwardSpeedMs_ = bodyReading.forwardSpeed;
    UpdateSteeringLock(*this, speed);
    // Must come before the means below and in StepClutchPhase, which read the wheelRPMToSpeed set
    // here.
    for (VehicleWheel* w : Wheels()) w->UpdateWheelSpeed(bodyReading.scaleY);

    const PedalState pedals = Pedals();
    sleeping =
        std::fabs(speed) < 0.01f && std::fabs(steerInput) < 0.01f && std::fabs(pedals.gas) < 0.01f;

    // Every drive type other than FWD is measured on the rear pair.
    const float driven = wheelTypeChoise == WheelType::FWD
                             ? MeanWheelSpeed(FrontLeftWheelCollider, FrontRightWheelCollider)
                             : MeanWheelSpeed(RearLeftWheelCollider, RearRightWheelCollider);
    EngineSpeedInputs in;
    in.effectiveGas = pedals.gas;
    in.clutchInput = clutchInput;
    in.drivenWheelFactor =
        DrivenWheelFactor(driven, clutchInput, direction, CurrentGearTopSpeed(*this));
    in.stepSeconds = stepSeconds;
    StepEngineSpeed(*this, in);

    GearboxInputs g;
    g.speedKmh = speed;
    g.forwardSpeedMs = forwardSpeedMs_;
    g.effectiveBrake = pedals.brake;
    UpdateReversePermission(*this, g);
}

void VehicleController::StepGearbox() {
    GearboxInputs g;
    g.forwardSpeedMs = forwardSpeedMs_;
    g.speedKmh = speed;
    g.brakeInput = brakeInput;
    g.effectiveBrake = Pedals().brake;
    g.frontLeftRpm = FrontLeftWheelCollider ? FrontLeftWheelCollider->rpm() : 0.0f;
    g.automatic = Settings().useAutomaticGear;
    // The test asks whether a gear was chosen, not which one, so a chosen gear 0 is still passed
    // on.
    if (auto gear = ChooseGearChange(*this, g)) ChangeGear(*gear);
}

void VehicleController::StepClutchPhase(float stepSeconds) {
    UpdateIdleInput(*this);
    ClutchInputs c;
    c.currentGear = currentGear;
    c.changingGear = changingGear;
    c.NGear = NGear;
    c.cutGas = cutGas;
    c.handbrakeInput = handbrakeInput;
    c.effectiveGas = Pedals().gas;
    // Taken from the rear wheels whatever the drive type, unlike the driven speed in StepEngine.
    c.rearWheelSpeedKmh = MeanWheelSpeed(RearLeftWheelCollider, RearRightWheelCollider);
    c.launchSpeedKmh = LaunchSpeed(*this);
    c.stepSeconds = stepSeconds;
    StepClutch(*this, c);
}

// A missing wheel is left out of the mean instead of counting as zero: 40 km/h and no partner
// gives 40, not 20. With both missing the result is 0, which avoids dividing by zero.
float VehicleController::MeanWheelSpeed(const Ref<VehicleWheel>& a,
                                        const Ref<VehicleWheel>& b) const {
    float sum = 0;
    int n = 0;
    for (const auto* w : {a.get(), b.get()})
        if (w) {
            sum += w->wheelRPMToSpeed;
            ++n;
        }
    return n ? sum / float(n) : 0.0f;
}

}  // namespace sl
