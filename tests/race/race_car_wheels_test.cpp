// The race car on the physics layer's wheel colliders and rigid body: one car on flat ground,
// built the way the race scene builds its cars, with the shipped player car's tuning.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "race/car_control.h"
#include "race/car_engine.h"
#include "race/race_car_body.h"
#include "race/race_content.h"

namespace sl {
namespace {

// A complete engine with one driveable car on a strip of ground. The tests steer it only through
// the engine's controls, so input, drive model, wheels and body are exercised together.
struct OneCar {
    Engine engine;
    CarEngine* car = nullptr;
    RaceCarBody body;
    float startHeight = 0;

    // The order matters: the physics system exists before any collider is made, and the tuning is
    // copied into the car before the body is attached to it. The build scope lasts until the
    // constructor returns, so all the objects are created inside it.
    OneCar() {
        engine.AddSystem<PhysicsSystem>();
        const RaceCarData data = LoadRaceCars(SL_TEST_ASSETS).front();
        Engine::BuildScope scope(engine);
        // Tiles of 100 m: the wheel casts do not find a single very large box.
        for (int i = 0; i < 12; ++i) {
            GameObject& ground = engine.CreateObject("Ground");
            // The top face lies at height 0, and the twelve tiles cover z from -100 to 1100,
            // leaving room for the full run and the braking; sideways there are only 50 m each
            // way.
            ground.transform().SetPosition({0, -0.5f, -50.0f + 100.0f * float(i)});
            ground.AddComponent<BoxCollider>().SetSize({100, 1, 100});
        }
        GameObject& carObj = engine.CreateObject("Car");
        car = &carObj.AddComponent<CarEngine>();
        // Assigns the settings base alone, leaving the rest of the component as it was
        // constructed.
        static_cast<CarEngineSettings&>(*car) = data.engine;
        body = AttachRaceCarBody(engine, *car, data.massKg, data.colour);
        // Read after the body is attached and before any frame runs, so it is the height the car
        // was placed at.
        startHeight = carObj.transform().Position().y;
        carObj.AddComponent<CarControl>();
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) engine.Frame(0.02f);
    }
    // The distance from mount to ground is the spring's present length plus the wheel radius, so
    // taking it from full travel plus radius leaves the compression. With a travel of 0.2, a
    // radius of 0.35 and ground 0.45 away, the result is 0.1. A wheel off the ground returns -1.
    float Compression(size_t i) const {
        WheelHit hit;
        if (!body.wheels[i]->GetGroundHit(hit)) return -1;
        const Vec3 mount = body.wheels[i]->transform().Position();
        return car->_suspensionRange + body.wheels[i]->radius() - glm::length(mount - hit.point);
    }
};

TEST(RaceCarWheels, SpawnsAtRestAndSettlesLevelOnItsSprings) {
    OneCar t;
    t.Run(2);
    // The suspension target is a share of the travel, so it is scaled to a length before it is
    // compared.
    const float target = t.car->_suspensionRange * t.car->_suspensionTarget;
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(t.body.wheels[i]->isGrounded()) << i;
        EXPECT_NEAR(t.Compression(i), target, t.car->_suspensionRange * 0.1f) << "wheel " << i;
    }
    // Spawned at rest height: it barely moved while settling.
    EXPECT_NEAR(t.car->transform().Position().y, t.startHeight, 0.03f);
    // Allows a tilt of about 2.6 degrees.
    EXPECT_GT(glm::dot(t.car->transform().Up(), kVecUp), 0.999f);
}

TEST(RaceCarWheels, DrivesThroughTheGearsAndBrakesToAStopOnFlatGround) {
    OneCar t;
    t.Run(2);  // settle on the springs
    // Shows that the loaded tuning has reached the wheel colliders themselves.
    EXPECT_EQ(t.body.wheels[0]->suspensionDistance(), t.car->_suspensionRange);
    EXPECT_LT(std::abs(t.car->GetCurrentMPS()), 0.2f);

    t.engine.controls().Set("gas", 1);
    t.Run(12);
    const float topMps = t.car->GetCurrentMPS();
    EXPECT_GT(topMps, 25);
    // Gears count from 0, so this means at least fourth.
    EXPECT_GE(t.car->GetCurrentGear(), 3);
    EXPECT_GT(t.car->transform().Position().z, 150);
    EXPECT_LT(std::abs(t.car->transform().Position().x), 3);  // straight on
    EXPECT_GT(glm::dot(t.car->transform().Up(), kVecUp), 0.99f);

    t.engine.controls().Set("gas", 0);
    // Controls hold their value until set again, so the gas is released first; otherwise both
    // pedals would be down.
    t.engine.controls().Set("brake", 1);
    const float brakeFrom = t.car->transform().Position().z;
    // Ten seconds at most. Brake torque is checked after every frame because its sign matters
    // throughout the stop, down through the gears, and not only at the end.
    for (int i = 0; i < 500 && t.car->GetCurrentMPS() > 0.3f; ++i) {
        t.engine.Frame(0.02f);
        for (WheelCollider* w : t.body.wheels) ASSERT_GE(w->brakeTorque(), 0);
    }
    EXPECT_LT(t.car->GetCurrentMPS(), 0.3f);
    EXPECT_EQ(t.car->GetCurrentGear(), 0);
    EXPECT_LT(t.car->transform().Position().z - brakeFrom, 150);
    std::printf("top %.1f m/s, stopped in %.1f m\n", topMps,
                t.car->transform().Position().z - brakeFrom);
}

}  // namespace
}  // namespace sl
