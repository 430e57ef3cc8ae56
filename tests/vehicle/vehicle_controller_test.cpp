#include <gtest/gtest.h>

#include <cmath>

#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "state/the_manager.h"
#include "vehicle/scripted_links.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

using test::ScriptedBody;
using test::ScriptedWheel;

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

TEST_F(VehicleRig, GearChangeTellsTheHudAndTheRearLights) {
    std::vector<int> events;  // 1 shifting, 0 landed, 2 lights on, 3 lights off
    vc->onGearShifting = [&](bool on) { events.push_back(on ? 1 : 0); };
    vc->onGearLights = [&](bool on) { events.push_back(on ? 2 : 3); };
    Run(60, 0);
    vc->brakeInput = 1;
    Run(30, 0);
    ASSERT_EQ(vc->direction, -1);
    EXPECT_EQ(events, (std::vector<int>{1, 0, 2}));
    events.clear();
    vc->brakeInput = 0;
    Run(30, 0);
    EXPECT_EQ(events, (std::vector<int>{1, 0, 3}));
    events.clear();
    vc->gasInput = 1;
    Run(30, 40);  // an up-shift at speed leaves the lights alone
    EXPECT_EQ(events, (std::vector<int>{1, 0}));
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
