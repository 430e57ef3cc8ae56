/*
 * Stands in for the physics side of the vehicle code with two plain structs that implement the
 * wheel and body links in memory. Getters return fields and setters store into them, while forces
 * add up until the test resets them. Nothing is simulated: a stored torque does not change the
 * rpm, and a summed force does not change the velocity, so a test has to write each new reading
 * itself.
 */
#pragma once
// A wheel and a body whose readings a test writes and whose commands it reads back.
#include <string>
#include <vector>

#include "vehicle/wheel_link.h"

namespace sl::test {

// Clearing `grounded` is enough to lift the wheel: the material then reads as empty and the
// suspension as fully extended, whatever `material` and `travel` hold. Slip, rpm and texture
// weights are not affected and keep their values.
struct ScriptedWheel : WheelLink {
    float wheelRadius = 0.34f, wheelRpm = 0, fwdSlip = 0, sideSlip = 0;
    bool grounded = true;
    float motor = 0, brake = 0, steer = 0;
    float wheelMass = 20, damping = 0.25f, forceApp = 0.1f, suspension = 0.2f, travel = 0.5f;
    LinkFrictionCurve fwdCurve, sideCurve;
    std::string material;
    std::vector<float> weights;  // terrain texture weights
    // No method here resets this sum, so a test that checks one step's push has to zero it first.
    float upForce = 0;           // summed anti-roll pushes
    Vec3 centre{0, 0, 0};

    float radius() const override { return wheelRadius; }
    float rpm() const override { return wheelRpm; }
    bool isGrounded() const override { return grounded; }
    float forwardSlip() const override { return fwdSlip; }
    float sidewaysSlip() const override { return sideSlip; }
    float motorTorque() const override { return motor; }
    void SetMotorTorque(float t) override { motor = t; }
    float brakeTorque() const override { return brake; }
    void SetBrakeTorque(float t) override { brake = t; }
    float steerAngle() const override { return steer; }
    void SetSteerAngle(float d) override { steer = d; }
    float mass() const override { return wheelMass; }
    void SetMass(float kg) override { wheelMass = kg; }
    LinkFrictionCurve forwardFriction() const override { return fwdCurve; }
    void SetForwardFriction(const LinkFrictionCurve& c) override { fwdCurve = c; }
    LinkFrictionCurve sidewaysFriction() const override { return sideCurve; }
    void SetSidewaysFriction(const LinkFrictionCurve& c) override { sideCurve = c; }
    float wheelDampingRate() const override { return damping; }
    void SetWheelDampingRate(float r) override { damping = r; }
    float forceAppPointDistance() const override { return forceApp; }
    void SetForceAppPointDistance(float m) override { forceApp = m; }
    float suspensionDistance() const override { return suspension; }
    std::string groundMaterial() const override { return grounded ? material : std::string(); }
    // An index outside `weights` reads as 0, so a test can leave the list empty for ground without
    // terrain textures.
    float terrainTextureWeight(int i) const override {
        return i >= 0 && i < int(weights.size()) ? weights[size_t(i)] : 0.0f;
    }
    float suspensionTravel() const override { return grounded ? travel : 1.0f; }
    void AddForceAlongUp(float f) override { upForce += f; }
    Vec3 worldPosition() const override { return centre; }
};

// `speed` and `forward` are separate from `vel`, so a test that needs them to agree must set all
// three. For example, SetVelocity leaves speedMs() unchanged.
struct ScriptedBody : VehicleBodyLink {
    float speed = 0, forward = 0, push = 0;
    Vec3 pos{0, 0, 0}, vel{0, 0, 0}, angular{0, 0, 0}, com{0, 0, 0};
    Quat rot = QuatIdentity();
    // `maxAngular` is only recorded; `angular` is not held to it.
    float bodyMass = 1200, bodyDrag = 0, maxAngular = 7;
    bool kinematic = false;
    Vec3 force{0, 0, 0}, torque{0, 0, 0};  // summed since the last Clear, as given
    LinkForceMode lastForceMode = LinkForceMode::Force, lastTorqueMode = LinkForceMode::Force;
    int teleports = 0;

    float speedMs() const override { return speed; }
    float forwardSpeedMs() const override { return forward; }
    float scaleY() const override { return 1; }
    // Goes into `push` and not into `force`, so forward drive can be checked apart from the other
    // forces.
    void AddRelativeForwardForce(float f) override { push += f; }
    Vec3 position() const override { return pos; }
    Quat rotation() const override { return rot; }
    void Teleport(const Vec3& p, const Quat& r) override {
        pos = p;
        rot = r;
        // Both velocities are dropped with the move, but `speed` and `forward` keep what the test
        // wrote.
        vel = angular = Vec3(0);
        ++teleports;
    }
    Vec3 velocity() const override { return vel; }
    void SetVelocity(const Vec3& v) override { vel = v; }
    Vec3 angularVelocity() const override { return angular; }
    float mass() const override { return bodyMass; }
    bool isKinematic() const override { return kinematic; }
    float drag() const override { return bodyDrag; }
    void SetDrag(float d) override { bodyDrag = d; }
    void SetMaxAngularVelocity(float w) override { maxAngular = w; }
    void SetCenterOfMass(const Vec3& c) override { com = c; }
    Vec3 gravity() const override { return Vec3(0, -9.81f, 0); }
    // The mode does not scale the sum and only the last one is kept, so calls in different modes
    // add up as bare numbers. Check or clear between them when the mode matters.
    void AddForce(const Vec3& f, LinkForceMode m) override {
        force += f;
        lastForceMode = m;
    }
    void AddTorque(const Vec3& t, LinkForceMode m) override {
        torque += t;
        lastTorqueMode = m;
    }
    // Starts a new sum for force, torque and push. The last modes and the teleport count stay, so
    // count teleports as a difference across several steps.
    void Clear() {
        force = torque = Vec3(0);
        push = 0;
    }
};

}  // namespace sl::test
