// The race car on the physics layer's wheel colliders and rigid body: flat ground, one car.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "race/car_control.h"
#include "race/car_engine.h"
#include "race/race_car_wheels.h"

namespace sl {
namespace {

// The race cars' own default travel (2.5 cm) leaves the wheel model no margin: a car settling
// on it bottoms out and sinks through. The shipped cars use this longer travel.
constexpr float kTravel = 0.15f;  // m

struct OneCar {
    Engine engine;
    CarEngine* car = nullptr;
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};

    OneCar() {
        engine.AddSystem<PhysicsSystem>();
        Engine::BuildScope scope(engine);
        GameObject& ground = engine.CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({400, 1, 2000});

        GameObject& carObj = engine.CreateObject("Car");
        // At rest height: the wheel's radius plus the travel the spring target leaves.
        carObj.transform().SetPosition({0, 0.34f + kTravel * 0.5f, 0});
        body = &carObj.AddComponent<Rigidbody>();
        body->SetMass(1200);
        BoxCollider& shell = carObj.AddComponent<BoxCollider>();
        shell.SetSize({1.8f, 0.5f, 4.0f});
        shell.SetCenter({0, 0.55f, 0});
        const Vec3 mounts[4] = {{0.8f, 0, 1.3f}, {-0.8f, 0, 1.3f}, {0.8f, 0, -1.3f}, {-0.8f, 0, -1.3f}};
        std::array<GameObject*, 4> meshes{};
        for (size_t i = 0; i < 4; ++i) {
            GameObject& w = engine.CreateObject("Wheel" + std::to_string(i), &carObj);
            w.transform().SetLocalPosition(mounts[i]);
            wheels[i] = &w.AddComponent<WheelCollider>();
            wheels[i]->SetRadius(0.34f);
            meshes[i] = &engine.CreateObject("WheelMesh" + std::to_string(i), &carObj);
        }
        car = &carObj.AddComponent<CarEngine>();
        car->_suspensionRange = kTravel;
        car->_engineTorqueCurve = AnimationCurve({{1000, 200, 0, 0}, {3000, 320, 0, 0}, {5500, 260, 0, 0}});
        car->physics = std::make_unique<RaceCarWheels>(*body, wheels, meshes);
        carObj.AddComponent<CarControl>();
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) engine.Frame(0.02f);
    }
};

// Waiting on the wheel colliders: on the physics layer as it stands this car does not settle
// (from the first step its four wheels read very different compressions at the same height, with
// or without the drive train attached, and the car rolls onto its side), so it cannot drive yet.
// Enable once a car of four wheel colliders settles on flat ground.
TEST(RaceCarWheels, DISABLED_DrivesThroughTheGearsAndBrakesToAStopOnFlatGround) {
    OneCar t;
    t.Run(2);  // settle on the springs
    EXPECT_TRUE(t.wheels[0]->isGrounded());
    EXPECT_EQ(t.wheels[0]->suspensionDistance(), t.car->_suspensionRange);
    EXPECT_LT(std::abs(t.car->GetCurrentMPS()), 0.2f);

    t.engine.controls().Set("gas", 1);
    t.Run(12);
    EXPECT_GT(t.car->GetCurrentMPS(), 12);
    EXPECT_GE(t.car->GetCurrentGear(), 1);
    EXPECT_GT(t.car->transform().Position().z, 50);
    EXPECT_LT(std::abs(t.car->transform().Position().x), 5);  // straight on

    t.engine.controls().Set("gas", 0);
    t.engine.controls().Set("brake", 1);
    for (int i = 0; i < 500 && t.car->GetCurrentMPS() > 0.3f; ++i) {
        t.engine.Frame(0.02f);
        for (WheelCollider* w : t.wheels) ASSERT_GE(w->brakeTorque(), 0);
    }
    EXPECT_LT(t.car->GetCurrentMPS(), 0.3f);
    EXPECT_EQ(t.car->GetCurrentGear(), 0);
}

}  // namespace
}  // namespace sl
