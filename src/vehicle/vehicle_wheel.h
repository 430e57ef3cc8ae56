#pragma once
// The per-wheel component on each wheel collider: the wheel's exchange with the physics (its
// reading and its command), its rim speed, its grip on the ground under it (by material, with the
// drift friction), its off-road count and its skid effects' preset for that ground.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "vehicle/offroad.h"
#include "wheels/skid_effects.h"
#include "wheels/wheel_exchange.h"

namespace sl {

struct GroundMaterials;
class WheelCollider;

class VehicleWheel : public Component, public WheelGroundCount {
  public:
    float wheelRPMToSpeed = 0;  // km/h, signed rim speed
    float orgForwardStiffness = 1;
    float orgSidewaysStiffness = 1;
    float defaultOrgForwardStiffnes = 1;
    float tractionHelpedSidewaysStiffness = 1;
    float minForwardStiffness = 0.75f, maxForwardStiffness = 1;
    float minSidewaysStiffness = 0.75f, maxSidewaysStiffness = 1;

    WheelFrictionCurve forwardFrictionCurve, sidewaysFrictionCurve;            // working curves
    WheelFrictionCurve startForwardFrictionCurve, startSidewaysFrictionCurve;  // at creation
    float startForceAppPointDistance = 0;
    bool created = false;
    bool smoking = false;  // slipping enough to raise tyre smoke

    // The wheel collider this component drives; without one (the vehicle tests) the reading is
    // whatever was written into it and the command is only kept.
    Ref<WheelCollider> collider;
    WheelReading reading;  // the wheel's last physics step
    WheelCommand command;  // what the car asks of it
    // The skid effects of the ground under the wheel now (particles, sound, slip), and the
    // effects component the car steps with it (none on showroom cars).
    SkidPreset skid = NoGroundSkid();
    Ref<SkidEffects> effects;

    // A ground without an entry has no slip of its own; this stands in for laying marks.
    static constexpr float kNoGroundSlip = 0.25f;
    static SkidPreset NoGroundSkid() { return {"", "", kNoGroundSlip}; }

    // Takes `wheel` as this wheel's collider, its present inputs as the command.
    void Connect(WheelCollider& wheel);
    // The exchange with the collider (nothing without one).
    void Read();
    void Write();

    // Takes the collider's values as the wheel's own: its mass from the car body's, its curves
    // as the working and start curves, the stiffnesses (10 % more forward grip on a driven
    // axle). Runs once; later calls do nothing.
    void CreateWheel(float bodyMassKg, bool drivenAxle);

    // The rim speed from the wheel's rpm.
    void UpdateWheelSpeed(float bodyScaleY);
    // The forward grip a car of this speed gets: full grip from 16 to 34 km/h (pulling away
    // from a roll), the wheel's own outside it.
    void UpdateStiffnessWindow(float carSpeedKmh);

    // The ground friction of this step: the material's entry (or the terrain texture's), else
    // the wheel's own stiffnesses; in drift mode the drift friction on top. `sidewaysVelocityMs`
    // is the body's velocity along its right axis; `rear` says which axle the wheel is on.
    void ApplyGroundFriction(const GroundMaterials& g, bool driftMode, float sidewaysVelocityMs,
                             bool rear, bool burnedTires);
    // Smoke from the summed slip; returns whether the state changed.
    bool UpdateSmoke(float smokeSlip);

    float rpm() const { return reading.rpm; }
    bool isGrounded() const { return reading.grounded; }
    float forwardSlip() const { return reading.forwardSlip; }
    float sidewaysSlip() const { return reading.sidewaysSlip; }
    float brakeTorque() const { return command.brakeTorque; }
    float steerAngle() const { return command.steerAngle; }
    void SetMotorTorque(float torqueNm) { command.motorTorque = torqueNm; }
    // A brake never drives the wheel: below zero counts as none.
    void SetBrakeTorque(float torqueNm) { command.brakeTorque = torqueNm > 0 ? torqueNm : 0.0f; }
    void SetSteerAngle(float degrees) { command.steerAngle = degrees; }

    void VisitFields(FieldVisitor& v) const override;

  private:
    void WriteCurves(float forwardStiffness, float sidewaysStiffness, bool driftMode,
                     float sidewaysVelocityMs, bool rear);
};

// The drift friction of one wheel: the curve values fall as the car slides sideways faster.
// `x` is the body's sideways velocity (m/s).
void DriftFriction(WheelFrictionCurve& forward, WheelFrictionCurve& sideways, float x, bool rear,
                   const VehicleWheel& w);

}  // namespace sl
