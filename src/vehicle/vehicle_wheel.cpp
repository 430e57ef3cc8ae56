// The wheel component's reads and guarded writes.
#include <cmath>

#include "vehicle/vehicle_wheel.h"

namespace sl {

namespace {
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

void VehicleWheel::UpdateWheelSpeed(float bodyScaleY) {
    wheelRPMToSpeed = link_ ? Finite(link_->rpm() * link_->radius() / 2.9f * bodyScaleY) : 0.0f;
}

float VehicleWheel::forwardSlip() const {
    return link_ && link_->isGrounded() ? Finite(link_->forwardSlip()) : 0.0f;
}

float VehicleWheel::sidewaysSlip() const {
    return link_ && link_->isGrounded() ? Finite(link_->sidewaysSlip()) : 0.0f;
}

void VehicleWheel::SetMotorTorque(float torqueNm) {
    if (link_) link_->SetMotorTorque(Finite(torqueNm));
}

void VehicleWheel::SetBrakeTorque(float torqueNm) {
    if (link_) link_->SetBrakeTorque(std::fmax(Finite(torqueNm), 0.0f));
}

void VehicleWheel::SetSteerAngle(float degrees) {
    if (link_) link_->SetSteerAngle(Finite(degrees));
}

void VehicleWheel::VisitFields(FieldVisitor& v) const {
    v("wheelRPMToSpeed", wheelRPMToSpeed);
    v("orgForwardStiffness", orgForwardStiffness);
    v("orgSidewaysStiffness", orgSidewaysStiffness);
    v("tractionHelpedSidewaysStiffness", tractionHelpedSidewaysStiffness);
}

}  // namespace sl
