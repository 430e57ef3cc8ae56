// The physics world's structure: which colliders and bodies are in it and how they map onto
// Bullet objects. The per-step work is in physics_step.cpp, contacts and triggers in
// physics_contacts.cpp, queries in physics_queries.cpp.
#include "platform/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/wheel_collider.h"

namespace sl {
namespace {

const PhysicMaterial& MaterialOf(const Collider* c) {
    static const PhysicMaterial kDefault;
    return c && c->sharedMaterial() ? *c->sharedMaterial() : kDefault;
}

float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
    // When the two materials disagree the stronger rule wins: maximum over multiply over
    // minimum over average.
    switch (std::max(ma, mb)) {
        case PhysicMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                      const btCollisionObjectWrapper* w1, int, int i1) {
    const PhysicMaterial& m0 = MaterialOf(ColliderFromObject(w0->getCollisionObject(), i0));
    const PhysicMaterial& m1 = MaterialOf(ColliderFromObject(w1->getCollisionObject(), i1));
    cp.m_combinedFriction =
        Combine(m0.dynamicFriction, m1.dynamicFriction, m0.frictionCombine, m1.frictionCombine);
    cp.m_combinedRestitution =
        Combine(m0.bounciness, m1.bounciness, m0.bounceCombine, m1.bounceCombine);
    return true;
}

template <class T>
void InsertByCreation(std::vector<T*>& list, T* item) {
    auto it = std::lower_bound(list.begin(), list.end(), item, [](const T* a, const T* b) {
        return a->CreationIndex() < b->CreationIndex();
    });
    if (it == list.end() || *it != item) list.insert(it, item);
}

// The lists are in creation order (InsertByCreation): the item is found by halving, not by a
// look at every entry (a scene's teardown takes out thousands of colliders one by one).
template <class T>
void EraseItem(std::vector<T*>& list, T* item) {
    auto it = std::lower_bound(list.begin(), list.end(), item, [](const T* a, const T* b) {
        return a->CreationIndex() < b->CreationIndex();
    });
    if (it != list.end() && *it == item) list.erase(it);
}

btEmptyShape& EmptyShape() {
    static btEmptyShape shape;
    return shape;
}

constexpr int kMaterialFlags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;

}  // namespace

// ---------------------------------------------------------------- Bullet glue

Collider* ColliderFromObject(const btCollisionObject* obj, int childIndex) {
    if (!obj) return nullptr;
    auto* tag = static_cast<const ProxyTag*>(obj->getUserPointer());
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    if (!tag->children || tag->children->empty()) return nullptr;
    if (childIndex >= 0 && size_t(childIndex) < tag->children->size())
        return (*tag->children)[size_t(childIndex)];
    return tag->children->front();
}

Rigidbody* BodyOfObject(const btCollisionObject* obj) {
    auto* tag = obj ? static_cast<const ProxyTag*>(obj->getUserPointer()) : nullptr;
    return tag ? tag->body : nullptr;
}

int LayerOfObject(const btCollisionObject* obj) {
    auto* tag = static_cast<const ProxyTag*>(obj->getUserPointer());
    if (!tag) return 0;
    if (tag->collider) return tag->collider->gameObject().layer();
    if (tag->body) return tag->body->gameObject().layer();
    return 0;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    return ShouldPair(static_cast<const btCollisionObject*>(a->m_clientObject),
                      static_cast<const btCollisionObject*>(b->m_clientObject));
}

bool PairFilter::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    auto* ta = static_cast<const ProxyTag*>(a->getUserPointer());
    auto* tb = static_cast<const ProxyTag*>(b->getUserPointer());
    if (!ta || !tb) return true;  // query objects
    Rigidbody* ba = ta->body;
    Rigidbody* bb = tb->body;
    if (ba && ba == bb) return false;  // a body never meets itself or its own triggers
    if (!layers_.Collide(LayerOfObject(a), LayerOfObject(b))) return false;
    bool trigA = ta->collider && ta->collider->isTrigger();
    bool trigB = tb->collider && tb->collider->isTrigger();
    if (trigA || trigB) return ba || bb;  // a trigger reports bodies, not static geometry
    // Geometry that cannot be pushed (static or kinematic) needs no contacts with its like.
    bool movesA = ba && !ba->isKinematic();
    bool movesB = bb && !bb->isKinematic();
    return movesA || movesB;
}

