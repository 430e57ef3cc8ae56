// A simple car on the real physics layer: a box body on four wheel colliders with the vehicle
// component driving it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_physics.h"

namespace sl {
namespace {

struct TestCar {
    TestCar() : physics(engine.AddSystem<PhysicsSystem>()) {
        TheManager::menu = false;
        TheManager::driftMode = false;
        TheManager::scp = nullptr;
        // A straight road of 100 m tiles, long enough for a run to 100 km/h and back to 0.
        for (int i = 0; i < 12; ++i) {
            GameObject& ground = engine.CreateObject("Ground");
            ground.transform().SetPosition({0, -0.5f, -50.0f + 100.0f * float(i)});
            ground.AddComponent<BoxCollider>().SetSize({100, 1, 100});
        }

        car = &engine.CreateObject("Car");
        car->transform().SetPosition({0, 0.0f, 0});
        // The shell sits above the wheels' mounts, so only the tyres touch the road.
        auto& shell = car->AddComponent<BoxCollider>();
        shell.SetSize({1.8f, 0.5f, 4.2f});
        shell.SetCenter({0, 0.6f, 0});
        body = &car->AddComponent<Rigidbody>();
        body->SetMass(1200);
        body->SetCenterOfMass({0, 0.35f, 0.1f});
        WheelCollider* w[4];
        // The mounts sit inside the shell, so even a landing that puts the shell on the road
        // leaves them above it.
        const Vec3 mounts[4] = {
            {-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            GameObject& o = engine.CreateObject("Wheel" + std::to_string(i), car);
            o.transform().SetLocalPosition(mounts[i]);
            w[i] = &o.AddComponent<WheelCollider>();
            w[i]->SetRadius(0.34f);
            w[i]->SetSuspensionDistance(0.2f);
            w[i]->SetSuspensionSpring({35000, 4500, 0.5f});
            w[i]->SetWheelDampingRate(1);
        }
        vc = &car->AddComponent<VehicleController>();
        vc->wheelTypeChoise = WheelType::RWD;
        ConnectVehiclePhysics(*vc, *body, *w[0], *w[1], *w[2], *w[3]);
    }
    void Seconds(float s) {
        const int steps = int(s / 0.02f + 0.5f);
        for (int i = 0; i < steps; ++i) engine.Frame(0.02f);
    }
    float Kmh() const { return glm::dot(body->velocity(), body->rotation() * kVecForward) * 3.6f; }
    // Full gas until 100 km/h; seconds taken (or a large number when never).
    float Launch(float limit = 30) {
        vc->gasInput = 1;
        float t = 0;
        while (Kmh() < 100 && t < limit) {
            Seconds(0.02f);
            t += 0.02f;
        }
        return t;
    }

    Engine engine;
    PhysicsSystem& physics;
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* vc = nullptr;
};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(RealPhysics, FullGasReaches100KmhThroughTheGears) {
    TestCar c;
    c.Seconds(1.5f);  // settle and start the engine
    ASSERT_TRUE(c.vc->engineRunning);
    const float t = c.Launch();
    EXPECT_LT(t, 20) << "0-100 km/h took " << t << " s";
    std::cout << "0-100 km/h: " << t << " s, gear " << c.vc->currentGear << "\n";
    EXPECT_GE(c.vc->currentGear, 2);
    EXPECT_TRUE(Finite(c.car->transform().Position()));
    EXPECT_LT(std::fabs(c.car->transform().Position().x), 2);  // straight on
}

TEST(RealPhysics, BrakesFrom100WithAndWithoutAntiLock) {
    float distance[2] = {0, 0};
    for (int abs = 0; abs < 2; ++abs) {
        TestCar c;
        c.vc->ABS = abs == 1;
        c.Seconds(1.5f);
        ASSERT_LT(c.Launch(), 30);
        c.vc->gasInput = 0;
        c.vc->brakeInput = 1;
        const Vec3 start = c.car->transform().Position();
        float t = 0;
        while (c.Kmh() > 1 && t < 20) {
            c.Seconds(0.02f);
            t += 0.02f;
        }
        distance[abs] = glm::length(c.car->transform().Position() - start);
        EXPECT_LT(c.Kmh(), 1) << "abs " << abs;
        EXPECT_TRUE(Finite(c.car->transform().Position()));
    }
    EXPECT_LT(distance[0], 120);
    EXPECT_LT(distance[1], 120);
    EXPECT_GT(distance[0], 15);
    EXPECT_GT(distance[1], 15);
    // Letting a locking wheel go keeps it gripping: the anti-lock car stops shorter.
    EXPECT_LT(distance[1], distance[0]);
    std::cout << "100-0 km/h: " << distance[0] << " m without ABS, " << distance[1] << " m with\n";
}

TEST(RealPhysics, ParkedCarDoesNotCreep) {
    TestCar c;
    c.Seconds(2);
    const Vec3 p = c.car->transform().Position();
    c.Seconds(10);
    EXPECT_LT(glm::length(c.car->transform().Position() - p), 0.01f);
}

TEST(RealPhysics, AJumpLandsOnItsWheelsWithoutExploding) {
    TestCar c;
    c.Seconds(1.5f);
    c.body->SetVelocity(Vec3(0, 0, 15));
    c.car->transform().SetPosition(c.car->transform().Position() + Vec3(0, 2.5f, 0));
    float maxSpin = 0;
    for (int i = 0; i < 200; ++i) {
        c.Seconds(0.02f);
        maxSpin = std::fmax(maxSpin, glm::length(c.body->angularVelocity()));
        ASSERT_TRUE(Finite(c.car->transform().Position())) << i;
    }
    EXPECT_LT(maxSpin, 6.5f);  // the body's turn limit holds
    EXPECT_GT(glm::dot(c.car->transform().Up(), kVecUp), 0.95f);
    EXPECT_TRUE(c.vc->RearLeftWheelCollider->isGrounded())
        << c.car->transform().Position().x << " " << c.car->transform().Position().y << " "
        << c.car->transform().Position().z;
    EXPECT_LT(c.car->transform().Position().y, 0.3f);
    EXPECT_GT(c.car->transform().Position().y, -0.25f);
}

TEST(RealPhysics, TwoRunsAreIdentical) {
    auto run = [] {
        TestCar c;
        c.Seconds(1.5f);
        c.vc->gasInput = 1;
        c.vc->steerInput = 0.3f;
        c.Seconds(6);
        return c.physics.StateHash();
    };
    const uint64_t a = run();
    EXPECT_EQ(a, run());
}

}  // namespace
}  // namespace sl
