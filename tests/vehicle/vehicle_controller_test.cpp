#include <gtest/gtest.h>

#include <cmath>

#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

// A wheel whose readings the test writes and whose commands it reads back.
struct ScriptedWheel : WheelLink {
    float wheelRadius = 0.34f, wheelRpm = 0, fwdSlip = 0, sideSlip = 0;
    bool grounded = true;
    float motor = 0, brake = 0, steer = 0;
    float radius() const override { return wheelRadius; }
    float rpm() const override { return wheelRpm; }
    bool isGrounded() const override { return grounded; }
    float forwardSlip() const override { return fwdSlip; }
    float sidewaysSlip() const override { return sideSlip; }
    float motorTorque() const override { return motor; }
    void SetMotorTorque(float t) override { motor = t; }
    float brakeTorque() const override { return brake; }
    void SetBrakeTorque(float t) override { brake = t; }
    float steerAngle() const override { return steer; }
    void SetSteerAngle(float d) override { steer = d; }
};

struct ScriptedBody : VehicleBodyLink {
    float speed = 0, forward = 0, push = 0;
    float speedMs() const override { return speed; }
    float forwardSpeedMs() const override { return forward; }
    float scaleY() const override { return 1; }
    void AddRelativeForwardForce(float f) override { push += f; }
};

class VehicleRig : public ::testing::Test {
protected:
    void SetUp() override {
        TheManager::menu = false;
        TheManager::scp = nullptr;
        GameObject& car = engine.CreateObject("Car");
        vc = &car.AddComponent<VehicleController>();
        Ref<VehicleWheel>* slots[] = {&vc->FrontLeftWheelCollider, &vc->FrontRightWheelCollider,
                                      &vc->RearLeftWheelCollider, &vc->RearRightWheelCollider};
        for (int i = 0; i < 4; ++i) {
            auto& w = engine.CreateObject("Wheel", &car).AddComponent<VehicleWheel>();
            auto link = std::make_unique<ScriptedWheel>();
            wheels[i] = link.get();
            w.SetLink(std::move(link));
            *slots[i] = w;
        }
        auto b = std::make_unique<ScriptedBody>();
        body = b.get();
        vc->SetBody(std::move(b));
        vc->wheelTypeChoise = WheelType::AWD;
        vc->engineTorque = 1000;
    }
    void TearDown() override { TheManager::scp = nullptr; }

    // Steps with the body and wheels rolling at `kmh` (negative backwards).
    void Run(int steps, float kmh, float dt = 0.02f) {
        for (int i = 0; i < steps; ++i) {
            body->speed = std::fabs(kmh) / 3.6f;
            body->forward = kmh / 3.6f;
            for (auto* w : wheels) w->wheelRpm = kmh / 3.6f / w->wheelRadius * 60 / 6.2832f;
            vc->PhysicsStep(dt);
            vc->FrameStep(dt);
        }
    }

    Engine engine;
    VehicleController* vc = nullptr;
    ScriptedWheel* wheels[4] = {};
    ScriptedBody* body = nullptr;
};

TEST_F(VehicleRig, StartsEngineDrivesAllFourWheelsAndShiftsUp) {
    Run(60, 0);  // the starter turns for a second
    ASSERT_TRUE(vc->engineRunning);
    vc->gasInput = 1;
    Run(30, 0);
    for (auto* w : wheels) EXPECT_GT(w->motor, 0);
    EXPECT_FLOAT_EQ(wheels[0]->motor, wheels[2]->motor);
    Run(20, 32);
    EXPECT_EQ(vc->currentGear, 1);
    EXPECT_EQ(vc->direction, 1);
}

TEST_F(VehicleRig, BrakePedalEngagesReverseAndReleasingReturnsForward) {
    Run(60, 0);
    vc->brakeInput = 1;
    Run(30, 0);
    EXPECT_EQ(vc->direction, -1);
    EXPECT_EQ(vc->currentGear, 0);
    Run(30, -5);  // the brake pedal now drives backwards
    EXPECT_LT(wheels[2]->motor, 0);
    vc->brakeInput = 0;
    Run(30, -2);  // rolling back at 0.56 m/s: forward again
    EXPECT_EQ(vc->direction, 1);
}

TEST_F(VehicleRig, WreckedCarGetsNoPedals) {
    GameObject& keeper = engine.CreateObject("Keeper");
    auto& scp = keeper.AddComponent<StockCarProperties>();
    scp.hp = 0;
    TheManager::scp = scp;
    Run(60, 0);
    vc->gasInput = 1;
    vc->brakeInput = 1;
    Run(5, 30);
    EXPECT_EQ(vc->gasInput, 0);
    EXPECT_EQ(vc->brakeInput, 0);
    for (auto* w : wheels) EXPECT_EQ(w->brake, 0);
    EXPECT_EQ(body->push, 0);
}

TEST_F(VehicleRig, BrokenInputsAndLongOrZeroStepsLeaveEveryOutputANumber) {
    Run(60, 0);
    vc->gasInput = NAN;
    vc->steerInput = INFINITY;
    vc->boostInput = 1e30f;
    vc->useNOS = true;
    Run(3, 50, 0);     // zero steps: nothing moves
    Run(3, 50, 0.5f);  // long steps
    vc->gasInput = 1e9f;
    Run(10, 1e6f, 0.1f);
    for (auto* w : wheels) {
        EXPECT_TRUE(std::isfinite(w->motor));
        EXPECT_TRUE(std::isfinite(w->brake));
        EXPECT_TRUE(std::isfinite(w->steer));
        EXPECT_GE(w->brake, 0);
    }
    EXPECT_TRUE(std::isfinite(vc->engineRPM));
    EXPECT_TRUE(std::isfinite(body->push));
}

TEST_F(VehicleRig, GarageCarsStandStill) {
    TheManager::menu = true;
    vc->gasInput = 1;
    Run(100, 0);
    EXPECT_FALSE(vc->engineRunning);
    for (auto* w : wheels) EXPECT_EQ(w->motor, 0);
    TheManager::menu = false;
}

}  // namespace
}  // namespace sl
