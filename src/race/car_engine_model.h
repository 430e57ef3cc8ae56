#pragma once
// The race car's drive train and tyre rules as plain data and per-step functions, independent of
// the physics layer: each step reads the four wheels and the body's velocity and writes the
// wheels' torques, steering and friction curves and one body force. The CarEngine component
// moves these values to and from the wheel colliders and the rigid body.
//
// Wheels are indexed 0 front-right, 1 front-left, 2 rear-right, 3 rear-left.
#include <array>
#include <vector>

#include "platform/core/curve.h"
#include "platform/core/math_types.h"
#include "platform/physics/friction_curve.h"
#include "wheels/wheel_exchange.h"

namespace sl {

class Random;

enum class SpeedType { MPH = 0, KPH = 1 };

// The speed readings run high of true units; the HUD and the gearbox were tuned on them.
inline constexpr float kMphPerMps = 3.2369363f;  // reading per m/s ("mph")
inline constexpr float kKphPerMps = 4.6f;        // reading per m/s ("Km/h")
inline constexpr float MphToMps(float mph) {
    return mph * 0.44704f;
}
inline constexpr float MpsToMph(float mps) {
    return mps * 2.2369363f;
}

struct CarEngineSettings {
    float _suspensionRange = 0.025f;      // m of travel
    float _suspensionDamper = 350;        // N·s/m
    float _suspensionTarget = 0.5f;       // 0..1
    float _suspensionSpringFront = 9250;  // N/m, wheels 0-1
    float _suspensionSpringRear = 2250;   // N/m, wheels 2-3
    float _slipfactor = 1;                // grip factor and skid threshold
    int _maximumTurn = 30;                // degrees of steering lock
    int _minimumTurn = 12;                // kept for the scene data; unused
    bool _tractionControl = false;
    float _tractionControlStep = 0.05f;  // scale change per step
    float _tractionControlSlip = 0.3f;   // forward slip above which power is cut
    AnimationCurve _engineTorqueCurve;   // rpm -> N·m
    float _transmissionEfficiency = 0.7f;
    std::vector<float> _gearRatios{2.3f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f};
    float _autoRPMChangeUp = 4500;    // rpm
    float _autoRPMChangeDown = 2000;  // rpm
    float _diffRatio = 3.42f;
    float _frontalArea = 2;  // m²
    float _sideAreaMultiplier = 3;
    float _coefDrag = 0.25f;
    float _coefRollingResistance = 0.01f;
    float _coefEngineBraking = 0.54f;  // N·m per rpm/60
    float _brakeTorque = 1000;         // N·m at full brake
    float _NeedleSmoothing = 1;        // needle follow rate, 1/s
    SpeedType speedType = SpeedType::KPH;
    float _topSpeed = 180;   // speed-reading units; also the drivers' top speed
    bool _isPlayer = false;  // speed-dependent steering lock
    bool _canDrive = false;  // rolling resistance applies
};

// One physics step's exchange with the wheels and the body.
struct RaceCarIo {
    std::array<WheelReading, 4> wheels;
    std::array<WheelCommand, 4> commands;
    Vec3 localVelocity{0, 0, 0};  // m/s in the car's axes (x right, y up, z forward)
    float mass = 1000;            // kg
    Vec3 localForce{0, 0, 0};     // N in the car's axes, written by the step
};

class CarEngineModel : public CarEngineSettings {
  public:
    // The car's five tyre curves (stiffnesses change as the car drives).
    WheelFrictionCurve _sidewaysWFC{0.11f, 1, 2.5f, 0.55f, 0.75f};
    WheelFrictionCurve _forwardsWFC{0.4f, 1, 0.8f, 0.55f, 1};
    WheelFrictionCurve _brakeWFC{1.1f, 1.5f, 2, 0.65f, 1};
    WheelFrictionCurve _hand_brakeWFC{0.4f, 1, 0.8f, 0.55f, 0.2f};
    WheelFrictionCurve _handbrakeFWFC{1, 1, 2, 0.5f, 2.5f};

    // ---- run-time state ----
    float _cachedForwardsStiffness = 1;
    float _sidewaysStiffnessOverride = -1;  // -1: none
    float _controllerThrottle = 0;          // -1..1, as the driver gave it
    float _throttle = 0;                    // -1..1, as applied
    float _steer = 0;                       // degrees
    bool _handbrake = false;
    float _gearChange = 0;  // seconds left of a gear change
    float _rpm = 1000;
    int _currentGear = 0;
    float _tractionScale = 1;  // 0..1
    bool _isSlipping = false;
    bool _addSlipForce = false;
    bool _addOffRoadForce = false;
    int _offRoadHit = 0;
    float _forwardSlip = 0;
    float _sidewaysSlip = 0;
    float BrakeInput = 0;    // 0..1
    float Revs = 0;          // rpm / 5000, with traction control only
    bool _start = true;      // the car may drive
    int interiorActive = 0;  // 1 while the driver camera is on
    bool speedTypeMPH = false;
    bool brakeLightsOn = false;
    bool reverseLightsOn = false;
    Vec3 relVel{0, 0, 0};  // last step's local velocity, m/s

    // When the car starts: curves, state and the wheels' fixed tuning in `io`.
    void SetUp(RaceCarIo& io);
    // The driver's input for this step: steering -1..1, accel and footbrake as one signed pedal.
    // The handbrake argument is accepted for the drivers' sake and not used by this car.
    void GetInput(float steering, float accel, float footbrake, float handbrake, RaceCarIo& io);
    // Every frame.
    void TickFrame(float frameSeconds) { _gearChange -= frameSeconds; }
    // Every physics step, after GetInput.
    void Step(RaceCarIo& io, Random& random);

    void SetSidewaysStiffnessOverride(float value) { _sidewaysStiffnessOverride = value; }

    // ---- readings ----
    float CurrentSpeed() const { return glm::length(relVel) * kMphPerMps; }
    float GetCurrentMPH() const { return relVel.z * kMphPerMps; }
    float GetCurrentKPH() const { return relVel.z * kKphPerMps; }
    float GetCurrentMPS() const { return relVel.z; }
    float GetCurrentRPM() const {
        return _start ? _rpm : std::max(_controllerThrottle, 0.0f) * 4500;
    }
    int GetCurrentGear() const { return _currentGear; }
    float GetTopSpeed() const { return _topSpeed; }
    bool isSlipping() const { return _isSlipping; }
    // Degrees of steering lock at the current speed.
    float SteeringLock() const;

    // The step's parts, in the order Step runs them (public so each can be tested alone).
    void UpdateFriction(RaceCarIo& io);
    Vec3 ResistanceForce(const RaceCarIo& io, Random& random) const;
    void ApplyMotorTorque(RaceCarIo& io) const;
    void ApplyBrakeTorque(RaceCarIo& io) const;
    void UpdateRpmAndSlip(const RaceCarIo& io);
    void UpdateGear();
};

}  // namespace sl
