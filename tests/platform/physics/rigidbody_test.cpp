/*
 * Steps rigid bodies through the physics system and compares the resulting poses and velocities
 * with figures worked out from the 0.02 s step. Apart from the scene test, which drives an Engine
 * of its own frame by frame, the cases share a fixture whose Step and Seconds calls advance time.
 * The usual order is to build a body, change or push it, step, and only then read it back. Bodies
 * made earlier in a case stay in the world and keep moving, so later ones are placed well clear of
 * them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "physics_fixture.h"

namespace sl::test {
namespace {

using Rigid = PhysicsTest;

struct ModeCase {
    ForceMode mode;
    float expectedDv;  // m/s after one 0.02 s step for 10 units on 2 kg
};

TEST_F(Rigid, EachForceModeMovesATwoKilogramBodyAsItSaysInOneStep) {
    physics.SetGravity({0, 0, 0});
    // Force and Impulse divide by the 2 kg mass, Force and Acceleration multiply by the step: the
    // four results are 0.1, 0.2, 5 and 10 m/s.
    const ModeCase cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f},
                              {ForceMode::Acceleration, 10.0f * 0.02f},
                              {ForceMode::Impulse, 10.0f / 2},
                              {ForceMode::VelocityChange, 10.0f}};
    float x = 0;
    for (const ModeCase& c : cases) {
        Rigidbody& rb = BoxBody("Body", {x, 0, 0}, {1, 1, 1}, 2);
        x += 5;
        Step();  // in the world, at rest
        rb.AddForce({10, 0, 0}, c.mode);
        rb.AddTorque({0, 10, 0}, c.mode);
        Step();
        SCOPED_TRACE(int(c.mode));
        EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, 0, 1e-6f);
        // The same amounts about y: divided by the inertia where the mode says mass.
        float iy = rb.inertiaTensor().y;
        float expectedW = c.mode == ForceMode::Force          ? 10 / iy * 0.02f
                          : c.mode == ForceMode::Acceleration ? 10 * 0.02f
                          : c.mode == ForceMode::Impulse      ? 10 / iy
                                                              : 10.0f;
        // The spin limit has to be part of the expectation. With a solid cube's inertia of
        // 2·(1+1)/12 = 1/3, Impulse alone would ask for 10 / (1/3) = 30 rad/s.
        EXPECT_NEAR(rb.angularVelocity().y, std::min(expectedW, rb.maxAngularVelocity()), 1e-3f);
        // Nothing added since: the next step keeps the velocity.
        Step();
        EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f);
    }
}

TEST_F(Rigid, ForcesAddedBetweenStepsAccumulateAndActOnce) {
    physics.SetGravity({0, 0, 0});
    Rigidbody& rb = BoxBody("Body", {0, 0, 0}, {1, 1, 1}, 2);
    Step();
    rb.AddForce({5, 0, 0});
    rb.AddForce({5, 0, 0});
    // A zero push must leave the sum as it is: (5 + 5) / 2 kg · 0.02 s = 0.1 m/s.
    rb.AddRelativeForce({0, 0, 0});
    Step();
    EXPECT_NEAR(rb.velocity().x, 0.1f, 1e-5f);
    Step();
    // If the step did not clear the accumulated force, this second step would bring the speed to
    // 0.2.
    EXPECT_NEAR(rb.velocity().x, 0.1f, 1e-5f);
}

TEST_F(Rigid, RelativeForceAndForceAtPositionUseTheBodyFrameAndTheLever) {
    physics.SetGravity({0, 0, 0});
    Rigidbody& rb = BoxBody("Body", {0, 0, 0}, {1, 1, 1}, 2);
    rb.transform().SetRotation(AngleAxis(90, kVecUp));  // local +z is world +x
    Step();
    rb.AddRelativeForce({0, 0, 100}, ForceMode::Impulse);
    Step();
    EXPECT_NEAR(rb.velocity().x, 50, 1e-3f);
    EXPECT_NEAR(rb.velocity().z, 0, 1e-3f);

    // The first body is still flying along +x at 50 m/s, 1 m a step. It has reached about x = 3 by
    // the last step here, so extra steps would soon carry it into this one.
    Rigidbody& spun = BoxBody("Spun", {10, 0, 0}, {1, 1, 1}, 2);
    Step();
    // A push along +z at a point to the right (+x) of the centre turns the body about −y.
    spun.AddForceAtPosition({0, 0, 1}, {11, 0, 0}, ForceMode::Impulse);
    Step();
    EXPECT_NEAR(spun.velocity().z, 0.5f, 1e-4f);
    // The lever (1, 0, 0) crossed with the push (0, 0, 1) gives (0, −1, 0). Only the sign and a
    // minimum size are checked, not the exact spin.
    EXPECT_LT(spun.angularVelocity().y, -0.1f);
}

TEST_F(Rigid, ABodyRestingOnABoxStaysPut) {
    Ground(0);
    // The crate starts exactly at its resting height, half its 1 m size above the ground, so
    // whatever it moves in three seconds is drift from the contact itself.
    Rigidbody& rb = BoxBody("Crate", {0, 0.5f, 0}, {1, 1, 1}, 50);
    Seconds(3);
    Vec3 p = rb.transform().Position();
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.z, 0, 1e-3f);
    EXPECT_LT(glm::length(rb.velocity()), 1e-2f);
    EXPECT_NEAR(QuatAngle(rb.transform().Rotation(), QuatIdentity()), 0, 0.5f);
}

TEST_F(Rigid, EachPrimitiveComesToRestAtItsOwnSizeAndScale) {
    Ground(0);
    struct Case {
        const char* name;
        float restY;  // m, centre height at rest
    };
    // Boxes rest at half their scaled height and the sphere at its radius. The capsule's height of
    // 2 includes its round ends, so it stands at 1, while lying down only its radius of 0.3
    // counts.
    const Case cases[] = {{"tall box", 1.0f},
                          {"scaled box", 1.0f},
                          {"sphere", 0.4f},
                          {"standing capsule", 1.0f},
                          {"lying capsule", 0.3f}};
    std::vector<Rigidbody*> bodies;
    float x = -20;
    for (const Case& c : cases) {
        auto& o = engine.CreateObject(c.name);
        // The increment runs before the position is used, so the bodies start at x = −12, −4, 4,
        // 12 and 20, too far apart to touch as they land.
        o.transform().SetPosition({x += 8, 3, 0});
        std::string n = c.name;
        if (n == "tall box") o.AddComponent<BoxCollider>().SetSize({1, 2, 1});
        if (n == "scaled box") {
            o.transform().SetLocalScale({2, 2, 2});
            o.AddComponent<BoxCollider>();
        }
        if (n == "sphere") o.AddComponent<SphereCollider>().SetRadius(0.4f);
        if (n.find("capsule") != std::string::npos) {
            auto& cap = o.AddComponent<CapsuleCollider>();
            cap.SetRadius(0.3f);
            cap.SetHeight(2);
            // Direction 0 lays the capsule's long axis along x, 1 stands it along y.
            cap.SetDirection(n == "lying capsule" ? 0 : 1);
        }
        bodies.push_back(&o.AddComponent<Rigidbody>());
        // A capsule on its end would topple sooner or later; held upright it shows its height.
        if (n == "standing capsule") bodies.back()->SetConstraints(kFreezeRotation);
    }
    Seconds(4);
    // Bodies were pushed in the order of the cases, so one index serves both lists.
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(bodies[i]->transform().Position().y, cases[i].restY, 0.03f);
    }
}

TEST_F(Rigid, AFallingBodyFollowsGravityAndLandsOnTheGround) {
    Ground(0);
    Rigidbody& rb = SphereBody("Ball", {0, 10, 0});
    Seconds(0.5f);
    // Semi-implicit Euler: y = y0 − g·dt²·n(n+1)/2 after n steps.
    float dt = 0.02f, n = 25;
    // The drop is 9.81 · 0.0004 · 325 = 1.275 m. The continuous ½gt² gives 1.226, which is outside
    // the tolerance, so this pins down the integration order and the count of exactly 25 steps.
    EXPECT_NEAR(rb.transform().Position().y, 10 - 9.81f * dt * dt * n * (n + 1) / 2, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 1e-3f);
    Seconds(3);
    EXPECT_NEAR(rb.transform().Position().y, 0.5f, 0.03f);
}

TEST_F(Rigid, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    physics.SetGravity({0, 0, 0});
    Rigidbody& rb = BoxBody("Body", {0, 0, 0});
    rb.SetVelocity({1, 0, 0});
    Step();
    rb.transform().SetPosition({100, 5, 0});
    Step();
    // One step at 1 m/s adds 0.02 to the new position. The velocity check below also rules out a
    // speed derived from the jump, which would be about 5000 m/s.
    EXPECT_NEAR(rb.transform().Position().x, 100.02f, 1e-4f);
    EXPECT_NEAR(rb.transform().Position().y, 5, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-6f);
}

TEST_F(Rigid, DragGravityConstraintsAndSpinLimitApplyEveryStep) {
    Rigidbody& dragged = BoxBody("Dragged", {0, 0, 0});
    dragged.SetUseGravity(false);
    dragged.SetDrag(2);
    dragged.SetVelocity({10, 0, 0});
    Step();
    // Drag divides by 1 + drag · dt, giving 10 / 1.04 = 9.615. Multiplying by 1 − drag · dt would
    // give 9.6 and fail the tolerance.
    EXPECT_NEAR(dragged.velocity().x, 10 / (1 + 2 * 0.02f), 1e-4f);

    Rigidbody& frozen = BoxBody("Frozen", {10, 0, 0});
    frozen.SetUseGravity(false);
    frozen.SetConstraints(kFreezeRotation | kFreezePositionX);
    frozen.AddTorque({0, 5, 0}, ForceMode::VelocityChange);
    frozen.AddForce({3, 0, 0}, ForceMode::VelocityChange);
    Step();
    // Compared exactly: a frozen axis must hold a true zero, not a small remainder, even though
    // both pushes were added before the step.
    EXPECT_EQ(frozen.angularVelocity(), Vec3(0));
    EXPECT_EQ(frozen.velocity().x, 0);

    Rigidbody& spinner = BoxBody("Spinner", {20, 0, 0});
    spinner.SetUseGravity(false);
    spinner.SetMaxAngularVelocity(3);
    spinner.AddTorque({0, 100, 0}, ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(glm::length(spinner.angularVelocity()), 3, 1e-4f);
}

TEST_F(Rigid, AKinematicBodyMovesWhereItIsSentAndPushesOthers) {
    Ground(0);
    Rigidbody& pusher = BoxBody("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, 10);
    pusher.SetIsKinematic(true);
    Rigidbody& crate = BoxBody("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    for (int i = 0; i < 50; ++i) {
        // The target is built from the body's current position, so each move needs its own step.
        // Fifty moves of 0.05 take the pusher from −2 to 0.5.
        pusher.MovePosition(pusher.position() + Vec3(0.05f, 0, 0));
        Step();
    }
    EXPECT_NEAR(pusher.transform().Position().x, 0.5f, 1e-3f);
    // The pusher's front face ends at x = 1, so a crate pushed without overlap has its centre near
    // 1.5 or beyond. The bound leaves room for some overlap.
    EXPECT_GT(crate.transform().Position().x, 0.9f);
}

TEST_F(Rigid, CentreOfMassDefaultsToTheCollidersAndCanBeSetEveryStep) {
    physics.SetGravity({0, 0, 0});
    auto& o = engine.CreateObject("Car");
    auto& body = o.AddComponent<BoxCollider>();
    body.SetSize({2, 1, 4});
    body.SetCenter({0, 1, 0});
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetMass(1000);
    Step();
    // With no centre set by hand, it comes from the box collider, which sits 1 m above the
    // object's origin.
    EXPECT_NEAR(rb.centerOfMass().y, 1, 1e-5f);
    rb.SetCenterOfMass({0, 0.2f, 0.5f});
    Step();
    EXPECT_NEAR(rb.worldCenterOfMass().z, 0.5f, 1e-5f);
    // The object stays where it was: only the point the body turns about moved.
    EXPECT_NEAR(o.transform().Position().z, 0, 1e-5f);
    EXPECT_NEAR(o.transform().Position().y, 0, 1e-5f);
}

TEST_F(Rigid, BadValuesAreRefusedWithTheirName) {
    Rigidbody& rb = BoxBody("Body", {0, 0, 0});
    // Returns the text of the invalid_argument, or "no error" when nothing is thrown. That
    // fallback contains none of the words searched for below, so a call that accepts its bad value
    // fails the check. Other exception types pass through.
    auto message = [](auto fn) {
        try {
            fn();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message([&] { rb.SetMass(-1); }).find("mass"), std::string::npos);
    EXPECT_NE(message([&] { rb.SetDrag(std::nanf("")); }).find("drag"), std::string::npos);
    EXPECT_NE(message([&] { rb.AddForce({INFINITY, 0, 0}); }).find("force"), std::string::npos);
    EXPECT_NE(message([&] { rb.SetConstraints(1u << 30); }).find("constraints"), std::string::npos);
}

TEST_F(Rigid, DestroyingAnObjectRemovesItsBodyAndWakesWhatRestedOnIt) {
    Rigidbody& base = BoxBody("Base", {0, 0.5f, 0}, {2, 1, 2}, 0.001f);
    base.SetIsKinematic(true);
    Rigidbody& top = BoxBody("Top", {0, 1.5f, 0});
    Seconds(3);  // long enough for the top box to fall asleep
    EXPECT_NEAR(top.transform().Position().y, 1.5f, 0.03f);
    engine.Destroy(base.gameObject());
    Seconds(0.5f);
    // Half a second of free fall drops the box about 1.28 m, from 1.5 to roughly 0.2. Left asleep,
    // it would still hang at 1.5.
    EXPECT_LT(top.transform().Position().y, 1.0f);
    EXPECT_EQ(physics.BodyCount(), 1);
}

TEST_F(Rigid, AnExplosionPushesAwayAndFadesToNothingAtItsRadius) {
    physics.SetGravity({0, 0, 0});
    Rigidbody& near = BoxBody("Near", {2, 0, 0}, {1, 1, 1}, 10);
    Rigidbody& far = BoxBody("Far", {0, 0, 12}, {1, 1, 1}, 10);
    Step();
    near.AddExplosionForce(1000, {0, 0, 0}, 10, 0, ForceMode::Impulse);
    far.AddExplosionForce(1000, {0, 0, 0}, 10, 0, ForceMode::Impulse);
    Step();
    // 1000 N·s × (1 − 2/10) on 10 kg, straight away from the blast.
    EXPECT_NEAR(near.velocity().x, 80, 1e-2f);
    EXPECT_NEAR(near.velocity().z, 0, 1e-4f);
    EXPECT_EQ(far.velocity(), Vec3(0));
}

TEST_F(Rigid, ARestingBodyFallsAsleepAndAForceWakesIt) {
    Ground(0);
    Rigidbody& rb = BoxBody("Crate", {0, 0.5f, 0});
    Seconds(4);
    EXPECT_TRUE(rb.IsSleeping());
    rb.AddForce({0, 0, 50}, ForceMode::VelocityChange);
    Step();
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_GT(rb.velocity().z, 10);
    // Sleep and WakeUp show at once, with no step between the call and the check, and Sleep also
    // clears the velocity.
    rb.Sleep();
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_EQ(rb.velocity(), Vec3(0));
    rb.WakeUp();
    EXPECT_FALSE(rb.IsSleeping());
}

TEST_F(Rigid, ShapesScalesAndTriggerFlagsChangedAtRunTimeTakeEffect) {
    auto& ground = Ground(0, {20, 1, 20});
    Rigidbody& crate = BoxBody("Crate", {0, 0.5f, 0});
    Seconds(1);
    EXPECT_NEAR(crate.transform().Position().y, 0.5f, 0.03f);
    // Growing in place sinks the crate's underside to −0.5, half a metre into the ground, so the
    // contact has to push it up to its new resting height of 1.
    crate.gameObject().GetComponent<BoxCollider>()->SetSize({2, 2, 2});
    Seconds(1);
    EXPECT_NEAR(crate.transform().Position().y, 1.0f, 0.03f);
    // The ground grows to 3 m tall about its centre at y = −0.5: its top goes to 1.
    ground.transform().SetLocalScale({1, 3, 1});
    Seconds(1.5f);
    EXPECT_NEAR(crate.transform().Position().y, 2.0f, 0.05f);
    ground.GetComponent<BoxCollider>()->SetIsTrigger(true);
    Seconds(1);
    // A trigger no longer holds the crate up: a second of falling takes it from 2 to about −3. It
    // must also be awake to fall.
    EXPECT_LT(crate.transform().Position().y, -1.0f);
}

TEST(RigidScenes, EachSceneGetsItsOwnWorldAndKeptObjectsCarryOn) {
    Engine e;
    auto& physics = e.AddSystem<PhysicsSystem>();
    // groundY is the height of the ground's top face: the slab is 1 m thick and centred half a
    // metre below, the crate half a metre above.
    auto build = [](Engine& en, float groundY) {
        auto& g = en.CreateObject("Ground");
        g.transform().SetPosition({0, groundY - 0.5f, 0});
        g.AddComponent<BoxCollider>().SetSize({50, 1, 50});
        auto& o = en.CreateObject("Crate");
        o.transform().SetPosition({0, groundY + 0.5f, 0});
        o.AddComponent<BoxCollider>();
        o.AddComponent<Rigidbody>();
    };
    e.scenes().Register("A", 0, [&](Engine& en) { build(en, 0); });
    e.scenes().Register("B", 1, [&](Engine& en) { build(en, -10); });
    e.scenes().LoadScene("A");
    e.Frame(0.02f);
    auto& kept = e.CreateObject("Kept");
    kept.transform().SetPosition({20, 5, 0});
    kept.AddComponent<SphereCollider>();
    auto& keptBody = kept.AddComponent<Rigidbody>();
    keptBody.SetUseGravity(false);
    keptBody.SetVelocity({0, 0, 1});
    e.DontDestroyOnLoad(kept);
    for (int i = 0; i < 10; ++i) e.Frame(0.02f);
    // The ground has a collider but no Rigidbody and is not counted, leaving the crate and the
    // kept ball.
    EXPECT_EQ(physics.BodyCount(), 2);
    e.scenes().LoadScene("B");
    e.Frame(0.02f);
    for (int i = 0; i < 50; ++i) e.Frame(0.02f);
    EXPECT_EQ(physics.BodyCount(), 2);  // B's crate and the kept ball
    GameObject* crate = e.Find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR(crate->transform().Position().y, -9.5f, 0.03f);  // on B's ground
    EXPECT_NEAR(keptBody.velocity().z, 1, 1e-5f);
    // The ball covers only about 0.2 m before scene B is loaded, so passing 1 m shows that it went
    // on moving in the new world.
    EXPECT_GT(kept.transform().Position().z, 1.0f);
}

}  // namespace
}  // namespace sl::test
