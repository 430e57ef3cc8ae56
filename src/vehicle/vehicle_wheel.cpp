// The wheel component: creation, rim speed, reads and guarded writes.
#include <cmath>

#include "vehicle/vehicle_wheel.h"

#include "platform/core/transform.h"

namespace sl {

namespace {
float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
}  // namespace

void VehicleWheel::CreateWheel(float bodyMassKg, bool drivenAxle) {
    if (created || !link_) return;
    created = true;
    if (std::isfinite(bodyMassKg) && bodyMassKg > 0) link_->SetMass(bodyMassKg / 15);
    forwardFrictionCurve = startForwardFrictionCurve = link_->forwardFriction();
    sidewaysFrictionCurve = startSidewaysFrictionCurve = link_->sidewaysFriction();
    orgForwardStiffness = forwardFrictionCurve.stiffness;
    orgSidewaysStiffness = sidewaysFrictionCurve.stiffness;
    if (drivenAxle) orgForwardStiffness *= 1.1f;
    defaultOrgForwardStiffnes = orgForwardStiffness;
    startForceAppPointDistance = link_->forceAppPointDistance();
}

void VehicleWheel::UpdateWheelSpeed(float bodyScaleY) {
    wheelRPMToSpeed = link_ ? Finite(link_->rpm() * link_->radius() / 2.9f * bodyScaleY) : 0.0f;
}

void VehicleWheel::UpdateStiffnessWindow(float carSpeedKmh) {
    orgForwardStiffness = carSpeedKmh > 16 && carSpeedKmh < 34 ? 1.0f : defaultOrgForwardStiffnes;
}

bool VehicleWheel::UpdateSmoke(float smokeSlip) {
    const bool now =
        isGrounded() && std::fabs(forwardSlip()) + std::fabs(sidewaysSlip()) > smokeSlip;
    const bool changed = now != smoking;
    smoking = now;
    return changed;
}

float VehicleWheel::forwardSlip() const {
    return link_ && link_->isGrounded() ? Finite(link_->forwardSlip()) : 0.0f;
}

float VehicleWheel::sidewaysSlip() const {
    return link_ && link_->isGrounded() ? Finite(link_->sidewaysSlip()) : 0.0f;
}

Vec3 VehicleWheel::contactPoint() const {
    if (!link_) return transform().Position();
    return link_->worldPosition() - transform().Up() * link_->radius();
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
    v("sandSet", sandSet);
    v("offroadSet", offroadSet);
}

}  // namespace sl