namespace {
// Bullet fills its pools for 4,096 contact manifolds and pair algorithms when a world is made
// (about 4 MB written at once, a few milliseconds of every start, and given back at the end);
// our scenes touch a handful at once (a lap race none: its wheels are rays), and past the
// pool Bullet allocates one by one, as it does for any shortfall. 128 of each is 136 kB.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}
}  // namespace

PhysicsWorld::PhysicsWorld(const LayerCollisionMatrix& m)
    : config(PoolSizes()),
      filter(m),
      dispatcher(&config, filter),
      world(&dispatcher, &broadphase, &solver, &config) {
    gContactAddedCallback = CombineMaterials;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static geometry refreshes its bounds when it is moved, not every step.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() = default;

btTransform StaticPose(const Collider& c, const Vec3& scale) {
    const Transform& t = c.transform();
    return ToBt(t.Position(), t.Rotation()) *
           btTransform(btQuaternion::getIdentity(), ToBt(c.ShapeOffset(scale)));
}

void RelativePose(const Transform& t, const Transform& ancestor, Vec3& pos, Quat& rot) {
    pos = Vec3(0);
    rot = QuatIdentity();
    for (const Transform* n = &t; n && n != &ancestor; n = n->Parent()) {
        pos = n->LocalPosition() + n->LocalRotation() * (n->LocalScale() * pos);
        rot = n->LocalRotation() * rot;
    }
    // The body frame carries no scale: the ancestor's own scale stretches what hangs below.
    pos *= ancestor.LossyScale();
}

// ---------------------------------------------------------------- the system

PhysicsSystem::PhysicsSystem() {
    NewWorld();
    FieldRoots::Register("Physics", [this](FieldVisitor& v) {
        v("stateHash", StateHashHex());
        v("bodyCount", BodyCount());
        v("stepCount", steps_);
    });
}

PhysicsSystem::~PhysicsSystem() {
    FieldRoots::Unregister("Physics");
    // Components still registered (the engine frees its objects first, so normally none) are
    // cut loose so that none reaches back into a freed world.
    for (Collider* c : std::vector<Collider*>(colliders_)) {
        Unplace(*c);
        c->proxy_->registered = false;
        c->system_ = nullptr;
    }
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) {
        RemoveBody(*b);
        b->proxy_->registered = false;
        b->system_ = nullptr;
    }
    for (WheelCollider* w : wheels_) {
        w->registered_ = false;
        w->system_ = nullptr;
    }
}

PhysicsSystem* PhysicsSystem::Of(Engine& engine) {
    return engine.GetSystem<PhysicsSystem>();
}

void PhysicsSystem::SetGravity(const Vec3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z))
        throw std::invalid_argument("gravity must be finite");
    gravity_ = g;
    world_->world.setGravity(ToBt(g));
    for (Rigidbody* b : bodies_)
        if (b->proxy_->body && b->useGravity()) {
            b->proxy_->body->setGravity(ToBt(g));
            b->proxy_->body->activate(true);
        }
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
    layers_.IgnoreLayerCollision(a, b, ignore);
    // Pairs made under the old rule go; the broadphase pairs again under the new one.
    btCollisionObjectArray& objs = world_->world.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) {
        world_->world.refreshBroadphaseProxy(objs[i]);
        // Static geometry stays inactive: it would otherwise have its bounds refreshed every
        // step from now on. The bodies are what must look again.
        if (!objs[i]->isStaticObject()) objs[i]->activate(true);
    }
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
    return layers_.GetIgnoreLayerCollision(a, b);
}

