#pragma once
// Bookkeeping shared by the physics files; not for game code.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class Collider;
class Rigidbody;
class PhysicsSystem;
class LayerCollisionMatrix;

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(float(v.x()), float(v.y()), float(v.z()));
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// What a Bullet collision object stands for: one collider (static geometry, or a trigger that
// may ride on a body) or a body, whose compound children are its colliders by child index.
struct ProxyTag {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
    const std::vector<Collider*>* children = nullptr;
};

// The collider a collision object (and compound child index) stands for.
Collider* ColliderFromObject(const btCollisionObject* obj, int childIndex);
// The body a collision object moves with (null for static geometry).
Rigidbody* BodyOfObject(const btCollisionObject* obj);
int LayerOfObject(const btCollisionObject* obj);

struct ColliderProxy {
    std::unique_ptr<btCollisionShape> shape;
    bool shapeDirty = true;
    Vec3 builtScale{0, 0, 0};
    bool builtOnBody = false;
    bool registered = false;
    bool placed = false;
    Rigidbody* body = nullptr;  // the body it moves with (compound child or riding trigger)
    int childIndex = -1;        // in the body's compound
    std::unique_ptr<btCollisionObject> object;  // static geometry and triggers
    uint64_t syncedVersion = ~0ull;
    int layer = 0;  // as last seen by the broadphase
    // Pose of the shape in the body's object frame (riding colliders), scale applied.
    Vec3 localPos{0, 0, 0};
    Quat localRot{1, 0, 0, 0};
    ProxyTag tag;
};

struct BodyProxy {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> children;  // by compound child index
    bool registered = false;
    bool dirty = false;
    uint64_t syncedVersion = ~0ull;
    int layer = 0;           // as last seen by the broadphase
    Vec3 comLocal{0, 0, 0};  // the centre of mass in use, object frame
    Vec3 inertia{1, 1, 1};   // diagonal, kg·m²
    btTransform lastWritten = btTransform::getIdentity();  // pose last written to the scene
    // Before the last step, for the relative velocity of contacts.
    Vec3 preVelocity{0, 0, 0}, preAngularVelocity{0, 0, 0}, preCom{0, 0, 0};
    // How many wheels act on the body this step, and whether their share was settled (the
    // step number each count is for).
    int64_t wheelStep = -1, sharedStep = -1;
    int wheelCount = 0;
    // What the wheels' rays may meet this step: a range of the system's candidate list.
    int64_t candidateStep = -1;
    int candidateStart = 0, candidateCount = 0;
    // The body's pose (object frame) as the wheels read it this step, worked out once with
    // the candidates instead of once per wheel.
    Quat wheelRot{1, 0, 0, 0};
    Vec3 wheelPos{0, 0, 0};
    ProxyTag tag;
};

// Decides which pairs of collision objects meet at all: layers, triggers, static geometry.
class PairFilter : public btOverlapFilterCallback {
  public:
    explicit PairFilter(const LayerCollisionMatrix& m) : layers_(m) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;

  private:
    const LayerCollisionMatrix& layers_;
};

class FilteringDispatcher : public btCollisionDispatcher {
  public:
    FilteringDispatcher(btCollisionConfiguration* c, const PairFilter& f)
        : btCollisionDispatcher(c), filter_(f) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // Bullet's own test first: a pair of which neither side is awake keeps its last
        // contacts instead of being worked out again every step.
        return btCollisionDispatcher::needsCollision(a, b) && filter_.ShouldPair(a, b);
    }

  private:
    const PairFilter& filter_;
};

// Bullet's world, except that the steps' passes over every collision object (bounds,
// kinematic state, islands) pass over fixed geometry only once, when it is added: a race
// track's ~1,500 static colliders never change there (always asleep, never in an island,
// bounds refreshed by SyncPoses when moved), yet were visited four times a step. Everything
// else is visited in the same order and treated exactly as Bullet treats it, so the results
// are the same to the bit.
class SceneWorld : public btDiscreteDynamicsWorld {
  public:
    SceneWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
               btCollisionConfiguration* c);
    void addCollisionObject(btCollisionObject* obj, int group = btBroadphaseProxy::StaticFilter,
                            int mask = btBroadphaseProxy::AllFilter ^
                                       btBroadphaseProxy::StaticFilter) override;
    void removeCollisionObject(btCollisionObject* obj) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void updateAabbs() override;
    // Indices in the object array of everything but fixed geometry, in array order.
    const btAlignedObjectArray<int>& Movers();
    // Whether anything but fixed geometry is in the world: bodies, riding triggers.
    bool HoldsMovers() const { return bodies_ > 0 || otherMovers_ > 0; }

  protected:
    void saveKinematicState(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;

  private:
    btAlignedObjectArray<int> movers_;
    bool moversDirty_ = true;
    int bodies_ = 0;       // rigid bodies in the broadphase
    int otherMovers_ = 0;  // other collision objects there that are not fixed geometry
    int depth_ = 0;        // of nested add and remove calls
    template <class F>
    void Tracked(btCollisionObject* obj, F&& change);
};

struct PhysicsWorld {
    explicit PhysicsWorld(const LayerCollisionMatrix& m);
    ~PhysicsWorld();
    btDefaultCollisionConfiguration config;
    PairFilter filter;
    FilteringDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SceneWorld world;
};

}  // namespace sl

namespace sl {
class Transform;
// The pose of `t` in the unscaled frame of `ancestor` (which must be `t` or one of its
// parents), from the local values alone, so that moving the ancestor changes nothing here.
void RelativePose(const Transform& t, const Transform& ancestor, Vec3& pos, Quat& rot);
// Where a static collider's shape sits in the world.
btTransform StaticPose(const Collider& c, const Vec3& scale);
}  // namespace sl
