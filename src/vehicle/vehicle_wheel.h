#pragma once
// The per-wheel component on each wheel collider: the wheel's rim speed, its grip on the ground
// under it (by material, with the drift friction) and its off-road count.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "vehicle/offroad.h"
#include "vehicle/wheel_link.h"

namespace sl {

struct GroundMaterials;

class VehicleWheel : public Component, public WheelGroundCount {
  public:
    float wheelRPMToSpeed = 0;  // km/h, signed rim speed
    float orgForwardStiffness = 1;
    float orgSidewaysStiffness = 1;
    float defaultOrgForwardStiffnes = 1;
    float tractionHelpedSidewaysStiffness = 1;
    float minForwardStiffness = 0.75f, maxForwardStiffness = 1;
    float minSidewaysStiffness = 0.75f, maxSidewaysStiffness = 1;

    LinkFrictionCurve forwardFrictionCurve, sidewaysFrictionCurve;            // working curves
    LinkFrictionCurve startForwardFrictionCurve, startSidewaysFrictionCurve;  // at creation
    float startForceAppPointDistance = 0;
    bool created = false;

    // What the ground gives this wheel now (for particles and sounds): the matching entry's
    // particles, sound and slip, empty when no entry applies.
    std::string groundParticles, groundSound;
    float groundSlip = 0;
    bool smoking = false;  // slipping enough to raise tyre smoke

    // The wheel of the physics layer this component drives.
    void SetLink(std::unique_ptr<WheelLink> link) { link_ = std::move(link); }
    WheelLink* link() const { return link_.get(); }

    // Takes the collider's values as the wheel's own: its mass from the car body's, its curves
    // as the working and start curves, the stiffnesses (10 % more forward grip on a driven
    // axle). Runs once; later calls do nothing.
    void CreateWheel(float bodyMassKg, bool drivenAxle);

    // The rim speed from the wheel's rpm (0 without a wheel).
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

    // Reads (0 without a wheel) and guarded writes: a value that is not a number is written as
    // 0, and the brake is never negative.
    float rpm() const { return link_ ? link_->rpm() : 0.0f; }
    bool isGrounded() const { return link_ && link_->isGrounded(); }
    std::string groundMaterial() const {
        return link_ && link_->isGrounded() ? link_->groundMaterial() : std::string();
    }
    float forwardSlip() const;
    float sidewaysSlip() const;
    // Where the tyre meets the ground: the rim's lowest point along the wheel's up axis (the
    // wheel's own object when it has no wheel).
    Vec3 contactPoint() const;
    float brakeTorque() const { return link_ ? link_->brakeTorque() : 0.0f; }
    float steerAngle() const { return link_ ? link_->steerAngle() : 0.0f; }
    void SetMotorTorque(float torqueNm);
    void SetBrakeTorque(float torqueNm);
    void SetSteerAngle(float degrees);

    void VisitFields(FieldVisitor& v) const override;

  private:
    void WriteCurves(float forwardStiffness, float sidewaysStiffness, bool driftMode,
                     float sidewaysVelocityMs, bool rear);
    std::unique_ptr<WheelLink> link_;
};

// The drift friction of one wheel: the curve values fall as the car slides sideways faster.
// `x` is the body's sideways velocity (m/s).
void DriftFriction(LinkFrictionCurve& forward, LinkFrictionCurve& sideways, float x, bool rear,
                   const VehicleWheel& w);

}  // namespace sl
