// The wheel component: its exchange with the collider, creation and rim speed.
#include "vehicle/vehicle_wheel.h"

#include <cmath>

#include "platform/physics/wheel_collider.h"
#include "wheels/physics_adapter.h"

namespace sl {

// The command starts from the collider's own inputs, so a Write before the car changes anything
// hands the same values back. The closing Read gives the wheel a reading straight away.
void VehicleWheel::Connect(WheelCollider& wheel) {
    collider = wheel;
    command = CommandOf(wheel);
    Read();
}

void VehicleWheel::Read() {
    if (const WheelCollider* w = collider.get()) ReadWheel(*w, reading);
}

void VehicleWheel::Write() {
    if (WheelCollider* w = collider.get()) WriteWheel(*w, command);
}

// Needs Connect first when there is a collider, because all the start values are copied out of
// command.
void VehicleWheel::CreateWheel(float bodyMassKg, bool drivenAxle) {
    if (created) return;
    created = true;
    // A 1500 kg body gives a 100 kg wheel; without a positive body mass the wheel keeps its
    // present mass.
    if (bodyMassKg > 0) command.mass = bodyMassKg / 15;
    forwardFrictionCurve = startForwardFrictionCurve = command.forwardFriction;
    sidewaysFrictionCurve = startSidewaysFrictionCurve = command.sidewaysFriction;
    orgForwardStiffness = forwardFrictionCurve.stiffness;
    orgSidewaysStiffness = sidewaysFrictionCurve.stiffness;
    // Raised before the default is saved, so UpdateStiffnessWindow restores the value with the
    // driven-axle gain included. The curves themselves keep the plain stiffness.
    if (drivenAxle) orgForwardStiffness *= 1.1f;
    defaultOrgForwardStiffnes = orgForwardStiffness;
    startForceAppPointDistance = command.forceAppPointDistance;
}

void VehicleWheel::UpdateWheelSpeed(float bodyScaleY) {
    // At body scale 1, 290 rpm on a 0.3 m wheel gives 30.
    wheelRPMToSpeed = reading.rpm * reading.radius / 2.9f * bodyScaleY;
}

void VehicleWheel::UpdateStiffnessWindow(float carSpeedKmh) {
    // Both limits are exclusive: at exactly 16 or 34 km/h the wheel's own value applies.
    orgForwardStiffness = carSpeedKmh > 16 && carSpeedKmh < 34 ? 1.0f : defaultOrgForwardStiffnes;
}

bool VehicleWheel::UpdateSmoke(float smokeSlip) {
    // Slips of 0.25 and 0.2 add up to 0.45 and pass a limit of 0.4, though neither would alone. A
    // wheel off the ground never smokes.
    const bool now = reading.grounded &&
                     std::fabs(reading.forwardSlip) + std::fabs(reading.sidewaysSlip) > smokeSlip;
    const bool changed = now != smoking;
    smoking = now;
    return changed;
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
