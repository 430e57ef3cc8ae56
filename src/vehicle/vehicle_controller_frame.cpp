// The vehicle component's per-frame work: pedals, steering and the torques on each wheel.
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

void VehicleController::FrameStep(float frameSeconds) {
    if (TheManager::menu) return;
    if (!(frameSeconds > 0)) return;  // also a frame time that is not a number
    ReadPhysics();

    if (canControl && !Wrecked()) {
        if (permanentGas) gasInput = 1;
    } else {
        // A wrecked car (or one the game holds) neither accelerates nor brakes by pedal.
        gasInput = 0;
        brakeInput = 0;
    }
    // The braking push follows the pedal cut, so a wrecked car is not braked by a pedal it no
    // longer has.
    bodyCommand.relativeForce.z += BrakingPushForce(brakeInput, direction, speed, forwardSpeedMs_);
    blowTime += frameSeconds;
    UpdateSounds();
    StepAutoReset(*this, bodyReading, bodyCommand, speed, Settings().autoReset, frameSeconds);
    StepRepair(frameSeconds);
    SmoothSteering(*this, steerInput, speed);
    StepLaunch(*this, Pedals().gas, frameSeconds);
    ApplyWheels();
    WritePhysics();
}

// Every wheel's torques are set here in one place, so their order never depends on the order
// in which the wheel objects were created.
void VehicleController::ApplyWheels() {
    const AxleTorque split = MotorTorqueSplit(wheelTypeChoise, engineTorque, biasedWheelTorque);
    if (FrontLeftWheelCollider) ApplyMotorTorque(*FrontLeftWheelCollider, split.front);
    if (FrontRightWheelCollider) ApplyMotorTorque(*FrontRightWheelCollider, split.front);
    if (RearLeftWheelCollider) ApplyMotorTorque(*RearLeftWheelCollider, split.rear);
    if (RearRightWheelCollider) ApplyMotorTorque(*RearRightWheelCollider, split.rear);
    if (applyEngineTorqueToExtraRearWheelColliders)
        for (const auto& w : ExtraRearWheelsCollider)
            if (w) ApplyMotorTorque(*w, engineTorque);

    const float steer = FrontWheelSteerAngle(*this, currentGear);
    if (FrontLeftWheelCollider) FrontLeftWheelCollider->SetSteerAngle(steer);
    if (FrontRightWheelCollider) FrontRightWheelCollider->SetSteerAngle(steer);

    auto current = [](const Ref<VehicleWheel>& w) { return w ? w->brakeTorque() : 0.0f; };
    const WheelBrakes previous{current(FrontLeftWheelCollider), current(FrontRightWheelCollider),
                               current(RearLeftWheelCollider), current(RearRightWheelCollider)};
    const WheelBrakes b =
        BrakeTorques(brakeTorque, Pedals().brake, handbrakeInput, previous, *this);
    auto brake = [&](const Ref<VehicleWheel>& w, float torque) {
        if (w) w->SetBrakeTorque(ApplyAntiLock(*this, torque, w->forwardSlip(), handbrakeInput));
    };
    brake(FrontLeftWheelCollider, b.frontLeft);
    brake(FrontRightWheelCollider, b.frontRight);
    brake(RearLeftWheelCollider, b.rearLeft);
    brake(RearRightWheelCollider, b.rearRight);
}

void VehicleController::ApplyMotorTorque(VehicleWheel& w, float torqueNm) {
    const float t = ApplyTractionControl(*this, torqueNm, w.rpm(), w.forwardSlip(), engineTorque);
    MotorTorqueInputs in;
    in.speedKmh = speed;
    in.maxspeedKmh = maxspeed;
    in.engineRunning = engineRunning;
    in.clutchInput = clutchInput;
    in.effectiveGas = Pedals().gas;
    in.effectiveBoost = EffectiveBoostNow();
    in.curveFactor = CurrentGearTorqueFactor(*this, w.wheelRPMToSpeed * float(direction));
    in.direction = direction;
    w.SetMotorTorque(WheelMotorTorque(t, in));
}

}  // namespace sl

namespace sl {

void VehicleController::UpdateSounds() {
    // The layers follow the physics step they were tuned at, whatever the frame rate.
    StepEngineLayers(engineLayers,
                     EngineSoundTuning{minEngineSoundPitch, maxEngineSoundPitch,
                                       minEngineSoundVolume, maxEngineSoundVolume},
                     engineRunning, Pedals().gas, engineRPM, maxEngineRPM,
                     engine().time().fixedDeltaTime);
    ApplyEngineLayers(audio.engine, engineLayers);
    if (AudioSource* w = audio.wind.get()) {
        w->volume = WindVolume(speed, Settings().maxWindSoundVolume);
        w->pitch = GlobalRandom().Range(0.9f, 1.0f);
    }
    if (AudioSource* b = audio.brake.get()) {
        auto brakeOf = [](const Ref<VehicleWheel>& w) { return w ? w->brakeTorque() : 0.0f; };
        b->volume =
            BrakeVolume(brakeOf(FrontLeftWheelCollider), brakeOf(FrontRightWheelCollider),
                        brakeTorque, FrontLeftWheelCollider ? FrontLeftWheelCollider->rpm() : 0.0f,
                        direction, Settings().maxBrakeSoundVolume);
    }
    if (AudioSource* r = audio.reverse.get()) {
        if (direction == -1) {
            if (!r->isPlaying() && r->clip) r->Play();
            r->volume = r->pitch = Mathf::Clamp01(speed / 60);
        } else {
            r->Stop();
            r->volume = r->pitch = 0;
        }
    }
}

}  // namespace sl
