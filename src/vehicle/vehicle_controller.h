#pragma once
// The vehicle physics component on every car.
//
// The car is made of small parts, each a plain struct with its tuning and state: the driver's
// inputs, the engine, the clutch, the gearbox, the steering and the driving aids. The component
// is all of them at once (it derives from each), so the rest of the game reads and writes the
// familiar flat names (`vehicleController.engineTorque`, `.currentGear`, `.gasInput`) while each
// part keeps its own header, its own per-step function and its own tests. PhysicsStep and
// FrameStep are the two short functions that run the parts in order.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "vehicle/clutch.h"
#include "vehicle/driver_inputs.h"
#include "vehicle/driving_aids.h"
#include "vehicle/engine_model.h"
#include "vehicle/gearbox.h"
#include "vehicle/steering.h"
#include "vehicle/vehicle_settings.h"
#include "vehicle/vehicle_wheel.h"
#include "vehicle/wheel_link.h"
#include "vehicle/wheel_torques.h"

namespace sl {

class VehicleController : public Component,
                          public DriverInputs,
                          public EngineModel,
                          public Clutch,
                          public Gearbox,
                          public SteeringModel,
                          public DrivingAids {
public:
    // ---- wheels ----
    Ref<VehicleWheel> FrontLeftWheelCollider, FrontRightWheelCollider;
    Ref<VehicleWheel> RearLeftWheelCollider, RearRightWheelCollider;
    std::vector<Ref<VehicleWheel>> allWheelColliders;
    std::vector<Ref<VehicleWheel>> ExtraRearWheelsCollider;
    bool applyEngineTorqueToExtraRearWheelColliders = true;
    WheelType wheelTypeChoise = WheelType::RWD;
    float biasedWheelTorque = 100;  // per cent of the torque on the rear axle for BIASED

    // ---- brakes and read-outs ----
    float brakeTorque = 2000;  // N·m, full brake per wheel
    float speed = 0;           // km/h, body speed
    bool sleeping = false;     // nothing moves: wheel visuals may rest

    // ---- helpers (the strengths are handed over by the garage's performance model) ----
    bool steeringHelper = true;
    float steerHelperLinearVelStrength = 0.1f;
    float steerHelperAngularVelStrength = 0.1f;
    bool tractionHelper = true;
    float tractionHelperStrength = 0.1f;
    float antiRollFrontHorizontal = 5000, antiRollRearHorizontal = 5000, antiRollVertical = 0;

    // ---- the game's additions ----
    float defaultEngineTorque = 0, driftEngineTorque = 0;  // N·m, outside and inside slow drifts
    float NoS = 100;              // nitrous units
    float NoSConsumption = 25;    // units per second of boost
    bool useNOS = false;
    bool useTurbo = false;
    float turboLevelMultiplier = 0;
    float turboBoost = 0;
    float maxEngineSoundPitch = 1.5f, minEngineSoundPitch = 0.75f;
    float maxEngineSoundVolume = 1, minEngineSoundVolume = 0.05f;

    // The shared settings; a car without them uses the defaults.
    std::shared_ptr<const VehicleSettings> settings;
    const VehicleSettings& Settings() const;

    // The car's body in the physics layer.
    void SetBody(std::unique_ptr<VehicleBodyLink> body) { body_ = std::move(body); }

    // ---- operations ----
    void StartEngine();
    void KillEngine();
    void KillOrStartEngine();
    // The timed change to `gear` (-1 = reverse), as the gear-up and gear-down controls ask.
    void ChangeGear(int gear);

    PedalState Pedals() const;
    float EffectiveBoostNow() const;

    // One physics step and one frame, in the drive train's order. Both do nothing in the
    // garage, and a step or frame of zero (or less) seconds changes nothing.
    void PhysicsStep(float stepSeconds);
    void FrameStep(float frameSeconds);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;
    void DescribeActions(ActionList& a) const override;

private:
    void StepEngine(float stepSeconds);
    void StepGearbox();
    void StepClutchPhase(float stepSeconds);
    void ApplyWheels();
    void ApplyMotorTorque(VehicleWheel& w, float torqueNm);
    float MeanWheelSpeed(const Ref<VehicleWheel>& a, const Ref<VehicleWheel>& b) const;
    bool Wrecked() const;
    // The normal and the slow-drift torque, from the torque the car starts with.
    void TakeTorquePair();

    std::unique_ptr<VehicleBodyLink> body_;
    float forwardSpeedMs_ = 0;
    bool torquePairTaken_ = false;
};

}  // namespace sl
