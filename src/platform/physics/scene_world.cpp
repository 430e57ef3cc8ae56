// The world's passes over its objects, fixed geometry left out (see SceneWorld).
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <new>

#include "platform/physics/physics_internal.h"

namespace sl {

namespace {

// Static colliders: plain collision objects marked static and not kinematic. Their flags are
// set before they are added and never change in the world; bodies and riding triggers are
// never of this kind.
bool IsFixedGeometry(const btCollisionObject* o) {
    return o->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT && o->isStaticObject() &&
           !o->isKinematicObject();
}

// Bullet's island manager, its two passes over every object made over the movers only. Fixed
// geometry always has the values these passes would give it: island tag -1, companion -2,
// hit fraction 1 (SceneWorld::addCollisionObject sets them).
class SceneIslandManager : public btSimulationIslandManager {
  public:
    explicit SceneIslandManager(SceneWorld& world) : world_(world) {}

    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
        const btAlignedObjectArray<int>& movers = world_.Movers();
        btCollisionObjectArray& objects = colWorld->getCollisionObjectArray();
        int index = 0;
        for (int k = 0; k < movers.size(); ++k) {
            btCollisionObject* o = objects[movers[k]];
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(btScalar(1.));
        }
        initUnionFind(index);
        findUnions(dispatcher, colWorld);
    }

    void storeIslandActivationState(btCollisionWorld* colWorld) override {
        const btAlignedObjectArray<int>& movers = world_.Movers();
        btCollisionObjectArray& objects = colWorld->getCollisionObjectArray();
        int index = 0;
        for (int k = 0; k < movers.size(); ++k) {
            const int i = movers[k];
            btCollisionObject* o = objects[i];
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                // Where the island pass finds the object again in the array.
                getUnionFind().getElement(index).m_sz = i;
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }

  private:
    SceneWorld& world_;
};

}  // namespace

SceneWorld::SceneWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                       btCollisionConfiguration* c)
    : btDiscreteDynamicsWorld(d, b, s, c) {
    // Replaces the island manager the base made (and frees, as it frees this one).
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    void* mem = btAlignedAlloc(sizeof(SceneIslandManager), 16);
    m_islandManager = new (mem) SceneIslandManager(*this);
    m_ownsIslandManager = true;
}

// Counts what enters or leaves the broadphase through `change`, once however Bullet's calls
// nest (its body calls reach the object calls, and back).
template <class F>
void SceneWorld::Tracked(btCollisionObject* obj, F&& change) {
    const bool before = obj->getBroadphaseHandle() != nullptr;
    ++depth_;
    change();
    --depth_;
    const bool after = obj->getBroadphaseHandle() != nullptr;
    if (depth_ == 0 && before != after && !IsFixedGeometry(obj))
        (btRigidBody::upcast(obj) ? bodies_ : otherMovers_) += after ? 1 : -1;
    moversDirty_ = true;
}

void SceneWorld::addCollisionObject(btCollisionObject* obj, int group, int mask) {
    Tracked(obj, [&] { btDiscreteDynamicsWorld::addCollisionObject(obj, group, mask); });
    if (IsFixedGeometry(obj)) {
        obj->setIslandTag(-1);
        obj->setCompanionId(-2);
        obj->setHitFraction(btScalar(1.));
    }
}

void SceneWorld::removeCollisionObject(btCollisionObject* obj) {
    Tracked(obj, [&] { btDiscreteDynamicsWorld::removeCollisionObject(obj); });
}

void SceneWorld::addRigidBody(btRigidBody* body) {
    Tracked(body, [&] { btDiscreteDynamicsWorld::addRigidBody(body); });
}

void SceneWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    Tracked(body, [&] { btDiscreteDynamicsWorld::addRigidBody(body, group, mask); });
}

void SceneWorld::removeRigidBody(btRigidBody* body) {
    Tracked(body, [&] { btDiscreteDynamicsWorld::removeRigidBody(body); });
}

const btAlignedObjectArray<int>& SceneWorld::Movers() {
    if (moversDirty_) {
        movers_.resize(0);
        for (int i = 0; i < m_collisionObjects.size(); ++i)
            if (!IsFixedGeometry(m_collisionObjects[i])) movers_.push_back(i);
        moversDirty_ = false;
    }
    return movers_;
}

void SceneWorld::updateAabbs() {
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    // Fixed geometry is never active: SyncPoses refreshes its bounds when it moves.
    const btAlignedObjectArray<int>& movers = Movers();
    for (int k = 0; k < movers.size(); ++k) {
        btCollisionObject* o = m_collisionObjects[movers[k]];
        if (o->isActive()) updateSingleAabb(o);
    }
}

// As Bullet's, except that a sleeping body's pose is not predicted: it does not move, and the
// prediction is read only by the bounds of an awake body and by the continuous collision of a
// moving one; a body woken is predicted again by the next step before either (and one woken
// within a step gets its pose from that step's integration). A parked car and the boxes around
// it cost a step nothing here.
void SceneWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        body->applyDamping(timeStep);
        if (body->getActivationState() == ISLAND_SLEEPING) continue;
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void SceneWorld::saveKinematicState(btScalar timeStep) {
    const btAlignedObjectArray<int>& movers = Movers();
    for (int k = 0; k < movers.size(); ++k) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[movers[k]]);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

}  // namespace sl
