#pragma once
// How the drive train's torque and the brakes are shared over the four wheels.
namespace sl {

struct DrivingAids;

// Which wheels are driven.
enum class WheelType : int { FWD = 0, RWD = 1, AWD = 2, BIASED = 3 };

struct AxleTorque {
    float front = 0;  // N·m on each front wheel
    float rear = 0;   // N·m on each rear wheel
};

// The engine torque on each wheel of an axle. `biasedWheelTorque` is the rear share in per cent
// for BIASED, held within 0..100.
AxleTorque MotorTorqueSplit(WheelType type, float engineTorqueNm, float biasedWheelTorque);

// What one wheel's motor torque is made of after traction control.
struct MotorTorqueInputs {
    float speedKmh = 0;
    float maxspeedKmh = 0;
    bool engineRunning = false;
    float clutchInput = 0;
    float effectiveBoost = 1;
    float effectiveGas = 0;
    float curveFactor = 0;  // the current gear's torque curve at the wheel's speed
    int direction = 1;
};

// The wheel's motor torque (N·m, signed): nothing above the top speed or with the engine off.
float WheelMotorTorque(float torqueNm, const MotorTorqueInputs& in);

struct WheelBrakes {
    float frontLeft = 0, frontRight = 0, rearLeft = 0, rearRight = 0;  // N·m
};

// The pedal and handbrake brakes, then the stability brake on top. `previous` is what the
// wheels had: the front wheels keep it while the handbrake is pulled.
WheelBrakes BrakeTorques(float brakeTorqueNm, float effectiveBrake, float handbrakeInput,
                         const WheelBrakes& previous, const DrivingAids& aids);

// The braking push (N along the car's forward axis) added on top of the wheel brakes when the
// pedal is pressed going forward. It acts against the direction of travel, so a car rolling
// backwards in a forward gear is slowed as well, not pushed on backwards.
float BrakingPushForce(float brakeInput, int direction, float speedKmh, float forwardSpeedMs);

}  // namespace sl
