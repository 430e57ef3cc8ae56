#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace sl {
namespace {

float Finite(float v, const char* what) {
    if (!std::isfinite(v))
        throw std::invalid_argument(std::string("WheelCollider ") + what + " must be finite");
    return v;
}

float Positive(float v, const char* what) {
    if (!std::isfinite(v) || v <= 0)
        throw std::invalid_argument(std::string("WheelCollider ") + what +
                                    " must be a finite number above 0, got " + std::to_string(v));
    return v;
}

float NonNegative(float v, const char* what) {
    if (!std::isfinite(v) || v < 0)
        throw std::invalid_argument(std::string("WheelCollider ") + what +
                                    " must be a finite number of at least 0, got " +
                                    std::to_string(v));
    return v;
}

void CheckCurve(const WheelFrictionCurve& c, const char* which) {
    // Written every step by the cars: the names are put together only for a bad value.
    auto check = [&](float v, const char* field) {
        if (!std::isfinite(v) || v < 0)
            NonNegative(v, (std::string(which) + " friction " + field).c_str());
    };
    check(c.extremumSlip, "extremumSlip");
    check(c.extremumValue, "extremumValue");
    check(c.asymptoteSlip, "asymptoteSlip");
    check(c.asymptoteValue, "asymptoteValue");
    check(c.stiffness, "stiffness");
}

bool SameCurve(const WheelFrictionCurve& a, const WheelFrictionCurve& b) {
    return a.extremumSlip == b.extremumSlip && a.extremumValue == b.extremumValue &&
           a.asymptoteSlip == b.asymptoteSlip && a.asymptoteValue == b.asymptoteValue &&
           a.stiffness == b.stiffness;
}

}  // namespace

WheelCollider::WheelCollider() = default;

void WheelCollider::Changed(bool changed) {
    if (changed) inputsChanged_ = true;
}

WheelCollider::~WheelCollider() {
    if (system_) system_->Unregister(*this);
}

void WheelCollider::SetCenter(const Vec3& c) {
    Finite(c.x, "center");
    Finite(c.y, "center");
    Finite(c.z, "center");
    Changed(center_ != c);
    center_ = c;
}
void WheelCollider::SetRadius(float m) {
    float v = Positive(m, "radius");
    Changed(v != radius_);
    radius_ = v;
}
void WheelCollider::SetMass(float kg) {
    float v = Positive(kg, "mass");
    Changed(v != mass_);
    mass_ = v;
}
void WheelCollider::SetWheelDampingRate(float d) {
    float v = NonNegative(d, "wheelDampingRate");
    Changed(v != dampingRate_);
    dampingRate_ = v;
}
void WheelCollider::SetSuspensionDistance(float m) {
    float v = NonNegative(m, "suspensionDistance");
    Changed(v != suspensionDistance_);
    suspensionDistance_ = v;
}
void WheelCollider::SetSuspensionSpring(const JointSpring& s) {
    NonNegative(s.spring, "spring");
    NonNegative(s.damper, "damper");
    if (!std::isfinite(s.targetPosition) || s.targetPosition < 0 || s.targetPosition > 1)
        throw std::invalid_argument("WheelCollider targetPosition must lie in 0..1, got " +
                                    std::to_string(s.targetPosition));
    Changed(s.spring != spring_.spring || s.damper != spring_.damper ||
            s.targetPosition != spring_.targetPosition);
    spring_ = s;
}
void WheelCollider::SetForceAppPointDistance(float m) {
    float v = Finite(m, "forceAppPointDistance");
    Changed(v != forceAppPointDistance_);
    forceAppPointDistance_ = v;
}
void WheelCollider::SetForwardFriction(const WheelFrictionCurve& c) {
    if (SameCurve(c, forward_)) return;
    CheckCurve(c, "forward");
    Changed(true);
    forward_ = c;
}
void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& c) {
    if (SameCurve(c, sideways_)) return;
    CheckCurve(c, "sideways");
    Changed(true);
    sideways_ = c;
}
void WheelCollider::SetMotorTorque(float nm) {
    float v = Finite(nm, "motorTorque");
    Changed(v != motorTorque_);
    motorTorque_ = v;
}
void WheelCollider::SetBrakeTorque(float nm) {
    // Game code subtracts and can go below zero; a brake never drives the wheel.
    float v = std::max(0.0f, Finite(nm, "brakeTorque"));
    Changed(v != brakeTorque_);
    brakeTorque_ = v;
}
void WheelCollider::SetSteerAngle(float deg) {
    float v = Finite(deg, "steerAngle");
    Changed(v != steerAngle_);
    steerAngle_ = v;
}
void WheelCollider::SetCamber(float deg) {
    camber_ = Finite(deg, "camber");
}

float WheelCollider::rpm() const {
    return omega_ * 60.0f / 6.2831853071795864f;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    hit = hit_;
    return grounded_;
}

void WheelCollider::ClearHit() {
    grounded_ = false;
    hit_ = WheelHit{};
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    return body_.get();
}

namespace {
// A turn of `radians` about a unit axis (what AngleAxis gives, without its checks: the pose
// is asked for every wheel every frame).
Quat Turn(float radians, const Vec3& unitAxis) {
    float h = radians * 0.5f;
    return Quat(std::cos(h), unitAxis * std::sin(h));
}
}  // namespace

