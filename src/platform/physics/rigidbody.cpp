/*
 * Holds a body's settings, pending pushes and move targets, and stands between game code and the
 * Bullet body kept in proxy_. Setters check their input before storing it, and those that affect
 * the built body then tell the physics system through BodyChanged. State getters read the live
 * Bullet body while there is one, and otherwise the stored fields or the transform. Pushes never
 * touch Bullet here: they add up in one accumulator per mode, in the world frame, and wait for the
 * next step. Enabling registers the body; disabling, marking as destroyed and destruction
 * unregister it.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_system.h"

namespace sl {
namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckVec(const Vec3& v, const char* what) {
    if (!Finite(v))
        throw std::invalid_argument(std::string("Rigidbody ") + what + " must be finite");
}

// The isfinite test is needed besides v < 0, because NaN compares false with everything. Zero
// passes.
float CheckNonNegative(float v, const char* what) {
    if (!std::isfinite(v) || v < 0)
        throw std::invalid_argument(std::string("Rigidbody ") + what +
                                    " must be a finite number of at least 0, got " +
                                    std::to_string(v));
    return v;
}

}  // namespace

// The proxy lives as long as the component, so other methods use proxy_ unchecked and test only
// proxy_->body. The tag leads from the proxy back to this component.
Rigidbody::Rigidbody() : proxy_(std::make_unique<BodyProxy>()) {
    proxy_->tag.body = this;
}

// The system keeps raw pointers to registered bodies, so one must not outlive the component.
Rigidbody::~Rigidbody() {
    if (system_) system_->Unregister(*this);
}

bool Rigidbody::inWorld() const {
    return proxy_->body != nullptr;
}

// False means not structural: the change is applied to the existing body in place. Without a
// system the new value just stays in its field.
void Rigidbody::Changed() {
    if (system_) system_->BodyChanged(*this, false);
}

void Rigidbody::SetMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0)
        throw std::invalid_argument("Rigidbody mass must be a finite number above 0, got " +
                                    std::to_string(kg));
    mass_ = kg;
    Changed();
}

void Rigidbody::SetDrag(float d) {
    drag_ = CheckNonNegative(d, "drag");
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = CheckNonNegative(d, "angularDrag");
}
void Rigidbody::SetMaxAngularVelocity(float w) {
    maxAngularVelocity_ = CheckNonNegative(w, "maxAngularVelocity");
}

// The early return matters because this change is structural: setting the same value every step
// would otherwise rebuild the body each time.
void Rigidbody::SetIsKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    if (system_) system_->BodyChanged(*this, true);
}

void Rigidbody::SetUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    Changed();
}

void Rigidbody::SetConstraints(uint32_t c) {
    // The known flags are bits 1 to 6, together 126, so 0 and 126 pass while 1 or 128 throws.
    if (c & ~uint32_t(kFreezeAll))
        throw std::invalid_argument("Rigidbody constraints has unknown bits: " + std::to_string(c));
    constraints_ = c;
    Changed();
}

Vec3 Rigidbody::centerOfMass() const {
    // com_ answers only for a centre set by hand while no Bullet body exists; an automatic centre
    // is always the proxy's.
    return inWorld() || !comSet_ ? proxy_->comLocal : com_;
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    CheckVec(local, "centerOfMass");
    // Game code may set the centre every step from a marker's world position; the round trip
    // through world space jitters by float rounding (tens of micrometres far from the origin).
    // Moving the body for that is noise, and would keep it from ever falling asleep.
    constexpr float kSameCentreM = 1e-3f;
    // The comparison is with the last accepted centre, so slow drift is not lost: from 0, a centre
    // at 0.6 mm is ignored but one at 1.2 mm is taken. Testing comSet_ first lets the first
    // explicit centre through, however close it is to com_.
    if (comSet_ && glm::all(glm::lessThanEqual(glm::abs(local - com_), Vec3(kSameCentreM)))) return;
    comSet_ = true;
    com_ = local;
    Changed();
}

void Rigidbody::ResetCenterOfMass() {
    comSet_ = false;
    // The automatic centre comes from the colliders' bounds: the body is built again.
    if (system_) system_->BodyChanged(*this, true);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (inWorld()) return FromBt(proxy_->body->getCenterOfMassPosition());
    return transform().TransformPoint(centerOfMass());
}

Vec3 Rigidbody::inertiaTensor() const {
    return proxy_->inertia;
}

// ---------------------------------------------------------------- state

Vec3 Rigidbody::velocity() const {
    return inWorld() ? FromBt(proxy_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    CheckVec(v, "velocity");
    // Kept in the world too, but velocity() reads it only while there is no Bullet body.
    velocity_ = v;
    if (inWorld()) {
        // A sleeping body is woken by a velocity; an awake one keeps its own count towards
        // sleep (game code that turns the velocity every step must not hold a resting car
        // awake), which a fast velocity resets anyway.
        proxy_->body->setLinearVelocity(ToBt(v));
        if (v != Vec3(0) && !proxy_->body->isActive()) proxy_->body->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return inWorld() ? FromBt(proxy_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    CheckVec(w, "angularVelocity");
    angularVelocity_ = w;
    if (inWorld()) {
        proxy_->body->setAngularVelocity(ToBt(w));
        if (w != Vec3(0) && !proxy_->body->isActive()) proxy_->body->activate(true);
    }
}

Vec3 Rigidbody::position() const {
    if (!inWorld()) return transform().Position();
    const btTransform& t = proxy_->body->getWorldTransform();
    // Bullet's origin is the centre of mass, so the rotated offset is taken off to get the
    // object's origin. With the centre at (0, 5, 0), comLocal (1, 0, 0) and a quarter turn about
    // z, the offset becomes (0, 1, 0) and the result is (0, 4, 0).
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * proxy_->comLocal;
}

Quat Rigidbody::rotation() const {
    if (!inWorld()) return transform().Rotation();
    return FromBt(proxy_->body->getWorldTransform().getRotation());
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    // Spin adds w × r, with r measured from the centre of mass, not the object's origin: w = (0,
    // 2, 0) and r = (1, 0, 0) add (0, 0, -2).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vec3 Rigidbody::GetRelativePointVelocity(const Vec3& localPoint) const {
    return GetPointVelocity(position() + rotation() * localPoint);
}

// ---------------------------------------------------------------- forces

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    CheckVec(f, "force");
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            accel_ += f;
            break;
        case ForceMode::Impulse:
            impulse_ += f;
            break;
        case ForceMode::VelocityChange:
            deltaV_ += f;
            break;
    }
    // A push wakes a sleeping body; game code adding nothing (a zero force every step) does not.
    if (f != Vec3(0)) wakeRequested_ = true;
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
    CheckVec(f, "force");
    // Rotated with the pose at the time of the call; turning the body before the step does not
    // turn the stored force.
    AddForce(rotation() * f, mode);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    CheckVec(t, "torque");
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            angAccel_ += t;
            break;
        case ForceMode::Impulse:
            angImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            deltaW_ += t;
            break;
    }
    if (t != Vec3(0)) wakeRequested_ = true;
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
    CheckVec(t, "torque");
    AddTorque(rotation() * t, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    CheckVec(f, "force");
    CheckVec(p, "force position");
    // Both inputs are checked before this, so a bad position leaves no force behind without its
    // torque.
    AddForce(f, mode);
    // The same mode turns the moment into the matching torque kind: a force makes a torque,
    // an impulse an angular impulse. Acceleration and velocity change are per unit mass, so
    // their moments act on the inertia scaled to a unit mass.
    Vec3 moment = glm::cross(p - worldCenterOfMass(), f);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Impulse:
            AddTorque(moment, mode);
            break;
        case ForceMode::Acceleration:
            // For a mass of 1000 kg, 2 m/s² at a lever of 0.5 m gives a moment of 1 and a torque
            // of 1000 N·m, the same as 2000 N at that point.
            AddTorque(moment * mass_, ForceMode::Force);
            break;
        case ForceMode::VelocityChange:
            AddTorque(moment * mass_, ForceMode::Impulse);
            break;
    }
}

// The caller supplies the world centre of mass and finite values; nothing is checked here and
// wakeRequested_ stays as it was.
void Rigidbody::AddWheelForce(const Vec3& f, const Vec3& p, const Vec3& com) {
    force_ += f;
    torque_ += glm::cross(p - com, f);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (!std::isfinite(force)) throw std::invalid_argument("explosion force must be finite");
    CheckVec(position, "explosion position");
    if (!std::isfinite(radius) || radius < 0)
        throw std::invalid_argument("explosion radius must be a finite number of at least 0");
    if (!std::isfinite(upwardsModifier))
        throw std::invalid_argument("explosion upwardsModifier must be finite");
    // Falloff is measured from the lowered point too. An explosion at the origin with
    // upwardsModifier 2 and the centre at (3, 2, 0) gives d = (3, 4, 0) and a distance of 5; with
    // radius 10 and force 100 the push is (30, 40, 0).
    Vec3 origin = position - Vec3(0, upwardsModifier, 0);
    Vec3 d = worldCenterOfMass() - origin;
    float dist = glm::length(d);
    // A radius of 0 means no falloff; beyond the radius nothing is felt.
    float scale = 1;
    if (radius > 0) {
        // Returning before AddForce also means that a body out of reach is not woken.
        if (dist >= radius) return;
        scale = 1 - dist / radius;
    }
    // At the centre itself there is no direction to divide out, so the push goes straight up.
    Vec3 dir = dist > 1e-6f ? d / dist : Vec3(0, 1, 0);
    AddForce(dir * (force * scale), mode);
}

// A later call before the step replaces the target, whereas forces add up.
void Rigidbody::MovePosition(const Vec3& p) {
    CheckVec(p, "MovePosition target");
    hasMoveTarget_ = true;
    movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
    // A quaternion of almost no length cannot be normalised; any other finite length is accepted
    // and scaled to 1 below.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w) ||
        glm::length(q) < 1e-6f)
        throw std::invalid_argument("Rigidbody MoveRotation target must be a finite rotation");
    hasRotateTarget_ = true;
    moveRotation_ = glm::normalize(q);
}

void Rigidbody::Sleep() {
    sleepRequested_ = true;
    // Cancels wakes asked for earlier, but the accumulated forces stay, and a non-zero push after
    // this asks for a wake again.
    wakeRequested_ = false;
    if (inWorld()) {
        proxy_->body->setLinearVelocity(btVector3(0, 0, 0));
        proxy_->body->setAngularVelocity(btVector3(0, 0, 0));
        proxy_->body->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    sleepRequested_ = false;
    if (inWorld()) proxy_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    // Without a Bullet body, the pending request is the only sleep state there is.
    if (!inWorld()) return sleepRequested_;
    return proxy_->body->getActivationState() == ISLAND_SLEEPING;
}

// ---------------------------------------------------------------- lifecycle

void Rigidbody::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Of(engine())) s->Register(*this);
}

void Rigidbody::OnDisable() {
    if (system_) system_->Unregister(*this);
}

void Rigidbody::OnMarkedDestroyed() {
    if (system_) system_->Unregister(*this);
}

void Rigidbody::VisitFields(FieldVisitor& v) const {
    v("mass", mass_);
    v("drag", drag_);
    v("angularDrag", angularDrag_);
    v("isKinematic", isKinematic_);
    v("useGravity", useGravity_);
    // Velocities and centre go through the getters, so a simulated body reports its live values,
    // not the stored fields.
    v("velocity", velocity());
    v("angularVelocity", angularVelocity());
    v("centerOfMass", centerOfMass());
}

}  // namespace sl
