#pragma once
// A wheel on a body: a ray-cast suspension with a spring and damper, a spinning wheel with
// inertia, and a tyre whose grip follows two friction curves. The mount (the top of the
// suspension travel) is the wheel object's position plus `center`; the wheel acts on the
// nearest body at or above its object. Inputs hold until written again; outputs describe the
// last completed physics step.
#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/friction_curve.h"
#include "platform/physics/physic_material.h"

namespace sl {

class Rigidbody;
class PhysicsSystem;

struct JointSpring {
    float spring = 35000;         // N/m
    float damper = 4500;          // N·s/m
    float targetPosition = 0.5f;  // 0 = fully extended, 1 = fully compressed
};

struct WheelHit {
    Vec3 point{0, 0, 0};        // world, where the tyre touches
    Vec3 normal{0, 0, 0};       // unit, of the ground
    Vec3 forwardDir{0, 0, 0};   // the wheel's heading in the ground plane
    Vec3 sidewaysDir{0, 0, 0};  // normal × forward: to the wheel's right
    float force = 0;            // N, the tyre load
    float forwardSlip = 0;      // −1..1: wheelspin positive, a locked wheel −1
    float sidewaysSlip = 0;     // rad, positive when the contact patch slides to the right
    Ref<Collider> collider;
    PhysicMaterialPtr material;         // the touched collider's, compared by identity
    std::vector<float> textureWeights;  // on a terrain: the weight of each texture there
};

class WheelCollider : public Component {
  public:
    WheelCollider();
    ~WheelCollider() override;
    // Room for a body's simulated pose, as the pose memos keep it.
    static constexpr size_t kPoseBytes = 64;

    // ---- inputs (bad values throw std::invalid_argument naming the field) ----
    const Vec3& center() const { return center_; }  // m, mount offset in the wheel's frame
    void SetCenter(const Vec3& local);
    float radius() const { return radius_; }  // m, > 0
    void SetRadius(float m);
    float mass() const { return mass_; }  // kg, > 0; spin inertia ½·mass·radius²
    void SetMass(float kg);
    float wheelDampingRate() const { return dampingRate_; }  // N·m·s/rad, ≥ 0
    void SetWheelDampingRate(float nmsPerRad);
    float suspensionDistance() const { return suspensionDistance_; }  // m, ≥ 0
    void SetSuspensionDistance(float m);
    const JointSpring& suspensionSpring() const { return spring_; }
    void SetSuspensionSpring(const JointSpring& s);
    // m above the contact point, along the suspension axis, where the tyre forces act.
    float forceAppPointDistance() const { return forceAppPointDistance_; }
    void SetForceAppPointDistance(float m);
    const WheelFrictionCurve& forwardFriction() const { return forward_; }
    void SetForwardFriction(const WheelFrictionCurve& c);
    const WheelFrictionCurve& sidewaysFriction() const { return sideways_; }
    void SetSidewaysFriction(const WheelFrictionCurve& c);
    float motorTorque() const { return motorTorque_; }  // N·m, positive drives forward
    void SetMotorTorque(float nm);
    float brakeTorque() const { return brakeTorque_; }  // N·m; negative values count as 0
    void SetBrakeTorque(float nm);
    float steerAngle() const { return steerAngle_; }  // degrees, positive steers right
    void SetSteerAngle(float degrees);
    float camber() const { return camber_; }  // degrees, drawing only
    void SetCamber(float degrees);

    // ---- outputs of the last step ----
    float rpm() const;                                // ω · 60 / 2π
    float angularVelocity() const { return omega_; }  // rad/s, positive rolls forward
    bool isGrounded() const { return grounded_; }
    // False (and `hit` cleared to zeros) when airborne.
    bool GetGroundHit(WheelHit& hit) const;
    const WheelHit& groundHit() const { return hit_; }
    float compression() const { return compression_; }  // m of suspension travel used
    float sprungMass() const { return sprungMass_; }    // kg carried by this wheel
    // The wheel's centre and rotation (body × steer × spin, then camber), for drawing.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // The position GetWorldPose gives, without the rotation (which costs most of it).
    Vec3 WorldCenter() const;
    // The same pose in the frame of the wheel's body (its position and rotation, no scale), as
    // the last step left it; false (nothing written) while the wheel has no body in the world
    // or no step behind it. With `spin` false the rotation is the steer alone (a caliper).
    // Drawing wants the pose under the body, and this needs none of the body's world pose.
    bool GetBodyPose(Vec3& position, Quat& rotation, bool spin = true) const;
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedDestroyed() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    friend class PhysicsSystem;
    friend class WheelSolver;
    void ClearHit();
    void Changed(bool changed);

