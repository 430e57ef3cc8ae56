// Steering lock, smoothing and drift read-outs.
#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/steering.h"

namespace sl {

// Works on a SteeringModel that the caller owns. Speed sets the lock, the driver's input is
// smoothed into _steerInput, and the wheel angle is the product of the two, clamped to the lock.
// The drift angle taken from the rear wheel's slip feeds back into that product as counter-steer.
void UpdateSteeringLock(SteeringModel& s, float speedKmh) {
    float t = 0;
    if (s.highspeedsteerAngleAtspeed > 0)
        t = Mathf::Clamp01(speedKmh / s.highspeedsteerAngleAtspeed);
    else
        t = speedKmh > 0 ? 1.0f : 0.0f;  // the high-speed lock applies as soon as the car moves
    s.steerAngle = Mathf::Lerp(s.orgSteerAngle, s.highspeedsteerAngle, t);
}

void SmoothSteering(SteeringModel& s, float steerInput, float speedKmh) {
    if (!s.steerAngleSensitivityAdjuster || std::fabs(steerInput) <= std::fabs(s._steerInput) ||
        !(speedKmh > 0)) {
        s._steerInput = steerInput;
        return;
    }
    // At 60 km/h the applied steering moves by at most 0.05 per call, so centre to full takes 20
    // calls.
    s._steerInput = Mathf::MoveTowards(s._steerInput, steerInput, 3 / speedKmh);
}

float FrontWheelSteerAngle(const SteeringModel& s, int currentGear) {
    float a = s._steerInput;
    if (s.applyCounterSteering && currentGear != 0) a += s.driftAngle;
    const float lock = std::fabs(s.steerAngle);
    return Mathf::Clamp(s.steerAngle * a, -lock, lock);
}

void UpdateDriftVariables(SteeringModel& s, float rearRightSidewaysSlip, float speedKmh) {
    const float slip = rearRightSidewaysSlip;
    // driftingNow still holds the previous call's verdict here, so the angle first appears one
    // call after the slip passes 0.25.
    s.driftAngle = speedKmh > 1 && s.driftingNow ? slip * 0.75f : 0.0f;
    s.driftingNow = std::fabs(slip) > 0.25f;
}

}  // namespace sl
