#pragma once
// Speed-dependent steering lock, steering smoothing, counter-steering and drift detection.
namespace sl {

struct SteeringModel {
    float steerAngle = 40;                   // degrees, the current lock
    float orgSteerAngle = 40;                // degrees, the lock at low speed
    float highspeedsteerAngle = 15;          // degrees
    float highspeedsteerAngleAtspeed = 100;  // km/h where the high-speed lock is reached
    bool steerAngleSensitivityAdjuster = false;
    float _steerInput = 0;  // steering applied to the wheels, -1..1
    bool applyCounterSteering = true;
    float driftAngle = 0;
    bool driftingNow = false;
};

// The lock eases from the low-speed to the high-speed angle as the car speeds up.
void UpdateSteeringLock(SteeringModel& s, float speedKmh);
// Per frame: with the adjuster, turning in is limited to 3 / speed per frame; easing off follows
// at once. Without it the input applies as it stands.
void SmoothSteering(SteeringModel& s, float steerInput, float speedKmh);
// The front wheels' steering angle in degrees, within the lock.
float FrontWheelSteerAngle(const SteeringModel& s, int currentGear);
// From the rear-right wheel's sideways slip (radians).
void UpdateDriftVariables(SteeringModel& s, float rearRightSidewaysSlip, float speedKmh);

}  // namespace sl