void PhysicsSystem::OnSceneUnloading(Engine&, Scene&) {}

void PhysicsSystem::OnSceneLoaded(Engine&, Scene&) {
    // One world per scene; what survived the load (kept objects) joins the new one.
    NewWorld();
}

void PhysicsSystem::NewWorld() {
    // A world that has never held anything nor stepped is as good as a new one, and making
    // one costs more than a whole frame (the collision configuration fills its pools): the
    // first scene after start-up keeps the world made with the system.
    if (world_ && !worldUsed_) {
        RetirePairs();
        structureDirty_ = true;
        return;
    }
    for (Collider* c : colliders_) Unplace(*c);
    for (Rigidbody* b : bodies_) RemoveBody(*b);
    RetirePairs();
    world_.reset();
    world_ = std::make_unique<PhysicsWorld>(layers_);
    world_->world.setGravity(ToBt(gravity_));
    worldUsed_ = false;
    structureDirty_ = true;
}

void PhysicsSystem::RetirePairs() {
    // Events still going out read their sides through the pairs' handles.
    if (dispatching_)
        for (PairState& p : pairs_) retiredPairs_.push_back(std::move(p));
    pairs_.clear();
}

// ---------------------------------------------------------------- registration

void PhysicsSystem::Register(Collider& c) {
    ColliderProxy& p = *c.proxy_;
    if (p.registered) return;
    p.registered = true;
    c.system_ = this;
    InsertByCreation(colliders_, &c);
    structureDirty_ = true;
}

void PhysicsSystem::Unregister(Collider& c) {
    ColliderProxy& p = *c.proxy_;
    if (!p.registered) return;
    DropPairsOf(c);
    Unplace(c);
    p.registered = false;
    c.system_ = nullptr;
    EraseItem(colliders_, &c);
    // Bodies resting on it must notice that it went.
    for (Rigidbody* b : bodies_)
        if (b->proxy_->body) b->proxy_->body->activate(true);
}

void PhysicsSystem::ShapeChanged(Collider& c) {
    if (!c.proxy_->placed) return;
    Unplace(c);
    structureDirty_ = true;
}

void PhysicsSystem::FlagsChanged(Collider& c) {
    // A trigger and a solid collider live in different places (own object, body compound).
    DropPairsOf(c);
    ShapeChanged(c);
}

void PhysicsSystem::Register(Rigidbody& b) {
    BodyProxy& p = *b.proxy_;
    if (p.registered) return;
    p.registered = true;
    p.dirty = true;
    b.system_ = this;
    InsertByCreation(bodies_, &b);
    structureDirty_ = true;
}

void PhysicsSystem::Unregister(Rigidbody& b) {
    BodyProxy& p = *b.proxy_;
    if (!p.registered) return;
    p.registered = false;  // no rebuilds while its colliders leave
    // Its colliders stay, as static geometry or on a body higher up.
    for (Collider* c : std::vector<Collider*>(colliders_))
        if (c->proxy_->body == &b) {
            DropPairsOf(*c);
            Unplace(*c);
        }
    RemoveBody(b);
    b.system_ = nullptr;
    EraseItem(bodies_, &b);
    structureDirty_ = true;
}

void PhysicsSystem::Register(WheelCollider& w) {
    if (w.registered_) return;
    w.registered_ = true;
    w.system_ = this;
    InsertByCreation(wheels_, &w);
}

void PhysicsSystem::Unregister(WheelCollider& w) {
    if (!w.registered_) return;
    w.registered_ = false;
    w.system_ = nullptr;
    w.body_.Reset();
    EraseItem(wheels_, &w);
}

Rigidbody* PhysicsSystem::FindBodyFor(const Collider& c) const {
    if (ownersValid_) {
        // Inside a structure pass: the few objects that carry a body, looked up by object,
        // instead of a type test on every component of every ancestor of every collider.
        for (const Transform* t = &c.transform(); t; t = t->Parent()) {
            auto it = bodyOwners_.find(&t->gameObject());
            if (it != bodyOwners_.end()) return it->second;
        }
        return nullptr;
    }
    for (const Transform* t = &c.transform(); t; t = t->Parent())
        for (auto& comp : t->gameObject().Components()) {
            auto* b = dynamic_cast<Rigidbody*>(comp.get());
            if (b && b->proxy_->registered) return b;
        }
    return nullptr;
}

