#pragma once
// What the vehicle component needs from one wheel of the physics layer. The wheel collider sits
// behind this, and the drive-train tests put a scripted wheel here, so the drive train can be
// exercised without any physics running.
namespace sl {

class WheelLink {
public:
    virtual ~WheelLink() = default;
    virtual float radius() const = 0;        // m
    virtual float rpm() const = 0;           // signed, positive rolling forward
    virtual bool isGrounded() const = 0;
    virtual float forwardSlip() const = 0;   // of the ground hit; 0 in the air
    virtual float sidewaysSlip() const = 0;  // radians, of the ground hit; 0 in the air
    virtual float motorTorque() const = 0;   // N·m
    virtual void SetMotorTorque(float torqueNm) = 0;
    virtual float brakeTorque() const = 0;   // N·m, never negative
    virtual void SetBrakeTorque(float torqueNm) = 0;
    virtual float steerAngle() const = 0;    // degrees, positive right
    virtual void SetSteerAngle(float degrees) = 0;
};

// What the vehicle component needs from the car's rigid body.
class VehicleBodyLink {
public:
    virtual ~VehicleBodyLink() = default;
    virtual float speedMs() const = 0;         // magnitude of the velocity
    virtual float forwardSpeedMs() const = 0;  // velocity along the car's forward axis
    virtual float scaleY() const = 0;          // the body's scale in y
    // A force in the car's own frame, along its forward axis (N).
    virtual void AddRelativeForwardForce(float forceN) = 0;
};

}  // namespace sl
