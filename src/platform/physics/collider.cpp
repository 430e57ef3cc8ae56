/*
 * Connects collider components to the physics system and builds their Bullet shapes. Enabling a
 * collider registers it; disabling, marking as destroyed and destruction each unregister it if it
 * still has a system. Size setters validate first, then store, then call ShapeChanged, so a
 * rejected value leaves the old shape in force. BuildShape in each primitive combines the stored
 * size with a scale to make a new Bullet shape owned by the caller.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_system.h"

namespace sl {

Collider::Collider() : proxy_(std::make_unique<ColliderProxy>()) {
    // The proxy holds a raw pointer back to this collider, which is why the destructor unregisters
    // before the proxy is freed.
    proxy_->tag.collider = this;
}

Collider::~Collider() {
    if (system_) system_->Unregister(*this);
}

void Collider::CheckFinite(const Vec3& v, const char* what) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw std::invalid_argument(std::string(what) + " must be finite");
}

void Collider::CheckPositive(float v, const char* what) {
    // The finite test is needed as well, since NaN <= 0 is false and would slip through.
    if (!std::isfinite(v) || v <= 0)
        throw std::invalid_argument(std::string(what) + " must be a finite number above 0, got " +
                                    std::to_string(v));
}

void Collider::SetIsTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    // The geometry is the same, so the system hears of a flag change and the shape isn't marked
    // dirty.
    if (system_) system_->FlagsChanged(*this);
}

void Collider::SetSharedMaterial(PhysicMaterialPtr m) {
    material_ = std::move(m);
}

void Collider::SetCenter(const Vec3& c) {
    CheckFinite(c, "Collider center");
    center_ = c;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Set even without a system, so a change made while unregistered is still recorded.
    proxy_->shapeDirty = true;
    if (system_) system_->ShapeChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Null until the proxy is placed, even if it already names a body.
    return proxy_->placed ? proxy_->body : nullptr;
}

bool Collider::InWorld() const {
    return proxy_->placed;
}

void Collider::OnEnable() {
    // If the engine has no physics system, the collider simply stays unregistered.
    if (PhysicsSystem* s = PhysicsSystem::Of(engine())) s->Register(*this);
}

void Collider::OnDisable() {
    if (system_) system_->Unregister(*this);
}

void Collider::OnMarkedDestroyed() {
    if (system_) system_->Unregister(*this);
}

// ---------------------------------------------------------------- primitives

void BoxCollider::SetSize(const Vec3& s) {
    CheckFinite(s, "BoxCollider size");
    // Zero is allowed, unlike for a radius, so a box can be a flat floor or wall.
    if (s.x < 0 || s.y < 0 || s.z < 0)
        throw std::invalid_argument("BoxCollider size must not be negative");
    size_ = s;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale, bool) const {
    // Bullet takes half extents, and abs keeps them positive under a mirroring scale.
    Vec3 half = glm::abs(size_ * scale) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Thin boxes (walls, floors of zero height) would otherwise be swallowed by the margin.
    float minHalf = std::min({half.x, half.y, half.z});
    // Half the thinnest half extent, held between 0.001 and 0.04: a wall 0.02 thick gets 0.005, a
    // 1 m crate gets 0.04.
    shape->setMargin(std::min(0.04f, std::max(0.001f, minHalf * 0.5f)));
    return shape;
}

void SphereCollider::SetRadius(float r) {
    CheckPositive(r, "SphereCollider radius");
    radius_ = r;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale, bool) const {
    Vec3 s = glm::abs(scale);
    // A sphere can't be stretched, so the largest axis wins: radius 0.5 at scale (1,2,1) gives 1.
    return std::make_unique<btSphereShape>(radius_ * std::max({s.x, s.y, s.z}));
}

void CapsuleCollider::SetRadius(float r) {
    CheckPositive(r, "CapsuleCollider radius");
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    CheckPositive(h, "CapsuleCollider height");
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // BuildShape uses the axis as an index into the scale, so it must stay within 0 to 2.
    if (axis < 0 || axis > 2)
        throw std::invalid_argument(
            "CapsuleCollider direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(axis));
    direction_ = axis;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale, bool) const {
    Vec3 s = glm::abs(scale);
    float along = s[direction_];
    // The radius follows the larger of the two scales across the axis, since the cross-section
    // must stay round.
    float across = direction_ == 0   ? std::max(s.y, s.z)
                   : direction_ == 1 ? std::max(s.x, s.z)
                                     : std::max(s.x, s.y);
    float r = radius_ * across;
    // The straight part between the caps; a capsule shorter than its two caps is a sphere.
    float straight = std::max(0.0f, height_ * along - 2 * r);
    // Bullet's capsule height leaves out the caps: height 2 with radius 0.5 at scale 1 passes 1.
    // Its plain capsule runs along y, which the default case covers.
    switch (direction_) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, straight);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, straight);
        default:
            return std::make_unique<btCapsuleShape>(r, straight);
    }
}

}  // namespace sl