// ---------------------------------------------------------------- placing colliders

void PhysicsSystem::Place(Collider& c) {
    ColliderProxy& p = *c.proxy_;
    Rigidbody* body = FindBodyFor(c);
    if (body && c.StaticOnly()) {
        Log::Error("physics: " + c.TypeName() + " on '" + c.gameObject().name() +
                   "' cannot move with a body; it stays where it is as static geometry");
        body = nullptr;
    }
    Vec3 scale = c.transform().LossyScale();
    bool onBody = body != nullptr;
    if (!p.shape || p.shapeDirty || p.builtScale != scale || p.builtOnBody != onBody) {
        p.shape = c.BuildShape(scale, onBody);
        p.builtScale = scale;
        p.builtOnBody = onBody;
        p.shapeDirty = false;
    }
    p.body = body;
    p.placed = true;
    if (body) {
        RelativePose(c.transform(), body->transform(), p.localPos, p.localRot);
        p.localPos += p.localRot * c.ShapeOffset(scale);
    }
    p.syncedVersion = c.transform().Version();
    if (body && !c.isTrigger()) {
        InsertByCreation(body->proxy_->children, &c);
        body->proxy_->dirty = true;
        p.tag.body = body;
        return;
    }
    // Static geometry and triggers are objects of their own; a trigger on a body follows it.
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(p.shape.get());
    int flags = kMaterialFlags;
    flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    p.tag.body = body;
    obj->setUserPointer(&p.tag);
    if (body) {
        obj->setWorldTransform(
            body->proxy_->body
                ? body->proxy_->body->getWorldTransform() *
                      btTransform(btQuaternion::getIdentity(), ToBt(-body->proxy_->comLocal)) *
                      ToBt(p.localPos, p.localRot)
                : ToBt(c.transform().Position(), c.transform().Rotation()));
        obj->setActivationState(DISABLE_DEACTIVATION);
    } else {
        // Its pose is looked at again only after a change of its transform or one above it.
        c.transform().WatchChanges();
        obj->setWorldTransform(StaticPose(c, scale));
        // Bullet refreshes the bounds of every active object each step; static geometry is
        // refreshed by SyncPoses when it is moved, so it never counts as active. (Bodies
        // touching it still collide: a pair is tested while either side is active.)
        obj->setActivationState(ISLAND_SLEEPING);
    }
    worldUsed_ = true;
    // Fixed geometry pairs only with what moves. While nothing that moves is in the world (a
    // scene being built: its bodies join after its geometry), the broadphase's search for the
    // new object's pairs could find none, so it is not made: for a track of 1,500 boxes that
    // search was a good part of the load. Every pair Bullet holds comes from a later search,
    // so the pairs, their order and the broadphase's clean-up are as they would have been.
    btDbvtBroadphase& broadphase = world_->broadphase;
    broadphase.m_deferedcollide = !body && !world_->world.HoldsMovers();
    world_->world.addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter,
                                     btBroadphaseProxy::AllFilter);
    broadphase.m_deferedcollide = false;
    p.layer = c.gameObject().layer();
    if (!body) WakeBodiesNear(*obj);
    p.object = std::move(obj);
    ridersDirty_ = true;
}

void PhysicsSystem::WakeBodiesNear(const btCollisionObject& obj) {
    // Neither side of a pair of inactive objects is tested, so a body asleep where new
    // geometry (or a trigger) appears must wake to meet it.
    btVector3 lo, hi;
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
    for (Rigidbody* b : bodies_) {
        btRigidBody* rb = b->proxy_->body.get();
        if (!rb || rb->isActive()) continue;
        btVector3 blo, bhi;
        rb->getAabb(blo, bhi);
        if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) rb->activate(true);
    }
}

