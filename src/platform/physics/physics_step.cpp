// One fixed step of the physics world: bring Bullet up to date with the scene, run the wheels,
// apply what game code added, step once, write the poses back, report contacts.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/wheel_collider.h"
#include "platform/physics/wheel_solver.h"

namespace sl {
namespace {

bool Finite(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) &&
           std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

// The inertia tensor in world axes times a vector: R · diag(I) · Rᵀ · v.
btVector3 WorldInertiaTimes(const btRigidBody& rb, const Vec3& inertia, const btVector3& v) {
    const btMatrix3x3& r = rb.getWorldTransform().getBasis();
    btVector3 local = r.transpose() * v;
    return r * btVector3(local.x() * inertia.x, local.y() * inertia.y, local.z() * inertia.z);
}

}  // namespace

void PhysicsSystem::Sync() {
    ApplyStructure();
    SyncPoses();
}

void PhysicsSystem::SyncPoses() {
    btDiscreteDynamicsWorld& world = world_->world;
    std::vector<Collider*> rescaled;
    for (Rigidbody* b : bodies_) {
        BodyProxy& p = *b->proxy_;
        if (!p.body) continue;
        btRigidBody& rb = *p.body;
        Transform& t = b->transform();
        if (b->gameObject().layer() != p.layer) {
            // Moved to another layer: its pairs are made again under the layer matrix.
            p.layer = b->gameObject().layer();
            world.refreshBroadphaseProxy(&rb);
            rb.activate(true);
        }
        if (t.Version() != p.syncedVersion) {
            // Game code moved the object: the body is placed there, keeping its velocity.
            Quat r = t.Rotation();
            rb.setWorldTransform(ToBt(t.Position() + r * p.comLocal, r));
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
            rb.activate(true);
            world.updateSingleAabb(&rb);
            p.lastWritten = rb.getWorldTransform();
            p.syncedVersion = t.Version();
        }
        btTransform shift(btQuaternion::getIdentity(), ToBt(-p.comLocal));
        bool childMoved = false;
        for (size_t i = 0; i < p.children.size(); ++i) {
            Collider& c = *p.children[i];
            ColliderProxy& cp = *c.proxy_;
            if (c.transform().Version() == cp.syncedVersion) continue;
            cp.syncedVersion = c.transform().Version();
            Vec3 scale = c.transform().LossyScale();
            if (scale != cp.builtScale) {
                rescaled.push_back(&c);
                continue;
            }
            Vec3 pos;
            Quat rot;
            RelativePose(c.transform(), t, pos, rot);
            pos += rot * c.ShapeOffset(scale);
            if (pos == cp.localPos && rot == cp.localRot) continue;
            cp.localPos = pos;
            cp.localRot = rot;
            p.compound->updateChildTransform(int(i), shift * ToBt(pos, rot), false);
            childMoved = true;
        }
        if (childMoved) {
            p.compound->recalculateLocalAabb();
            rb.activate(true);
        }
    }
    for (Collider* c : rescaled) {
        c->proxy_->shapeDirty = true;
        Unplace(*c);
    }
    if (!rescaled.empty()) ApplyStructure();

    // Static geometry (often thousands of boxes) is looked at only when a watched transform
    // changed since the last look; otherwise only the riding triggers are, in the same order
    // as in the whole pass.
    if (ridersDirty_) {
        riders_.clear();
        for (Collider* c : colliders_)
            if (c->proxy_->object && c->proxy_->body) riders_.push_back(c);
        ridersDirty_ = false;
    }
    const bool lookAtStatics = Transform::WatchedChanges() != staticsSeenAt_;
    staticsSeenAt_ = Transform::WatchedChanges();
    bool staticMoved = false;
    for (Collider* c : lookAtStatics ? colliders_ : riders_) {
        ColliderProxy& p = *c->proxy_;
        if (!p.object) continue;
        Transform& t = c->transform();
        if (c->gameObject().layer() != p.layer) {
            p.layer = c->gameObject().layer();
            world.refreshBroadphaseProxy(p.object.get());
            staticMoved = true;
        }
        if (p.body) {
            // A trigger riding on a body follows the body's simulated pose.
            bool placedAnew = false;
            if (t.Version() != p.syncedVersion) {
                p.syncedVersion = t.Version();
                Vec3 scale = t.LossyScale();
                Vec3 pos;
                Quat rot;
                RelativePose(t, p.body->transform(), pos, rot);
                pos += rot * c->ShapeOffset(scale);
                placedAnew = pos != p.localPos || rot != p.localRot;
                p.localPos = pos;
                p.localRot = rot;
            }
            const BodyProxy& bp = *p.body->proxy_;
            if (!bp.body) continue;
            // It sleeps with its body: where neither side of a pair moves, the pair's last
            // result stands, so a parked car's triggers cost nothing against the ground.
            const bool asleep = bp.body->getActivationState() == ISLAND_SLEEPING;
            const bool wasAsleep = p.object->getActivationState() == ISLAND_SLEEPING;
            if (asleep != wasAsleep)
                p.object->forceActivationState(asleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
            if (asleep && wasAsleep && !placedAnew) continue;
            p.object->setWorldTransform(
                bp.body->getWorldTransform() *
                btTransform(btQuaternion::getIdentity(), ToBt(-bp.comLocal)) *
                ToBt(p.localPos, p.localRot));
            world.updateSingleAabb(p.object.get());
            continue;
        }
        if (t.Version() == p.syncedVersion) continue;
        p.syncedVersion = t.Version();
        Vec3 scale = t.LossyScale();
        if (scale != p.builtScale) {
            // The old shape lives until the pairs made with it are gone.
            std::unique_ptr<btCollisionShape> old = std::move(p.shape);
            p.shape = c->BuildShape(scale, false);
            p.builtScale = scale;
            p.object->setCollisionShape(p.shape.get());
            world.refreshBroadphaseProxy(p.object.get());
        }
        p.object->setWorldTransform(StaticPose(*c, scale));
        world.updateSingleAabb(p.object.get());
        staticMoved = true;
    }
    // Bodies asleep where moved geometry now is, or was, must wake up to it.
    if (staticMoved)
        for (Rigidbody* b : bodies_)
            if (b->proxy_->body) b->proxy_->body->activate(true);
}

void PhysicsSystem::ApplyAccumulated(Rigidbody& b, float dt) {
    BodyProxy& p = *b.proxy_;
    btRigidBody& rb = *p.body;
    if (rb.getActivationState() == ISLAND_SLEEPING && !b.wakeRequested_ && !b.hasMoveTarget_ &&
        !b.hasRotateTarget_ && !b.isKinematic_) {
        // Asleep and untouched: nothing was added (anything that adds wakes the body), and
        // the velocity is zero, so drag has nothing to do.
        p.preVelocity = FromBt(rb.getLinearVelocity());
        p.preAngularVelocity = FromBt(rb.getAngularVelocity());
        p.preCom = FromBt(rb.getCenterOfMassPosition());
        return;
    }
    if (b.isKinematic_) {
        // Kinematic bodies move only where they are sent; what pushes them is ignored.
        btTransform cur = rb.getWorldTransform();
        btTransform next = cur;
        if (b.hasMoveTarget_)
            next.setOrigin(ToBt(b.movePosition_) + next.getBasis() * ToBt(p.comLocal));
        if (b.hasRotateTarget_) {
            Vec3 objPos = FromBt(next.getOrigin()) - FromBt(next.getRotation()) * p.comLocal;
            next.setRotation(ToBt(b.moveRotation_));
            next.setOrigin(ToBt(objPos + b.moveRotation_ * p.comLocal));
        }
        // The step derives the kinematic velocity (what the solver pushes with) from the move
        // between these two poses.
        btVector3 v(0, 0, 0), w(0, 0, 0);
        btTransformUtil::calculateVelocity(cur, next, dt, v, w);
        rb.setInterpolationWorldTransform(cur);
        rb.setWorldTransform(next);
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
        if (b.hasMoveTarget_ || b.hasRotateTarget_) world_->world.updateSingleAabb(&rb);
    } else {
        if (b.hasMoveTarget_ || b.hasRotateTarget_) {
            btTransform t = rb.getWorldTransform();
            Quat r = b.hasRotateTarget_ ? b.moveRotation_ : FromBt(t.getRotation());
            Vec3 objPos = b.hasMoveTarget_
                              ? b.movePosition_
                              : FromBt(t.getOrigin()) - FromBt(t.getRotation()) * p.comLocal;
            rb.setWorldTransform(ToBt(objPos + r * p.comLocal, r));
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
        }
        if (b.wakeRequested_) rb.activate(true);
        btVector3 impulse = ToBt(b.impulse_ + b.deltaV_ * b.mass_);
        btVector3 angImpulse =
            ToBt(b.angImpulse_) + WorldInertiaTimes(rb, p.inertia, ToBt(b.deltaW_));
        if (!impulse.fuzzyZero()) rb.applyCentralImpulse(impulse);
        if (!angImpulse.fuzzyZero()) rb.applyTorqueImpulse(angImpulse);
        // Drag as the other engine we copy does it: v / (1 + drag·dt), stable for any value.
        if (b.drag_ > 0) rb.setLinearVelocity(rb.getLinearVelocity() / (1 + b.drag_ * dt));
        if (b.angularDrag_ > 0)
            rb.setAngularVelocity(rb.getAngularVelocity() / (1 + b.angularDrag_ * dt));
        rb.applyCentralForce(ToBt(b.force_ + b.accel_ * b.mass_));
        rb.applyTorque(ToBt(b.torque_) + WorldInertiaTimes(rb, p.inertia, ToBt(b.angAccel_)));
    }
    b.force_ = b.accel_ = b.impulse_ = b.deltaV_ = Vec3(0);
    b.torque_ = b.angAccel_ = b.angImpulse_ = b.deltaW_ = Vec3(0);
    b.hasMoveTarget_ = b.hasRotateTarget_ = false;
    b.wakeRequested_ = false;
    p.preVelocity = FromBt(rb.getLinearVelocity());
    p.preAngularVelocity = FromBt(rb.getAngularVelocity());
    p.preCom = FromBt(rb.getCenterOfMassPosition());
}

void PhysicsSystem::WriteBack() {
    for (Rigidbody* b : bodies_) {
        BodyProxy& p = *b->proxy_;
        if (!p.body) continue;
        btRigidBody& rb = *p.body;
        if (!b->isKinematic_) {
            btVector3 w = rb.getAngularVelocity();
            btScalar maxW = b->maxAngularVelocity_;
            if (w.length2() > maxW * maxW) rb.setAngularVelocity(w * (maxW / w.length()));
        }
        btTransform t = rb.getWorldTransform();
        if (t == p.lastWritten) continue;
        if (!Finite(t) || !std::isfinite(rb.getLinearVelocity().length2())) {
            Log::Error("physics: body '" + b->gameObject().name() +
                       "' left the finite range; it is put back and stopped");
            rb.setWorldTransform(p.lastWritten);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        p.lastWritten = t;
        Quat r = FromBt(t.getRotation());
        b->transform().SetPositionAndRotation(FromBt(t.getOrigin()) - r * p.comLocal, r);
        p.syncedVersion = b->transform().Version();
    }
}

void PhysicsSystem::OnFixedStep(Engine&, float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    Sync();
    ShareSprungMass();
    WakeForWheels();
    GatherWheelCandidates();
    for (size_t i = 0; i < wheels_.size(); ++i) WheelSolver::Step(*wheels_[i], *this, dt);
    for (Rigidbody* b : bodies_)
        if (b->proxy_->body) ApplyAccumulated(*b, dt);
    worldUsed_ = true;
    world_->world.stepSimulation(dt, 0, dt);
    ++steps_;
    WriteBack();
    GatherPairs();
    DispatchEvents();
}

// ---------------------------------------------------------------- state hash

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    void F(float v) { Bytes(&v, sizeof v); }
    void V(const btVector3& v) {
        F(float(v.x()));
        F(float(v.y()));
        F(float(v.z()));
    }
};

}  // namespace

uint64_t PhysicsSystem::StateHash() const {
    Fnv f;
    for (const Rigidbody* b : bodies_) {
        const BodyProxy& p = *b->proxy_;
        if (!p.body) continue;
        const btTransform& t = p.body->getWorldTransform();
        btQuaternion q = t.getRotation();
        f.V(t.getOrigin());
        f.F(float(q.x()));
        f.F(float(q.y()));
        f.F(float(q.z()));
        f.F(float(q.w()));
        f.V(p.body->getLinearVelocity());
        f.V(p.body->getAngularVelocity());
    }
    for (const WheelCollider* w : wheels_) {
        f.F(w->angularVelocity());
        f.F(w->compression());
    }
    return f.h;
}

std::string PhysicsSystem::StateHashHex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(StateHash()));
    return buf;
}

}  // namespace sl
