// Rest: a car parked with nothing acting on it falls asleep and its wheels stop working until
// something touches it; static geometry never costs a step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "car_fixture.h"

namespace sl::test {
namespace {

struct ParkedCar {
    Engine engine;
    PhysicsSystem& physics;
    TestCar car;
    ParkedCar() : physics(engine.AddSystem<PhysicsSystem>()) {
        auto& g = engine.CreateObject("Ground");
        g.transform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().SetSize({200, 1, 200});
        car = MakeCar(engine, {0, 0.16f, 0});
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(0.02f);
    }
    // Parks until the car sleeps; the steps taken (or −1 when it never does).
    int SleepSteps(int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            Steps(1);
            if (car.body->IsSleeping()) return i + 1;
        }
        return -1;
    }
};

TEST(Sleep, AParkedCarFallsAsleepOnItsSpringsAndStaysExactlyPut) {
    ParkedCar p;
    int steps = p.SleepSteps();
    ASSERT_GT(steps, 0) << "never slept";
    EXPECT_LT(steps, 250);  // settled within a second or two, then Bullet's two seconds of rest
    const uint64_t asleep = p.physics.StateHash();
    const Vec3 where = p.car.body->position();
    p.Steps(500);
    EXPECT_TRUE(p.car.body->IsSleeping());
    // Nothing moved, nothing was recomputed into something else.
    EXPECT_EQ(p.physics.StateHash(), asleep);
    EXPECT_EQ(p.car.body->position(), where);
    // The wheels still report the ground they rest on.
    for (auto* w : p.car.wheels) {
        SCOPED_TRACE(w->gameObject().name());
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->compression(), p.car.targetCompression, 0.05f * p.car.targetCompression);
        EXPECT_GT(w->groundHit().force, 0);
    }
}

TEST(Sleep, ASleepingCarWakesToContactForceInputAndTeleport) {
    struct Case {
        const char* what;
        std::function<void(ParkedCar&)> touch;
        float movesM;         // at least this far within the next 0.8 s (0: need not move)
        bool braked = false;  // parked with the brake held
    };
    const Case cases[] = {
        {"a box dropped on the roof",
         [](ParkedCar& p) {
             auto& o = p.engine.CreateObject("Box");
             o.transform().SetPosition({0, 3, 0});
             o.AddComponent<BoxCollider>().SetSize({1, 1, 1});
             o.AddComponent<Rigidbody>().SetMass(50);
         },
         0.001f},
        {"a push",
         [](ParkedCar& p) {
             p.car.body->AddForce({0, 0, 20000});
         },
         0.01f},
        {"motor torque", [](ParkedCar& p) { p.car.Motor(400); }, 0.1f},
        {"a steer", [](ParkedCar& p) { p.car.Steer(15); }, 0},
        {"the brake let off", [](ParkedCar& p) { p.car.Brake(0); }, 0, true},
        {"a teleport",
         [](ParkedCar& p) {
             p.car.body->transform().SetPosition({20, 0.5f, 0});
         },
         10},
        {"a velocity",
         [](ParkedCar& p) {
             p.car.body->SetVelocity({0, 0, 3});
         },
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParkedCar p;
        if (c.braked) p.car.Brake(100);
        ASSERT_GT(p.SleepSteps(), 0);
        const Vec3 before = p.car.body->position();
        c.touch(p);
        p.Steps(40);
        EXPECT_FALSE(p.car.body->IsSleeping());
        if (c.movesM > 0) {
            EXPECT_GT(glm::length(p.car.body->position() - before), c.movesM);
        }
        // Awake, the wheels work again: the car stands on them wherever it now is.
        p.Steps(150);
        for (auto* w : p.car.wheels) EXPECT_TRUE(w->isGrounded()) << w->gameObject().name();
        EXPECT_GT(p.car.body->position().y, 0.0f);
    }
}

TEST(Sleep, ACarThatSleepsAndWakesRepeatsBitForBit) {
    auto run = [] {
        ParkedCar p;
        p.Steps(400);  // asleep well before this
        p.car.Motor(300);
        p.car.Steer(10);
        p.Steps(200);
        p.car.Motor(0);
        p.car.Brake(3000);
        p.Steps(600);  // stops and sleeps again
        bool slept = p.car.body->IsSleeping();
        return std::make_pair(p.physics.StateHash(), slept);
    };
    auto a = run(), b = run();
    EXPECT_TRUE(a.second);
    EXPECT_EQ(a.first, b.first);
}

TEST(Sleep, GeometryPlacedOrMovedUnderASleepingBodyWakesIt) {
    ParkedCar p;
    auto& crate = p.engine.CreateObject("Crate");
    crate.transform().SetPosition({10, 0.5f, 0});
    crate.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    Rigidbody& rb = crate.AddComponent<Rigidbody>();
    rb.SetMass(20);
    p.Steps(200);
    ASSERT_TRUE(rb.IsSleeping());
    // A trigger appearing around it sees it (a pair of sleepers is never tested).
    struct Count : Component {
        int enters = 0;
        void OnTriggerEnter(Collider&) override { ++enters; }
    };
    auto& zone = p.engine.CreateObject("Zone");
    zone.transform().SetPosition({10, 0.5f, 0});
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetSize({3, 3, 3});
    box.SetIsTrigger(true);
    Count& count = zone.AddComponent<Count>();
    p.Steps(2);
    EXPECT_EQ(count.enters, 1);
    // Static geometry moved away from under it lets it fall.
    p.Steps(200);
    ASSERT_TRUE(rb.IsSleeping());
    GameObject* ground = p.engine.Find("Ground");
    ground->transform().SetPosition({0, -5, 0});
    p.Steps(20);
    EXPECT_LT(rb.position().y, 0.0f);
}

}  // namespace
}  // namespace sl::test