void PhysicsSystem::Unplace(Collider& c) {
    ColliderProxy& p = *c.proxy_;
    if (!p.placed) return;
    if (p.object) {
        world_->world.removeCollisionObject(p.object.get());
        p.object.reset();
    }
    Rigidbody* body = p.body;
    p.placed = false;
    ridersDirty_ = true;
    p.body = nullptr;
    p.tag.body = nullptr;
    if (body && !c.isTrigger()) {
        auto& kids = body->proxy_->children;
        if (std::find(kids.begin(), kids.end(), &c) != kids.end()) {
            EraseItem(kids, &c);
            // Rebuilt at once: the compound must not keep pointing at this shape.
            if (body->proxy_->registered) RebuildBody(*body);
        }
    }
    structureDirty_ = true;
}

void PhysicsSystem::ApplyStructure() {
    if (!structureDirty_) return;
    structureDirty_ = false;
    ++bodyEpoch_;  // the hierarchy may have changed: wheels look for their bodies again
    bodyOwners_.clear();
    for (Rigidbody* b : bodies_)
        if (b->proxy_->registered) bodyOwners_.emplace(&b->gameObject(), b);  // first one wins
    ownersValid_ = true;
    for (Collider* c : colliders_) {
        ColliderProxy& p = *c->proxy_;
        if (p.placed && p.body != FindBodyFor(*c) && !(c->StaticOnly() && !p.body)) {
            DropPairsOf(*c);
            Unplace(*c);
        }
        if (!p.placed) Place(*c);
    }
    ownersValid_ = false;
    for (Rigidbody* b : bodies_)
        if (b->proxy_->dirty || !b->proxy_->body) RebuildBody(*b);
    structureDirty_ = false;
}

// ---------------------------------------------------------------- bodies

void PhysicsSystem::RemoveBody(Rigidbody& b) {
    BodyProxy& p = *b.proxy_;
    if (!p.body) return;
    ++bodyEpoch_;
    b.velocity_ = FromBt(p.body->getLinearVelocity());
    b.angularVelocity_ = FromBt(p.body->getAngularVelocity());
    world_->world.removeRigidBody(p.body.get());
    p.body.reset();
    p.compound.reset();
}

