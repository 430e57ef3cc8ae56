#pragma once
// The helpers that act on the car's body: the steering and traction helpers, the anti-roll bars,
// the airborne righting and downforce, the drift-mode forces and the automatic reset.
#include "platform/core/math_types.h"
#include "wheels/wheel_exchange.h"

namespace sl {

class VehicleWheel;

struct SteeringHelperState {
    bool steeringHelper = true;
    float steerHelperLinearVelStrength = 0.1f;
    float steerHelperAngularVelStrength = 0.1f;
    float velocityAngle = 0;  // degrees
    float oldRotation = 0;    // degrees, the yaw at the previous step
    bool oldRotationKnown = false;
    Quat velocityDirection = QuatIdentity();  // local rotations of the two helper objects
    Quat steeringDirection = QuatIdentity();
};

// One step of the steering helper: it turns the car towards where the front wheels point and
// lets the velocity follow the heading (the reading follows the velocity it sets). Nothing while
// a wheel is in the air.
void SteeringHelperStep(SteeringHelperState& s, BodyReading& body, BodyCommand& out,
                        float frontLeftSteerDeg, bool allWheelsGrounded, float stepSeconds);

struct TractionHelperState {
    bool tractionHelper = true;
    float tractionHelperStrength = 0.1f;
    float angle = 0;        // radians, the slide angle of the velocity against the heading
    float angularVelo = 0;  // rad/s about the car's up axis
};

// The sideways grip factor of a front wheel steering at `steerDeg`: less grip while the wheels
// steer against the slide, so the car does not snap back.
void TractionHelperStep(TractionHelperState& s, const BodyReading& body);
float TractionHelpedStiffness(const TractionHelperState& s, float steerDeg);

// Anti-roll bars between the two wheels of each axle, then between front and rear of each side:
// pushes on the grounded wheels' commands.
void ApplyAntiRoll(VehicleWheel* fl, VehicleWheel* fr, VehicleWheel* rl, VehicleWheel* rr,
                   float frontHorizontal, float rearHorizontal, float vertical);

// In the air: a torque that turns the car upright, and unless the game asks otherwise a
// downforce of 600 × gravity in the car's own frame.
void ApplyAirborneRighting(const BodyReading& body, BodyCommand& out, float stability,
                           float stabilitySpeed, bool applyDownforce);

// Drift mode with the rear wheels on the ground: a yaw and a forward push that ignore the mass.
void ApplyDriftForces(const BodyReading& body, BodyCommand& out, float steerInput, float gasInput,
                      float speedKmh);

// The automatic reset of an overturned car, every frame. Returns true when it reset the car.
struct AutoResetState {
    float resetTime = 0;  // seconds spent slow and tilted
};
bool StepAutoReset(AutoResetState& s, const BodyReading& body, BodyCommand& out, float speedKmh,
                   bool autoReset, float frameSeconds);

}  // namespace sl