namespace {
// The memos compare the body's pose bit for bit, as it lies in memory: equal bytes are the same
// pose (a pose that differs only in the padding or the sign of a zero is merely worked out
// again), and not even the sign of a zero can differ from what the sums would give.
static_assert(sizeof(btTransform) <= WheelCollider::kPoseBytes);
bool SamePose(const btTransform& t, const unsigned char* pose) {
    return std::memcmp(&t, pose, sizeof t) == 0;
}
void KeepPose(const btTransform& t, unsigned char* pose) {
    std::memcpy(pose, &t, sizeof t);
}

// The body's rotation from its simulated pose. A car's wheels ask one after another for the
// same pose: the last answer is kept (the same sums, so the same bits).
Quat BodyRotation(const btTransform& t) {
    static unsigned char last[WheelCollider::kPoseBytes] = {};
    static Quat rotation{1, 0, 0, 0};
    static bool known = false;
    if (!(known && SamePose(t, last))) {
        rotation = FromBt(t.getRotation());
        KeepPose(t, last);
        known = true;
    }
    return rotation;
}
}  // namespace

Vec3 WheelCollider::WorldCenter() const {
    Rigidbody* body = body_.get();
    if (!(body && body->inWorld() && hasPose_)) {
        Vec3 position;
        Quat rotation;
        GetWorldPose(position, rotation);
        return position;
    }
    // The cars read it several times between two steps (and the pose below once more); the
    // memo holds until the body or the suspension moves.
    const btTransform& t = body->proxy_->body->getWorldTransform();
    CenterMemo& m = centerMemo_;
    if (m.valid && m.body == body && SamePose(t, m.pose) && m.drop == poseDrop_ &&
        m.mount == poseMount_)
        return m.position;
    const Quat bodyRot = BodyRotation(t);
    const Vec3 bodyPos = FromBt(t.getOrigin()) - bodyRot * body->proxy_->comLocal;
    m.position = bodyPos + bodyRot * poseMount_ - bodyRot * Vec3(0, poseDrop_, 0);
    m.valid = true;
    m.body = body;
    KeepPose(t, m.pose);
    m.drop = poseDrop_;
    m.mount = poseMount_;
    return m.position;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    // The body as it stands now (after the step), the suspension as the step left it.
    Rigidbody* body = body_.get();
    const Vec3 mountLocal = transform().LocalPosition() + center_;
    const float outward = mountLocal.x < 0 ? 1.0f : -1.0f;  // camber tilts the top outwards
    auto turn = [&](const Quat& bodyRot) {
        return bodyRot * Turn(steerAngle_ * kDeg2Rad, kVecUp) *
               Turn(outward * camber_ * kDeg2Rad, kVecForward) * Turn(spinAngle_, kVecRight);
    };
    if (!(body && body->inWorld() && hasPose_)) {
        Quat bodyRot = body ? body->rotation() : transform().Rotation();
        Vec3 mount = hasPose_ && body ? body->position() + bodyRot * poseMount_
                                      : transform().TransformPoint(center_);
        position = mount - bodyRot * Vec3(0, hasPose_ ? poseDrop_ : suspensionDistance_, 0);
        rotation = turn(bodyRot);
        return;
    }
    position = WorldCenter();
    const btTransform& t = body->proxy_->body->getWorldTransform();
    PoseMemo& m = poseMemo_;
    if (!(m.valid && m.body == body && SamePose(t, m.pose) && m.steer == steerAngle_ &&
          m.camber == camber_ && m.outward == outward && m.spin == spinAngle_)) {
        m.rotation = turn(BodyRotation(t));
        m.valid = true;
        m.body = body;
        KeepPose(t, m.pose);
        m.steer = steerAngle_;
        m.camber = camber_;
        m.outward = outward;
        m.spin = spinAngle_;
    }
    rotation = m.rotation;
}

bool WheelCollider::GetBodyPose(Vec3& position, Quat& rotation, bool spin) const {
    const Rigidbody* body = body_.get();
    if (!(body && body->inWorld() && hasPose_)) return false;
    position = poseMount_ - Vec3(0, poseDrop_, 0);
    if (steerAngle_ != steerTurnAngle_) {
        steerTurn_ = Turn(steerAngle_ * kDeg2Rad, kVecUp);
        steerTurnAngle_ = steerAngle_;
    }
    const Quat steer = steerTurn_;
    if (!spin) {
        rotation = steer;
        return true;
    }
    // No camber is no turn at all (most wheels): one product fewer, the same result.
    if (camber_ == 0) {
        rotation = steer * Turn(spinAngle_, kVecRight);
        return true;
    }
    const Vec3 mountLocal = transform().LocalPosition() + center_;
    const float outward = mountLocal.x < 0 ? 1.0f : -1.0f;  // as GetWorldPose tilts it
    rotation =
        steer * Turn(outward * camber_ * kDeg2Rad, kVecForward) * Turn(spinAngle_, kVecRight);
    return true;
}

void WheelCollider::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Of(engine())) s->Register(*this);
}

void WheelCollider::OnDisable() {
    if (system_) system_->Unregister(*this);
    ClearHit();
    compression_ = 0;
    hasPrevious_ = false;
}

void WheelCollider::OnMarkedDestroyed() {
    if (system_) system_->Unregister(*this);
}

void WheelCollider::VisitFields(FieldVisitor& v) const {
    v("radius", radius_);
    v("rpm", rpm());
    v("motorTorque", motorTorque_);
    v("brakeTorque", brakeTorque_);
    v("steerAngle", steerAngle_);
    v("isGrounded", grounded_);
    v("compression", compression_);
    v("sprungMass", sprungMass_);
    v("forwardSlip", hit_.forwardSlip);
    v("sidewaysSlip", hit_.sidewaysSlip);
    v("force", hit_.force);
}

}  // namespace sl