void PhysicsSystem::RebuildBody(Rigidbody& b) {
    BodyProxy& p = *b.proxy_;
    ++bodyEpoch_;
    Vec3 v = b.velocity_, w = b.angularVelocity_;
    if (p.body) {
        v = FromBt(p.body->getLinearVelocity());
        w = FromBt(p.body->getAngularVelocity());
        world_->world.removeRigidBody(p.body.get());
    }
    p.body.reset();
    p.compound.reset();
    p.dirty = false;

    // Centre of mass: as set, or the centre of the colliders' bounds.
    Vec3 com(0);
    if (b.comSet_) {
        com = b.com_;
    } else if (!p.children.empty()) {
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (Collider* c : p.children) {
            btVector3 a, z;
            c->proxy_->shape->getAabb(ToBt(c->proxy_->localPos, c->proxy_->localRot), a, z);
            lo.setMin(a);
            hi.setMax(z);
        }
        com = FromBt((lo + hi) * 0.5f);
    }
    p.comLocal = com;

    p.compound = std::make_unique<btCompoundShape>(true, int(p.children.size()));
    btTransform shift(btQuaternion::getIdentity(), ToBt(-com));
    for (Collider* c : p.children)
        p.compound->addChildShape(shift * ToBt(c->proxy_->localPos, c->proxy_->localRot),
                                  c->proxy_->shape.get());
    if (p.children.empty()) p.compound->addChildShape(btTransform::getIdentity(), &EmptyShape());

    btVector3 inertia(b.mass_ / 6, b.mass_ / 6, b.mass_ / 6);  // a 1 m cube without colliders
    if (!p.children.empty()) p.compound->calculateLocalInertia(b.mass_, inertia);
    p.inertia = FromBt(inertia);

    btScalar btMass = b.isKinematic_ ? 0 : b.mass_;
    btRigidBody::btRigidBodyConstructionInfo info(btMass, nullptr, p.compound.get(),
                                                  b.isKinematic_ ? btVector3(0, 0, 0) : inertia);
    info.m_linearDamping = 0;  // drag is ours (see ApplyAccumulated)
    info.m_angularDamping = 0;
    info.m_linearSleepingThreshold = 0.05f;
    info.m_angularSleepingThreshold = 0.05f;
    info.m_friction = 1;
    info.m_restitution = 0;
    p.body = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *p.body;
    Transform& t = b.transform();
    Quat rot = t.Rotation();
    rb.setWorldTransform(ToBt(t.Position() + rot * com, rot));
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.setUserPointer(&p.tag);
    p.tag.children = &p.children;
    int flags = rb.getCollisionFlags() | kMaterialFlags;
    if (b.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (p.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    worldUsed_ = true;
    world_->world.addRigidBody(&rb);
    p.layer = b.gameObject().layer();
    if (b.isKinematic_) rb.setActivationState(DISABLE_DEACTIVATION);
    ApplyBodyProperties(b);
    if (!b.isKinematic_) {
        rb.setLinearVelocity(ToBt(v));
        rb.setAngularVelocity(ToBt(w));
    }
    if (b.sleepRequested_) rb.setActivationState(ISLAND_SLEEPING);
    p.syncedVersion = t.Version();
    p.lastWritten = rb.getWorldTransform();
}

void PhysicsSystem::BodyChanged(Rigidbody& b, bool structural) {
    BodyProxy& p = *b.proxy_;
    if (!p.registered) return;
    if (structural || !p.body) {
        p.dirty = true;
        structureDirty_ = true;
        return;
    }
    ApplyBodyProperties(b);
}

// Mass, centre of mass, gravity and constraints, applied to a body in the world without
// rebuilding it (its contacts stay).
void PhysicsSystem::ApplyBodyProperties(Rigidbody& b) {
    BodyProxy& p = *b.proxy_;
    btRigidBody& rb = *p.body;
    if (b.comSet_ && b.com_ != p.comLocal) {
        Vec3 delta = b.com_ - p.comLocal;
        btTransform t = rb.getWorldTransform();
        btVector3 shiftWorld = t.getBasis() * ToBt(delta);
        t.setOrigin(t.getOrigin() + shiftWorld);
        rb.setWorldTransform(t);
        rb.setInterpolationWorldTransform(t);
        // The new centre moves as that point of the body did.
        rb.setLinearVelocity(rb.getLinearVelocity() + rb.getAngularVelocity().cross(shiftWorld));
        p.comLocal = b.com_;
        btTransform shift(btQuaternion::getIdentity(), ToBt(-p.comLocal));
        for (size_t i = 0; i < p.children.size(); ++i) {
            const ColliderProxy& cp = *p.children[i]->proxy_;
            p.compound->updateChildTransform(int(i), shift * ToBt(cp.localPos, cp.localRot), false);
        }
        p.compound->recalculateLocalAabb();
        p.lastWritten = rb.getWorldTransform();
    }
    btVector3 inertia(b.mass_ / 6, b.mass_ / 6, b.mass_ / 6);
    if (!p.children.empty()) p.compound->calculateLocalInertia(b.mass_, inertia);
    p.inertia = FromBt(inertia);
    if (b.isKinematic_)
        rb.setMassProps(0, btVector3(0, 0, 0));
    else
        rb.setMassProps(b.mass_, inertia);
    if (b.useGravity_) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(gravity_));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    uint32_t c = b.constraints_;
    rb.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                 c & kFreezePositionZ ? 0 : 1));
    rb.setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                  c & kFreezeRotationZ ? 0 : 1));
    rb.updateInertiaTensor();
    rb.activate(true);
}

}  // namespace sl
