/*
 * Runs a whole VehicleController on four wheels without a physics world. Run writes the body and
 * wheel readings for a chosen speed, then calls PhysicsStep and FrameStep, and the tests read the
 * resulting commands, gear and callbacks. The car never moves by its own torque, so speed is an
 * input in each test. Most tests first run 60 steps at rest to get the engine started before they
 * touch the pedals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/controls.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_rig.h"

namespace sl {
namespace {

class VehicleRig : public ::testing::Test {
  protected:
    void SetUp() override {
        // These are statics shared by all tests in the program, so they are set before the
        // controller is created and a value left by another test cannot leak in.
        TheManager::menu = false;
        TheManager::scp = nullptr;
        GameObject& car = engine.CreateObject("Car");
        vc = &car.AddComponent<VehicleController>();
        wheels = test::AddFourWheels(engine, *vc);
        vc->wheelTypeChoise = WheelType::AWD;
        vc->engineTorque = 1000;
    }
    void TearDown() override { TheManager::scp = nullptr; }

    // Steps with the body and wheels rolling at `kmh` (negative backwards).
    void Run(int steps, float kmh, float dt = 0.02f) {
        for (int i = 0; i < steps; ++i) {
            vc->bodyReading.speed = std::fabs(kmh) / 3.6f;
            vc->bodyReading.forwardSpeed = kmh / 3.6f;
            // Rolling without slip: m/s over radius gives rad/s, and × 60 / 2π gives rpm. At 36
            // km/h a 0.34 m wheel turns at 10 / 0.34 × 60 / 6.2832, about 281 rpm, and the sign
            // follows `kmh`.
            for (auto* w : wheels) w->reading.rpm = kmh / 3.6f / w->reading.radius * 60 / 6.2832f;
            vc->PhysicsStep(dt);
            vc->FrameStep(dt);
        }
    }

    Engine engine;
    VehicleController* vc = nullptr;
    std::array<VehicleWheel*, 4> wheels{};
};

TEST_F(VehicleRig, StartsEngineDrivesAllFourWheelsAndShiftsUp) {
    Run(60, 0);  // the starter turns for a second
    ASSERT_TRUE(vc->engineRunning);
    vc->gasInput = 1;
    Run(30, 0);
    for (auto* w : wheels) EXPECT_GT(w->command.motorTorque, 0);
    EXPECT_FLOAT_EQ(wheels[0]->command.motorTorque, wheels[2]->command.motorTorque);
    // 20 steps are 0.4 s, which has to cover both the choice to shift and the timed change.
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
    EXPECT_LT(wheels[2]->command.motorTorque, 0);
    vc->brakeInput = 0;
    // Reverse is left only at a slow roll, so the speed drops from the 1.39 m/s used above.
    Run(30, -2);  // rolling back at 0.56 m/s: forward again
    EXPECT_EQ(vc->direction, 1);
}

TEST_F(VehicleRig, GearChangeTellsTheHudAndTheRearLights) {
    std::vector<int> events;  // 1 shifting, 0 landed, 2 lights on, 3 lights off
    // The callbacks hold the local list by reference, so the car must not be stepped after this
    // test body ends.
    vc->onGearShifting = [&](bool on) { events.push_back(on ? 1 : 0); };
    vc->onGearLights = [&](bool on) { events.push_back(on ? 2 : 3); };
    Run(60, 0);
    vc->brakeInput = 1;
    Run(30, 0);
    ASSERT_EQ(vc->direction, -1);
    // The order matters: the lights switch only once the change has landed. Starting the engine
    // adds no event.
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
    vc->isWrecked = [] { return true; };  // the car side says so (no hit points left)
    Run(60, 0);
    // The controller overwrites the pedal fields themselves, so they are pressed after the
    // start-up steps to show that they are cleared again.
    vc->gasInput = 1;
    vc->brakeInput = 1;
    Run(5, 30);
    EXPECT_EQ(vc->gasInput, 0);
    EXPECT_EQ(vc->brakeInput, 0);
    for (auto* w : wheels) EXPECT_EQ(w->command.brakeTorque, 0);
    EXPECT_EQ(vc->bodyCommand.relativeForce.z, 0);
}

TEST_F(VehicleRig, BrokenInputsAndLongOrZeroStepsLeaveEveryOutputANumber) {
    Run(60, 0);
    // Broken values come in where every input enters, the driver's record.
    Controls& c = engine.controls();
    // One value of each kind: not a number, infinite, and finite but huge. Run writes finite
    // readings, so a bad output can only come from these or from the step length.
    c.Set("gas", NAN);
    c.Set("steer", INFINITY);
    c.Set("nitro", 1e30f);
    vc->Drive(DriverInput::FromControls(c));
    vc->useNOS = true;
    Run(3, 50, 0);     // zero steps: nothing moves
    Run(3, 50, 0.5f);  // long steps
    c.Set("gas", 1e9f);
    vc->Drive(DriverInput::FromControls(c));
    Run(10, 1e6f, 0.1f);
    for (auto* w : wheels) {
        EXPECT_TRUE(std::isfinite(w->command.motorTorque));
        EXPECT_TRUE(std::isfinite(w->command.brakeTorque));
        EXPECT_TRUE(std::isfinite(w->command.steerAngle));
        EXPECT_GE(w->command.brakeTorque, 0);
    }
    EXPECT_TRUE(std::isfinite(vc->engineRPM));
    EXPECT_TRUE(std::isfinite(vc->bodyCommand.relativeForce.z));
}

TEST_F(VehicleRig, GarageCarsStandStill) {
    TheManager::menu = true;
    vc->gasInput = 1;
    // Two seconds, longer than the 1.2 s in which the other tests get the engine running.
    Run(100, 0);
    EXPECT_FALSE(vc->engineRunning);
    for (auto* w : wheels) EXPECT_EQ(w->command.motorTorque, 0);
    TheManager::menu = false;
}

}  // namespace
}  // namespace sl