    Vec3 center_{0, 0, 0};
    float radius_ = 0.5f;
    float mass_ = 20;
    float dampingRate_ = 0.25f;
    float suspensionDistance_ = 0.3f;
    JointSpring spring_;
    float forceAppPointDistance_ = 0;
    WheelFrictionCurve forward_ = DefaultForwardFriction();
    WheelFrictionCurve sideways_ = DefaultSidewaysFriction();
    float motorTorque_ = 0;
    float brakeTorque_ = 0;
    float steerAngle_ = 0;
    float camber_ = 0;

    // State.
    float omega_ = 0;        // rad/s
    float spinAngle_ = 0;    // rad, for the pose
    float compression_ = 0;  // m
    bool hasPrevious_ = false;
    bool grounded_ = false;
    float sprungMass_ = 0;
    WheelHit hit_;
    // Pose of the last step, for drawing: the mount in the body frame and how far below it
    // the wheel centre hangs (m).
    Vec3 poseMount_{0, 0, 0};
    float poseDrop_ = 0;
    bool hasPose_ = false;

    Ref<Rigidbody> body_;
    PhysicsSystem* system_ = nullptr;
    bool registered_ = false;

    // Set by an input that changed since the last step: it wakes a sleeping body.
    bool inputsChanged_ = true;
    // The body found for this wheel, kept until the physics structure or the wheel's parent
    // changes (finding it walks the hierarchy).
    Rigidbody* foundBody_ = nullptr;
    const Transform* foundParent_ = nullptr;
    uint64_t foundEpoch_ = ~0ull;
    // The mount in the body's frame, as of this step.
    Vec3 mountLocal_{0, 0, 0};
    // The wheel's pose in the body frame and what it was worked out from: the transforms
    // between wheel and body (their VersionBelow) and the body's scale.
    struct MountChain {
        bool valid = false;
        const Transform* body = nullptr;
        uint64_t version = 0;
        Vec3 scale{1, 1, 1};
        Vec3 pos{0, 0, 0};
        Quat rot{1, 0, 0, 0};
    };
    MountChain mountChain_;
    // The mount relative to the centre of mass (body frame) this step, and what the sprung
    // mass was last shared from: unchanged inputs need no new share.
    Vec3 shareAt_{0, 0, 0};
    Vec3 sharedAt_{0, 0, 0};
    float sharedBodyMass_ = -1;
    Vec3 sharedCom_{0, 0, 0};
    int sharedGroupSize_ = 0;
    // Whether the collider under the wheel is a terrain (asked once per collider touched).
    const Collider* terrainProbe_ = nullptr;
    bool onTerrain_ = false;
    // The last centre and rotation handed out and what they were made from (the cars and
    // drawing ask for them several times between two steps, and between steps nothing they
    // depend on changes).
    struct CenterMemo {
        bool valid = false;
        const Rigidbody* body = nullptr;
        unsigned char pose[kPoseBytes] = {};  // the body's simulated pose, bit for bit
        float drop = 0;
        Vec3 mount{0, 0, 0};
        Vec3 position{0, 0, 0};
    };
    mutable CenterMemo centerMemo_;
    // The steer turn of the body-frame pose: the steering holds still far more often than not.
    mutable float steerTurnAngle_ = 0;
    mutable Quat steerTurn_{1, 0, 0, 0};
    struct PoseMemo {
        bool valid = false;
        const Rigidbody* body = nullptr;
        unsigned char pose[kPoseBytes] = {};  // the body's simulated pose, bit for bit
        float steer = 0, camber = 0, outward = 0, spin = 0;
        Quat rotation{1, 0, 0, 0};
    };
    mutable PoseMemo poseMemo_;
};

}  // namespace sl
