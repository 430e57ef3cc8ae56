#pragma once
// What the vehicle component needs from one wheel and from the car's body in the physics layer.
// The wheel collider and the rigid body sit behind these, and the vehicle tests put scripted
// wheels and bodies here, so every rule can be exercised without any physics running.
//
// Names of physic materials stand for the materials themselves: the content (ground materials,
// the dirt road, the terrain) names them, and the physics adapter reports the name of the
// material under a wheel.
#include <string>

#include "platform/core/math_types.h"

namespace sl {

// One of a wheel's two friction curves: slip to a grip factor, times the stiffness.
struct LinkFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1;
    friend bool operator==(const LinkFrictionCurve&, const LinkFrictionCurve&) = default;
};

// How a force or a torque is meant: per second on the mass (Force), per second ignoring the
// mass (Acceleration), at once on the mass (Impulse), at once ignoring it (VelocityChange).
enum class LinkForceMode : int { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

class WheelLink {
  public:
    virtual ~WheelLink() = default;
    virtual float radius() const = 0;  // m
    virtual float rpm() const = 0;     // signed, positive rolling forward
    virtual bool isGrounded() const = 0;
    virtual float forwardSlip() const = 0;   // of the ground hit; 0 in the air
    virtual float sidewaysSlip() const = 0;  // radians, of the ground hit; 0 in the air
    virtual float motorTorque() const = 0;   // N·m
    virtual void SetMotorTorque(float torqueNm) = 0;
    virtual float brakeTorque() const = 0;  // N·m, never negative
    virtual void SetBrakeTorque(float torqueNm) = 0;
    virtual float steerAngle() const = 0;  // degrees, positive right
    virtual void SetSteerAngle(float degrees) = 0;

    virtual float mass() const = 0;  // kg
    virtual void SetMass(float kg) = 0;
    virtual LinkFrictionCurve forwardFriction() const = 0;
    virtual void SetForwardFriction(const LinkFrictionCurve& c) = 0;
    virtual LinkFrictionCurve sidewaysFriction() const = 0;
    virtual void SetSidewaysFriction(const LinkFrictionCurve& c) = 0;
    virtual float wheelDampingRate() const = 0;  // N·m·s/rad
    virtual void SetWheelDampingRate(float rate) = 0;
    virtual float forceAppPointDistance() const = 0;  // m
    virtual void SetForceAppPointDistance(float m) = 0;
    virtual float suspensionDistance() const = 0;  // m

    // The ground under the wheel: the name of its physic material (empty in the air or on a
    // collider without one), and on a terrain the weight (0..1) of texture `index` at the
    // contact (0 elsewhere or for a texture the terrain does not have).
    virtual std::string groundMaterial() const = 0;
    virtual float terrainTextureWeight(int index) const = 0;
    // Where the wheel's spring stands: 0 fully compressed, 1 fully extended (and 1 in the air).
    virtual float suspensionTravel() const = 0;
    // Pushes the car's body along the wheel's up axis at the wheel (N; negative pulls down).
    virtual void AddForceAlongUp(float forceN) = 0;
    // The wheel's centre in world space.
    virtual Vec3 worldPosition() const = 0;
};

// What the vehicle component needs from the car's rigid body. Directions are in world space
// unless the name says otherwise.
class VehicleBodyLink {
  public:
    virtual ~VehicleBodyLink() = default;
    virtual float speedMs() const = 0;         // magnitude of the velocity
    virtual float forwardSpeedMs() const = 0;  // velocity along the car's forward axis
    virtual float scaleY() const = 0;          // the body's scale in y
    // A force in the car's own frame, along its forward axis (N).
    virtual void AddRelativeForwardForce(float forceN) = 0;

    virtual Vec3 position() const = 0;
    virtual Quat rotation() const = 0;
    // Moves the body at once (the automatic reset); the velocities are cleared.
    virtual void Teleport(const Vec3& position, const Quat& rotation) = 0;
    virtual Vec3 velocity() const = 0;  // m/s
    virtual void SetVelocity(const Vec3& v) = 0;
    virtual Vec3 angularVelocity() const = 0;  // rad/s
    virtual float mass() const = 0;            // kg
    virtual bool isKinematic() const = 0;
    virtual float drag() const = 0;
    virtual void SetDrag(float drag) = 0;
    virtual void SetMaxAngularVelocity(float radPerSecond) = 0;
    virtual void SetCenterOfMass(const Vec3& local) = 0;  // in the body's own frame
    virtual Vec3 gravity() const = 0;                     // m/s², the world's gravity
    virtual void AddForce(const Vec3& force, LinkForceMode mode) = 0;
    virtual void AddTorque(const Vec3& torque, LinkForceMode mode) = 0;
};

// The body's frame: its forward, up and right axes, and a vector turned into its own frame.
Vec3 BodyForward(const VehicleBodyLink& b);
Vec3 BodyUp(const VehicleBodyLink& b);
Vec3 BodyRight(const VehicleBodyLink& b);
Vec3 ToBodyFrame(const VehicleBodyLink& b, const Vec3& world);
Vec3 FromBodyFrame(const VehicleBodyLink& b, const Vec3& local);

}  // namespace sl
