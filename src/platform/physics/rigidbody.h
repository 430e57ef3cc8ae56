#pragma once
// A simulated body. Its shape is the compound of the colliders on its object and below it
// (down to the next body). Forces added between steps add up and act at the next step.
#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

class Collider;
class PhysicsSystem;
struct BodyProxy;

enum class ForceMode {
    Force,           // N (or N·m): acts over the step, divided by mass (or inertia)
    Acceleration,    // m/s² (or rad/s²): acts over the step, whatever the mass
    Impulse,         // N·s (or N·m·s): acts at once, divided by mass (or inertia)
    VelocityChange,  // m/s (or rad/s): acts at once, whatever the mass
};

enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;

    // ---- properties (non-finite or out-of-range values throw std::invalid_argument) ----
    float mass() const { return mass_; }  // kg, > 0
    void SetMass(float kg);
    float drag() const { return drag_; }  // 1/s: v ← v / (1 + drag·dt) each step
    void SetDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }  // 1/s, the same rule for spin
    void SetAngularDrag(float perSecond);
    float maxAngularVelocity() const { return maxAngularVelocity_; }  // rad/s
    void SetMaxAngularVelocity(float radPerSecond);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t c);
    // Centre of mass in the object's frame (m). Defaults to the centre of the colliders'
    // bounds; setting it (allowed every step) fixes it until ResetCenterOfMass.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;
    // Diagonal of the inertia tensor about the centre of mass, body frame (kg·m²).
    Vec3 inertiaTensor() const;

    // ---- state (world frame) ----
    Vec3 velocity() const;  // m/s
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // rad/s
    void SetAngularVelocity(const Vec3& w);
    // The object's pose as the simulation holds it.
    Vec3 position() const;
    Quat rotation() const;
    // Velocity of a world point moving with the body (m/s), and of a point in the object frame.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;
    Vec3 GetRelativePointVelocity(const Vec3& localPoint) const;

    // ---- forces (accumulate; act at the next step) ----
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPosition,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
    // A push away from `position` along the line to the centre of mass, falling off linearly
    // to nothing at `radius` (m); `upwardsModifier` (m) lowers the explosion point to lift.
    void AddExplosionForce(float force, const Vec3& position, float radius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);
    // A kinematic body moves there over the next step, pushing what it meets; a dynamic one
    // is placed there at the next step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // True while the body is simulated (enabled, on an active object, with a physics system).
    bool inWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedDestroyed() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    friend class PhysicsSystem;
    friend class WheelCollider;
    friend class WheelSolver;
    void Changed();  // mass properties or flags changed
    // A force of the body's own wheels: it acts like AddForceAtPosition but does not count as
    // a touch from outside, so a car resting on its springs may fall asleep.
    void AddWheelForce(const Vec3& force, const Vec3& worldPosition, const Vec3& worldCom);

    PhysicsSystem* system_ = nullptr;
    std::unique_ptr<BodyProxy> proxy_;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool comSet_ = false;
    uint32_t constraints_ = kFreezeNone;
    Vec3 com_{0, 0, 0};
    // Held while the body is not in a world.
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};
    // Accumulated since the last step (world frame).
    Vec3 force_{0, 0, 0}, accel_{0, 0, 0}, impulse_{0, 0, 0}, deltaV_{0, 0, 0};
    Vec3 torque_{0, 0, 0}, angAccel_{0, 0, 0}, angImpulse_{0, 0, 0}, deltaW_{0, 0, 0};
    bool hasMoveTarget_ = false, hasRotateTarget_ = false;
    Vec3 movePosition_{0, 0, 0};
    Quat moveRotation_{1, 0, 0, 0};
    bool sleepRequested_ = false, wakeRequested_ = false;
};

}  // namespace sl
