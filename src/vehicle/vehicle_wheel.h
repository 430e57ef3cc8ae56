#pragma once
// The per-wheel component on each wheel collider: the wheel's rim speed and its grip state.
#include <memory>

#include "platform/core/component.h"
#include "vehicle/wheel_link.h"

namespace sl {

class VehicleWheel : public Component {
public:
    float wheelRPMToSpeed = 0;          // km/h, signed rim speed
    float orgForwardStiffness = 1;
    float orgSidewaysStiffness = 1;
    float defaultOrgForwardStiffnes = 1;
    float tractionHelpedSidewaysStiffness = 1;
    float minForwardStiffness = 0.75f, maxForwardStiffness = 1;
    float minSidewaysStiffness = 0.75f, maxSidewaysStiffness = 1;

    // The wheel of the physics layer this component drives.
    void SetLink(std::unique_ptr<WheelLink> link) { link_ = std::move(link); }
    WheelLink* link() const { return link_.get(); }

    // The rim speed from the wheel's rpm (0 without a wheel).
    void UpdateWheelSpeed(float bodyScaleY);

    // Reads (0 without a wheel) and guarded writes: a value that is not a number is written as
    // 0, and the brake is never negative.
    float rpm() const { return link_ ? link_->rpm() : 0.0f; }
    float forwardSlip() const;
    float sidewaysSlip() const;
    float brakeTorque() const { return link_ ? link_->brakeTorque() : 0.0f; }
    void SetMotorTorque(float torqueNm);
    void SetBrakeTorque(float torqueNm);
    void SetSteerAngle(float degrees);

    void VisitFields(FieldVisitor& v) const override;

private:
    std::unique_ptr<WheelLink> link_;
};

}  // namespace sl
