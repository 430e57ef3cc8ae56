#pragma once
// What a car's parts exchange with the physics each step, as plain data: per wheel a reading (what
// the wheel collider reported for its last step) and a command (what the car asks of it next), and
// the same pair for the car's body. The car rules read and write only these; physics_adapter.h is
// the one place that moves them to and from WheelCollider and Rigidbody, and tests fill readings
// and check commands directly.
//
// Readings come from the physics layer, which refuses values that are not numbers, and commands
// are made from inputs checked where they entered the game (controls, content): neither is checked
// again on the way.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math_types.h"
#include "platform/physics/friction_curve.h"

namespace sl {

struct WheelReading {
    float radius = 0.34f;  // m
    float rpm = 0;         // signed, positive rolling forward
    bool grounded = false;
    // Of the ground hit; 0 in the air. Forward slip −1..1 (wheelspin positive), sideways in rad.
    float forwardSlip = 0;
    float sidewaysSlip = 0;
    Vec3 center{0, 0, 0};  // world, the wheel's centre as drawn
    Vec3 contactPoint{0, 0,
                      0};  // world, where the tyre touches (in the air: the rim's lowest point)
    // Where the spring stands: 0 fully compressed, 1 fully extended (and 1 in the air).
    float suspensionTravel = 1;
    std::string groundMaterial;         // the touched collider's physic material; empty in the air
    std::vector<float> textureWeights;  // on a terrain: the weight (0..1) of each texture there
};

// A wheel collider's inputs, held until written again, plus one push for the next step only.
struct WheelCommand {
    float motorTorque = 0;  // N·m, positive drives forward
    float brakeTorque = 0;  // N·m, never negative
    float steerAngle = 0;   // degrees, positive right
    WheelFrictionCurve forwardFriction = DefaultForwardFriction();
    WheelFrictionCurve sidewaysFriction = DefaultSidewaysFriction();
    float mass = 20;                  // kg
    float dampingRate = 0.25f;        // N·m·s/rad
    float forceAppPointDistance = 0;  // m above the contact point
    float upForce = 0;  // N along the wheel's up at the wheel, next step only (anti-roll bars)
};

struct BodyReading {
    Vec3 position{0, 0, 0};
    Quat rotation = QuatIdentity();
    Vec3 velocity{0, 0, 0};         // m/s, world
    Vec3 angularVelocity{0, 0, 0};  // rad/s, world
    float speed = 0;                // m/s, the velocity's length
    float forwardSpeed = 0;         // m/s, the velocity along the body's forward axis
    float mass = 0;                 // kg; 0 until a body has been read
    bool kinematic = false;
    float scaleY = 1;  // the body's scale in y
    Vec3 gravity{0, -9.81f, 0};

    Vec3 Forward() const { return rotation * kVecForward; }
    Vec3 Up() const { return rotation * kVecUp; }
    Vec3 Right() const { return rotation * kVecRight; }
    Vec3 ToLocal(const Vec3& world) const { return glm::inverse(rotation) * world; }
    Vec3 ToWorld(const Vec3& local) const { return rotation * local; }
};

struct BodyPose {
    Vec3 position{0, 0, 0};
    Quat rotation = QuatIdentity();
};

// Forces and torques add up until applied; the rest replace what the body had.
struct BodyCommand {
    Vec3 force{0, 0, 0};                      // N, world
    Vec3 relativeForce{0, 0, 0};              // N, in the body's own axes
    Vec3 acceleration{0, 0, 0};               // m/s², world, whatever the mass
    Vec3 torque{0, 0, 0};                     // N·m, world
    Vec3 angularAcceleration{0, 0, 0};        // rad/s², world, whatever the inertia
    Vec3 angularVelocityChange{0, 0, 0};      // rad/s, world, at once
    std::optional<Vec3> velocity;             // m/s, world: replaces the velocity
    std::optional<BodyPose> teleport;         // moved there at once, standing still
    std::optional<float> drag;                // 1/s
    std::optional<float> maxAngularVelocity;  // rad/s
    std::optional<Vec3> centerOfMass;         // in the body's own frame
};

}  // namespace sl
