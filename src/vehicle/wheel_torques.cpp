// Torque split, brakes and the braking push.
#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/driving_aids.h"
#include "vehicle/wheel_torques.h"

namespace sl {

// For BIASED the share is a percentage of the rear: 200 N·m at 60 gives 80 at the front and 120 at
// the rear. The clamp keeps either side from turning negative.
AxleTorque MotorTorqueSplit(WheelType type, float engineTorqueNm, float biasedWheelTorque) {
    const float t = engineTorqueNm;
    switch (type) {
        case WheelType::FWD:
            return {t, 0};
        case WheelType::RWD:
            return {0, t};
        case WheelType::AWD:
            return {t * 0.5f, t * 0.5f};
        case WheelType::BIASED: {
            const float rear = Mathf::Clamp(biasedWheelTorque, 0.0f, 100.0f);
            return {t * (100 - rear) / 100, t * rear / 100};
        }
    }
    // Reached when the value is none of the four enumerators, for instance after a cast from a
    // stored number; it then counts as rear drive.
    return {0, t};
}

float WheelMotorTorque(float torqueNm, const MotorTorqueInputs& in) {
    // The test is strict, so a car at exactly its top speed still pulls.
    if (in.speedKmh > in.maxspeedKmh || !in.engineRunning) return 0;
    // With 400 N·m, clutch 0.25, boost 1, gas 0.5, curve 0.8 and direction -1 this gives -120 N·m;
    // a clutch of 1 leaves nothing.
    return torqueNm * (1 - in.clutchInput) * in.effectiveBoost * in.effectiveGas * in.curveFactor *
           float(in.direction);
}

WheelBrakes BrakeTorques(float brakeTorqueNm, float effectiveBrake, float handbrakeInput,
                         const WheelBrakes& previous, const DrivingAids& aids) {
    const float b = brakeTorqueNm;
    WheelBrakes w;
    if (handbrakeInput > 0.1f) {
        w.frontLeft = previous.frontLeft;
        w.frontRight = previous.frontRight;
        w.rearLeft = w.rearRight = b * 1.5f * handbrakeInput;
    } else {
        const float pedal = Mathf::Clamp01(effectiveBrake);
        w.frontLeft = w.frontRight = b * pedal;
        w.rearLeft = w.rearRight = b * pedal * 0.5f;
    }
    if (aids.ESP) {
        const float e = b * aids.ESPStrength;
        if (aids.underSteering) {
            // The sign of the slip picks the side: with e at 1000 and a front slip of 0.2 the
            // right wheel gets 200 and the left 0.
            w.rearLeft = e * std::fmax(-aids.frontSlip, 0.0f);
            w.rearRight = e * std::fmax(aids.frontSlip, 0.0f);
        }
        if (aids.overSteering) {
            w.frontLeft = e * std::fmax(-aids.rearSlip, 0.0f);
            w.frontRight = e * std::fmax(aids.rearSlip, 0.0f);
        }
    }
    return w;
}

float BrakingPushForce(float brakeInput, int direction, float speedKmh, float forwardSpeedMs) {
    // Written as a negated comparison so that a NaN pedal also gives no push.
    if (!(brakeInput > 0.5f) || direction != 1) return 0;
    // The dead band keeps the push from flipping its sign around a standstill.
    if (!(std::fabs(forwardSpeedMs) > 0.01f)) return 0;
    return -10 * speedKmh * (forwardSpeedMs > 0 ? 1.0f : -1.0f);
}

}  // namespace sl
