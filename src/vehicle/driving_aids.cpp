// Traction control, anti-lock and the stability check.
#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/driving_aids.h"

namespace sl {

namespace {
float FiniteOr0(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
}  // namespace

float ApplyTractionControl(DrivingAids& a, float torqueNm, float wheelRpm, float forwardSlip,
                           float engineTorqueNm) {
    if (!a.TCS || std::fabs(wheelRpm) < 100) {
        a.TCSAct = false;
        return torqueNm;
    }
    const float s = FiniteOr0(forwardSlip);
    const float t = torqueNm;
    // The cut is bounded by the torque itself as well as by the engine torque, so that a strong
    // setting or a large slip can take the drive to zero but not past it.
    const float limit = std::fmin(std::fabs(t), std::fabs(engineTorqueNm));
    float cut = 0;  // how much of |t| is taken away
    if (s > 0.25f) {
        a.TCSAct = true;
        cut = Mathf::Clamp(s * std::fabs(t) * a.TCSStrength, 0.0f, limit);
    } else {
        a.TCSAct = false;
        cut = -Mathf::Clamp(s * std::fabs(t) * a.TCSStrength, -limit, 0.0f);
    }
    return t >= 0 ? t - cut : t + cut;
}

float ApplyAntiLock(DrivingAids& a, float brakeTorqueNm, float forwardSlip, float handbrakeInput) {
    if (!a.ABS || handbrakeInput > 0.1f) return brakeTorqueNm;
    if (std::fabs(FiniteOr0(forwardSlip)) * Mathf::Clamp01(brakeTorqueNm) >= a.ABSThreshold) {
        a.ABSAct = true;
        return 0;
    }
    a.ABSAct = false;
    return brakeTorqueNm;
}

void UpdateStability(DrivingAids& a, float frontLeft, float frontRight, float rearLeft,
                     float rearRight) {
    a.frontSlip = FiniteOr0(frontLeft) + FiniteOr0(frontRight);
    a.rearSlip = FiniteOr0(rearLeft) + FiniteOr0(rearRight);
    a.overSteering = std::fabs(a.frontSlip) >= a.ESPThreshold;
    a.underSteering = std::fabs(a.rearSlip) >= a.ESPThreshold;
    a.ESPAct = a.overSteering || a.underSteering;
}

}  // namespace sl
