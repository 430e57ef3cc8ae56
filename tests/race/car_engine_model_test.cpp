/*
 * Runs the engine model with no physics behind it: a test fills a RaceCarIo with a body velocity
 * and wheel revs, calls the model, and reads the wheel commands left in the same struct. The
 * pedals and steering go in through GetInput, time through TickFrame, and Step turns both into
 * torque, friction and gear. Some tests set the model's fields directly and call one stage alone,
 * so that a single rule can be checked. The last test closes the loop by feeding the commands into
 * a simple moving mass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/random.h"
#include "race/car_engine_model.h"

namespace sl {
namespace {

// Torque peaks at 320 at 3000 revs. The end keys at 1000 and 5500 are the limits that the motor
// torque test expects revs outside the range to be held to, so moving them means changing its
// cases too.
AnimationCurve TorqueCurve() {
    return AnimationCurve({{1000, 200, 0, 0}, {3000, 320, 0, 0}, {5500, 260, 0, 0}});
}

// The fixed seed keeps runs repeatable, and the torque curve is in place before SetUp is called.
struct Fixture {
    CarEngineModel car;
    RaceCarIo io;
    Random random{5};
    Fixture() {
        car._engineTorqueCurve = TorqueCurve();
        car.SetUp(io);
    }
    // Sets the forward speed (m/s) and lets every wheel roll at it without slip.
    void Roll(float mps, float radius = 0.35f) {
        io.localVelocity = {0, 0, mps};
        // Road speed over radius is radians per second, converted here to revs per minute: 10 m/s
        // on a 0.35 m wheel gives about 273.
        for (WheelReading& w : io.wheels) w.rpm = mps / radius * 60.0f / 6.2831853f;
    }
};

TEST(CarEngineModel, SteeringLockFollowsSpeedForThePlayerOnly) {
    struct Case {
        bool player;
        float speedReading;
        float lock;
    };
    for (const Case& c :
         {Case{true, 0, 30}, Case{true, 40, 7.5f}, Case{false, 40, 30}, Case{true, 5, 30}}) {
        Fixture f;
        f.car._isPlayer = c.player;
        f.Roll(c.speedReading / kMphPerMps);
        // Step comes before GetInput because the lock depends on the speed: the model has to take
        // in the new velocity before the steering is worked out.
        f.car.Step(f.io, f.random);
        // Full steering. For the player a reading of 40 cuts the lock from 30 to 7.5, a reading of
        // 5 leaves it whole, and another car keeps 30 even at 40.
        f.car.GetInput(1, 0, 0, 0, f.io);
        EXPECT_NEAR(f.io.commands[0].steerAngle, c.lock, 1e-3f) << c.speedReading;
        EXPECT_NEAR(f.io.commands[1].steerAngle, c.lock, 1e-3f);
        EXPECT_EQ(f.io.commands[2].steerAngle, 0);
    }
}

TEST(CarEngineModel, MotorTorqueReadsTheCurveWithinItsRevRange) {
    Fixture f;
    f.car._throttle = 1;  // full throttle as applied
    // First gear times final drive times a further 0.7, about 5.5. At 3000 revs each wheel is
    // expected to get 320 * 5.5, about 1762; the torque is not shared out between the four.
    const float gearing = 2.3f * 3.42f * 0.7f;
    struct Case {
        float rpm, curveRpm;
    };
    // Revs below or above the curve read its end keys, and negative revs count by their size, so
    // -3000 gives the same torque as 3000.
    for (const Case& c : {Case{800, 1000}, Case{3000, 3000}, Case{7000, 5500}, Case{-3000, 3000}}) {
        f.car._rpm = c.rpm;
        f.car.ApplyMotorTorque(f.io);
        for (const WheelCommand& w : f.io.commands)
            EXPECT_FLOAT_EQ(w.motorTorque, TorqueCurve().Evaluate(c.curveRpm) * gearing) << c.rpm;
    }
}

TEST(CarEngineModel, BrakeTorqueOpposesTravelAndIsNeverNegative) {
    struct Case {
        const char* what;
        float pedal, mps;
        bool expectBrakeCurve;
    };
    const Case cases[] = {
        {"braking while rolling forward", -1, 10, true},
        {"throttle while rolling backwards", 1, -10, true},
        {"coasting backwards", 0, -10, true},
        {"driving forward", 1, 10, false},
        {"coasting forward", 0, 10, false},
        {"standing", -1, 0.005f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.Roll(c.mps);
        // The revs of the step before, negative while the wheels turn backwards.
        const float rpm = f.io.wheels[3].rpm * 2.3f * 3.42f;
        f.car._rpm = rpm;
        f.car.GetInput(0, c.pedal, c.pedal, 0, f.io);
        f.car.Step(f.io, f.random);
        // A pedal at zero counts as forward, so coasting backwards is opposed and coasting forward
        // is not. Below 0.01 m/s nothing is opposed, whatever the pedal says.
        const bool opposed = std::abs(c.mps) >= 0.01f && (c.pedal >= 0) != (c.mps >= 0);
        // The pedal part is up to 1000 and the rest grows with the revs. At 10 m/s the engine
        // turns at about 2146, which adds 19.3: full braking expects 1019.3 and coasting backwards
        // 19.3 alone.
        const float expected = opposed ? std::abs(c.pedal) * 1000 + 0.54f * std::abs(rpm) / 60 : 0;
        for (const WheelCommand& w : f.io.commands) {
            EXPECT_GE(w.brakeTorque, 0);
            EXPECT_NEAR(w.brakeTorque, expected, 1e-2f);
            // The friction curve is chosen separately from the torque: the standing case expects
            // the braking curve although its brake torque is zero.
            EXPECT_EQ(w.forwardFriction == f.car._brakeWFC, c.expectBrakeCurve);
        }
    }
}

TEST(CarEngineModel, GearboxShiftsAtTheRevLimitsAndCutsThrottle) {
    Fixture f;
    f.Roll(20);  // well above 5 in the mile reading
    // UpdateGear is called without a Step before it, so the velocity it judges by has to be set by
    // hand.
    f.car.relVel = f.io.localVelocity;
    f.car.GetInput(0, 1, 1, 0, f.io);
    f.car._rpm = 4600;
    f.car._throttle = 1;
    f.car.UpdateGear();
    EXPECT_EQ(f.car.GetCurrentGear(), 1);
    // A change up starts a half-second timer and drops the applied throttle to zero at once,
    // although the pedal is still down.
    EXPECT_FLOAT_EQ(f.car._gearChange, 0.5f);
    EXPECT_EQ(f.car._throttle, 0);
    // The applied throttle comes back gradually while the change lasts.
    f.car.TickFrame(0.25f);
    f.car.Step(f.io, f.random);
    // With 0.25 s of the change left, full pedal gives 1 - 0.25 = 0.75, not the half that a share
    // of the elapsed time would give.
    EXPECT_NEAR(f.car._throttle, 0.75f, 1e-5f);

    f.car._currentGear = 3;
    f.car._rpm = 1500;
    f.car.UpdateGear();
    EXPECT_EQ(f.car.GetCurrentGear(), 2);
    // A change down leaves the timer at zero, where a change up sets it to 0.5.
    EXPECT_EQ(f.car._gearChange, 0);
    // Gears count from 0, so 5 is sixth gear.
    f.car._currentGear = 5;
    f.car._rpm = 6000;
    f.car.UpdateGear();
    EXPECT_EQ(f.car.GetCurrentGear(), 5);  // no seventh gear
    // Below 5 in the mile reading it is always first.
    f.Roll(4.9f / kMphPerMps);
    // One Step takes the gearbox from sixth straight to first, without passing through the gears
    // between.
    f.car.Step(f.io, f.random);
    EXPECT_EQ(f.car.GetCurrentGear(), 0);
}

TEST(CarEngineModel, FrictionFollowsGearAndTheOneStepOverride) {
    Fixture f;
    f.Roll(1);
    f.car.Step(f.io, f.random);
    // Gear index 0 gives 0.25 + 0.125 = 0.375.
    EXPECT_FLOAT_EQ(f.car._forwardsWFC.stiffness, 0.25f + 0.75f / 6);  // first gear grips less
    EXPECT_FLOAT_EQ(f.io.commands[2].sidewaysFriction.stiffness, 2.5f);
    // The override lasts for one Step and then falls back to 2.5, so a caller that wants to keep
    // it must set it again before each Step.
    f.car.SetSidewaysStiffnessOverride(0.8f);
    f.car.Step(f.io, f.random);
    EXPECT_FLOAT_EQ(f.io.commands[2].sidewaysFriction.stiffness, 0.8f);
    f.car.Step(f.io, f.random);
    EXPECT_FLOAT_EQ(f.io.commands[2].sidewaysFriction.stiffness, 2.5f);
}

TEST(CarEngineModel, HeldOnTheGridTheEngineOnlyRevs) {
    Fixture f;
    f.car._start = false;
    f.car.GetInput(0, 0.5f, 0.5f, 0, f.io);
    f.car.Step(f.io, f.random);
    // Half throttle gives half of the 4500 revs reached at full throttle on the grid; the wheels
    // stand still and play no part.
    EXPECT_FLOAT_EQ(f.car.GetCurrentRPM(), 2250);
    for (const WheelCommand& w : f.io.commands) EXPECT_EQ(w.motorTorque, 0);
    f.car._start = true;
    // No new GetInput is needed after the release: the model still holds the half throttle given
    // before it.
    f.car.Step(f.io, f.random);
    EXPECT_GT(f.io.commands[0].motorTorque, 0);
}

// A scripted car: four wheels that roll without slip on a body of 1,200 kg.
TEST(CarEngineModel, ScriptedCarAcceleratesThroughTheGearsAndBrakesToAStop) {
    Fixture f;
    f.car._canDrive = true;
    const float radius = 0.35f, mass = 1200, dt = 0.02f;
    f.io.mass = mass;
    float v = 0;  // m/s
    int topGear = 0;
    auto step = [&](float pedal) {
        // The wheels are set from the present speed before the model runs, and the speed is
        // updated from its commands afterwards, so each step answers the one before.
        f.Roll(v, radius);
        f.car.GetInput(0, pedal, pedal, 0, f.io);
        f.car.TickFrame(dt);
        f.car.Step(f.io, f.random);
        // The model's own force on the body is added to what the wheels deliver.
        float force = f.io.localForce.z;
        for (const WheelCommand& w : f.io.commands) {
            ASSERT_GE(w.brakeTorque, 0);
            force += w.motorTorque / radius;
            // The brake stops the wheel; it never pushes the car backwards.
            const float brake = w.brakeTorque / radius;
            // Each wheel may take at most the force that stops its quarter of the mass within this
            // step. At 0.1 m/s that is 0.1 * 300 / 0.02 = 1500 N; a larger force would turn the
            // speed round and make the car swing about zero.
            force -= (v > 0 ? 1 : -1) * std::min(brake, std::abs(v) * mass / 4 / dt);
        }
        v += force / mass * dt;
        topGear = std::max(topGear, f.car.GetCurrentGear());
    };
    for (int i = 0; i < 1500; ++i) step(1);  // 30 s flat out
    EXPECT_GE(topGear, 3);
    EXPECT_GT(f.car.GetCurrentKPH(), 100);
    int brakingSteps = 0;
    // The step limit ends the loop if the car never stops, and the check below then reports it.
    for (; brakingSteps < 1500 && v > 0.01f; ++brakingSteps) step(-1);
    EXPECT_LT(brakingSteps, 1500);  // stopped, from over 100 in well under 30 s
    // The other forces can carry the last step slightly past zero, hence the small negative
    // margin.
    EXPECT_GT(v, -0.2f);
    EXPECT_EQ(f.car.GetCurrentGear(), 0);
}

}  // namespace
}  // namespace sl
