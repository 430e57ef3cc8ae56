// The world that leaves static geometry out of its per-step passes must step exactly as
// Bullet's own world does: the same objects, added and removed in the same order, give the
// same poses to the bit, step after step.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/physics_internal.h"

namespace sl {
namespace {

// One world of either kind, and what lives in it.
template <class World>
struct Rig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape slab{btVector3(4, 0.5f, 4)};
    std::vector<std::unique_ptr<btCollisionObject>> fixed;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* sweeper = nullptr;  // the kinematic one

    Rig() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    ~Rig() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& f : fixed) world.removeCollisionObject(f.get());
    }
    // Static geometry as the physics system makes it: asleep, its bounds its own business.
    void AddFixed(const btVector3& at, bool trigger = false) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&slab);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
        fixed.push_back(std::move(o));
    }
    void AddBody(const btVector3& at, float mass, bool kinematic = false) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) box.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box, inertia);
        auto b = std::make_unique<btRigidBody>(info);
        b->setWorldTransform(btTransform(btQuaternion(0.1f, 0.2f, 0.05f), at));
        if (kinematic) {
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
    }
    void RemoveFixed(size_t i) {
        world.removeCollisionObject(fixed[i].get());
        fixed.erase(fixed.begin() + long(i));
    }
    void RemoveBody(size_t i) {
        world.removeRigidBody(bodies[i].get());
        bodies.erase(bodies.begin() + long(i));
    }
    // Every body's pose and velocity, as bytes.
    std::vector<unsigned char> State() const {
        std::vector<unsigned char> out;
        auto put = [&](const void* p, size_t n) {
            auto* c = static_cast<const unsigned char*>(p);
            out.insert(out.end(), c, c + n);
        };
        for (const auto& b : bodies) {
            btTransform t = b->getWorldTransform();
            put(&t.getOrigin(), sizeof(btVector3));
            btQuaternion q = t.getRotation();
            put(&q, sizeof(q));
            put(&b->getLinearVelocity(), sizeof(btVector3));
            put(&b->getAngularVelocity(), sizeof(btVector3));
            int state = b->getActivationState();
            put(&state, sizeof(state));
        }
        return out;
    }
};

// The same script on both: a field of slabs, bodies falling onto them and onto each other,
// a kinematic body sweeping through (waking what it meets), geometry and bodies coming and
// going, and sleeping bodies woken from outside.
template <class World>
void Script(Rig<World>& r, int step) {
    if (step == 0) {
        for (int x = 0; x < 12; ++x)
            for (int z = 0; z < 12; ++z) r.AddFixed(btVector3(x * 8.0f, 0, z * 8.0f), x == 5);
        for (int i = 0; i < 20; ++i)
            r.AddBody(btVector3(3.0f + i * 2.1f, 2.0f + (i % 4) * 1.3f, 5.0f + (i % 3) * 1.7f),
                      1 + i % 5);
        r.AddBody(btVector3(-2, 1, 10), 0, true);
        r.sweeper = r.bodies.back().get();
    }
    // The kinematic body sweeps along x.
    btRigidBody& k = *r.sweeper;
    btTransform t = k.getWorldTransform();
    t.setOrigin(t.getOrigin() + btVector3(0.15f, 0, 0));
    k.setWorldTransform(t);
    if (step == 120) r.RemoveFixed(30);
    if (step == 150) r.AddFixed(btVector3(20, 3, 20));
    if (step == 180) r.RemoveBody(3);
    if (step == 200) r.AddBody(btVector3(24, 6, 24), 3);
    // Sleeping bodies woken from outside: one nudged awake, one pushed up.
    if (step == 300 || step == 330)
        for (auto& b : r.bodies)
            if (b->getActivationState() == ISLAND_SLEEPING) {
                if (step == 330) b->applyCentralImpulse(btVector3(0.5f, 4, 0));
                b->activate(true);
                break;
            }
}

TEST(SceneWorld, StepsExactlyAsBulletsOwnWorld) {
    Rig<btDiscreteDynamicsWorld> plain;
    Rig<SceneWorld> ours;
    for (int step = 0; step < 400; ++step) {
        Script(plain, step);
        Script(ours, step);
        plain.world.stepSimulation(0.02f, 0, 0.02f);
        ours.world.stepSimulation(0.02f, 0, 0.02f);
        const auto a = plain.State(), b = ours.State();
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size())) << "at step " << step;
    }
    // The run did something: bodies came to rest on the slabs, some fell asleep.
    int asleep = 0;
    for (const auto& b : ours.bodies) asleep += b->getActivationState() == ISLAND_SLEEPING;
    EXPECT_GT(asleep, 0);
    EXPECT_EQ(ours.world.Movers().size(), int(ours.bodies.size()));
}

// Whether anything that moves is in the world, however it came in or left (Bullet's body calls
// and object calls reach each other).
TEST(SceneWorld, KnowsWhetherAnythingThatMovesIsIn) {
    Rig<SceneWorld> r;
    r.AddFixed(btVector3(0, 0, 0));
    r.AddFixed(btVector3(10, 0, 0), true);
    EXPECT_FALSE(r.world.HoldsMovers());
    r.AddBody(btVector3(0, 3, 0), 2);
    r.AddBody(btVector3(0, 6, 0), 0, true);
    EXPECT_TRUE(r.world.HoldsMovers());
    r.RemoveBody(0);
    EXPECT_TRUE(r.world.HoldsMovers());
    r.world.removeCollisionObject(r.bodies[0].get());  // a body taken out as an object
    r.bodies.clear();
    EXPECT_FALSE(r.world.HoldsMovers());
    btCollisionObject rider;  // a trigger riding on a body: an object of its own
    rider.setCollisionShape(&r.box);
    rider.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
    r.world.addCollisionObject(&rider);
    EXPECT_TRUE(r.world.HoldsMovers());
    r.world.removeCollisionObject(&rider);
    EXPECT_FALSE(r.world.HoldsMovers());
    r.RemoveFixed(0);
    EXPECT_FALSE(r.world.HoldsMovers());
}

}  // namespace
}  // namespace sl
