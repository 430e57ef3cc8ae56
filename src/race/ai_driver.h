#pragma once
// The computer driver's decisions as a pure function: from the car's state, the point it chases
// and the clock to the same control record a player's inputs fill.
#include <span>

#include "platform/core/math_types.h"
#include "wheels/driver_input.h"

namespace sl {

enum class BrakeCondition { NeverBrake = 0, TargetDirectionDiference = 1, TargetDistance = 2 };

// A driver's tuning (scene values; these are the defaults).
struct AiDriverSettings {
    BrakeCondition _brakeCondition = BrakeCondition::TargetDistance;
    float _cautiousSpeedFactor = 0.05f;   // share of top speed at full caution
    float _cautiousMaxAngle = 50.0f;      // degrees (or weighted spin) of full caution; 0: off
    float _cautiousMaxDistance = 100.0f;  // distance units where caution starts; 0: off
    float _cautiousAngularVelocityFactor = 30.0f;  // degrees per (rad/s) of body spin
    float _steerSensitivity = 0.05f;               // steering per degree of target angle
    float _accelSensitivity = 0.04f;               // throttle per speed unit short
    float _brakeSensitivity = 1.0f;                // brake per speed unit over
    float _lateralWanderDistance = 3.0f;           // distance units; also the side step giving way
    float _lateralWanderSpeed = 0.1f;              // noise rate per second
    float _accelWanderAmount = 0.1f;               // share of throttle the noise may take
    float _accelWanderSpeed = 0.1f;                // noise rate per second
    bool _StopWhenTargetReached = false;
    float _reachTargetThreshold = 2.0f;  // distance units
};

// Giving way after touching another car.
struct AiGiveWay {
    float _avoidOtherCarTime = 0;      // game seconds; giving way until then
    float _avoidOtherCarSlowdown = 0;  // speed factor while giving way (0.5 or 1)
    float _avoidPathOffset = 0;        // distance units to the target's right (negative: left)
};

struct AiCarState {
    Vec3 position{0, 0, 0};
    Quat rotation = QuatIdentity();
    Vec3 velocity{0, 0, 0};         // world, m/s
    Vec3 angularVelocity{0, 0, 0};  // rad/s
    float currentSpeed = 0;         // the car's speed reading (CurrentSpeed; never negative)
    float forwardSpeed = 0;         // the same reading along the car's heading, negative in reverse
    float topSpeed = 180;           // same units as currentSpeed
};

struct AiTargetPose {
    Vec3 position{0, 0, 0};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
};

struct AiDecision {
    DriverInput control;
    float desiredSpeed = 0;      // speed-reading units
    float targetAngle = 0;       // degrees, positive to the right
    bool reachedTarget = false;  // only when _StopWhenTargetReached is set
};

// Another race car as a driver sees it.
struct AiOtherCar {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};  // world, m/s
};

// What a car in the way changes: the aim point moves beside it, on the side the road goes, and a
// car too close to steer round caps the speed at its own.
struct AiAvoidance {
    bool active = false;
    Vec3 aim{0, 0, 0};    // world
    bool capped = false;  // the speed limit applies
    float maxSpeed = 0;   // speed-reading units; negative: back away from it
};

// Looks for the nearest race car in the lane ahead that this car is catching, or one alongside
// close enough to touch. Without one, nothing changes.
AiAvoidance AvoidCarsInTheWay(const AiCarState& car, const Vec3& aim,
                              std::span<const AiOtherCar> others);

// One physics step of driving. `randomPerlin` is the driver's noise row, `timeSeconds` the
// scaled game clock, `others` the other race cars (steered round when in the way).
AiDecision DecideAiInput(const AiDriverSettings& s, const AiGiveWay& giveWay, float randomPerlin,
                         const AiCarState& car, const AiTargetPose& target, double timeSeconds,
                         std::span<const AiOtherCar> others = {});

// Caution 0..1 for the car's situation (0 for NeverBrake).
float AiCaution(const AiDriverSettings& s, const AiCarState& car, const Vec3& heading,
                const AiTargetPose& target);

// The give-way state after a contact step with another race car at `otherPosition`.
AiGiveWay GiveWayTo(const AiDriverSettings& s, const AiCarState& car, const Vec3& otherPosition,
                    double timeSeconds);

}  // namespace sl
