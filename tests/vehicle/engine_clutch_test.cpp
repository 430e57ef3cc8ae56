/*
 * Checks the engine speed model, rev limiter, start, idle, clutch and pedal logic as functions on
 * plain structs. Each test sets the fields it needs and calls a step function, often hundreds of
 * times, because engine speed and clutch ease towards their targets over many steps. A clutchInput
 * of 1 means open and 0 closed. Pedal values pass through EffectivePedals, which decides what
 * reaches the engine and brakes from the fuel, the gas cut and the gearbox.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vehicle/clutch.h"
#include "vehicle/driver_inputs.h"
#include "vehicle/engine_model.h"
#include "vehicle/gearbox.h"

namespace sl {
namespace {

// The order of the speeds matters: the cut starts at 7000 × 1.05 = 7350 and ends only below 7000.
// 7300 on the way up is therefore uncut while 7100 on the way down is still cut, which keeps the
// limiter from switching at each step.
TEST(RevLimiter, CutsAtFivePerCentOverTheRedLineUntilBelowIt) {
    EngineModel e;
    const struct {
        float rpm;
        bool cut;
    } path[] = {{6999, false}, {7300, false}, {7350, true},
                {7100, true},  {7000, true},  {6999, false}};
    for (const auto& p : path) {
        e.engineRPM = p.rpm;
        StepRevLimiter(e);
        EXPECT_EQ(e.cutGas, p.cut) << p.rpm;
    }
    e.useRevLimiter = false;
    e.engineRPM = 9000;
    StepRevLimiter(e);
    EXPECT_FALSE(e.cutGas);
}

TEST(RevLimiter, CutGasRemovesTheGasAndOpensTheClutch) {
    EngineModel e;
    e.fuelInput = 1;
    e.cutGas = true;
    Gearbox g;
    DriverInputs in;
    in.gasInput = 1;
    EXPECT_EQ(EffectivePedals(in, e, g, true).gas, 0.0f);
    Clutch c;
    ClutchInputs ci;
    ci.currentGear = 2;
    ci.cutGas = true;
    ci.stepSeconds = 0.02f;
    StepClutch(c, ci);
    // Opened fully in one step, not eased as in a gear change.
    EXPECT_EQ(c.clutchInput, 1.0f);
}

TEST(EngineSpeed, FollowsGasAndFallsToZeroWhenStopped) {
    EngineModel e;
    e.fuelInput = 1;
    EngineSpeedInputs in{1.0f, 1.0f, 0.0f, 0.02f};  // full gas, clutch open
    for (int i = 0; i < 200; ++i) StepEngineSpeed(e, in);
    // Without the cap, full gas with an open clutch would go on past 1.1 × 7000 = 7700.
    EXPECT_NEAR(e.rawEngineRPM, 7700, 1);  // held at 1.1 × the red line
    EXPECT_GT(e.engineRPM, 7000);

    KillEngine(e);
    Gearbox g;
    DriverInputs pedal;
    pedal.gasInput = 1;
    EXPECT_EQ(EffectivePedals(pedal, e, g, true).gas, 0.0f);
    // The inputs still ask for full gas, so the speed can fall only because KillEngine took the
    // fuel away.
    for (int i = 0; i < 500; ++i) StepEngineSpeed(e, in);
    EXPECT_EQ(e.rawEngineRPM, 0);
    EXPECT_LT(e.engineRPM, 1);
}

TEST(EngineSpeed, RawSpeedMovesAtMostInertiaTimesHundredPerStep) {
    EngineModel e;
    e.fuelInput = 1;
    e.engineInertia = 0.5f;
    StepEngineSpeed(e, {1.0f, 1.0f, 0.0f, 0.02f});
    // 0.5 × 100 = 50, although full gas asks for far more.
    EXPECT_FLOAT_EQ(e.rawEngineRPM, 50);
}

// NaN fails each ordered comparison, so a check for steps of zero or less would not catch it by
// itself.
TEST(EngineSpeed, ZeroOrBrokenStepChangesNothing) {
    for (float step : {0.0f, -0.02f, NAN}) {
        EngineModel e;
        e.fuelInput = 1;
        e.engineRPM = 3000;
        e.rawEngineRPM = 3000;
        StepEngineSpeed(e, {1.0f, 1.0f, 0.0f, step});
        EXPECT_EQ(e.engineRPM, 3000);
    }
}

TEST(EngineSpeed, LongStepStaysWithinTheRange) {
    EngineModel e;
    e.fuelInput = 1;
    // This inertia allows a change of 100000 rpm in one step, so only the limits on the result can
    // keep it within 0 to 7700.
    e.engineInertia = 1000;
    StepEngineSpeed(e, {1.0f, 1.0f, 0.0f, 5.0f});  // a 5 s step
    EXPECT_TRUE(std::isfinite(e.engineRPM));
    EXPECT_LE(e.engineRPM, 7700);
    EXPECT_GE(e.engineRPM, 0);
}

TEST(EngineSpeed, DrivenWheelFactorIsSafeWithoutAGearSpan) {
    EXPECT_NEAR(DrivenWheelFactor(20, 0, 1, 40), 0.5f, 1e-6f);
    EXPECT_EQ(DrivenWheelFactor(20, 0, -1, 40), 0.0f);  // wheels forward while reversing
    EXPECT_EQ(DrivenWheelFactor(20, 0, 1, 0), 0.0f);
    EXPECT_EQ(DrivenWheelFactor(INFINITY, 0, 1, 40), 0.0f);  // a broken reading counts as nothing
}

TEST(EngineStart, RunsOneSecondAfterTheStart) {
    EngineModel e;
    BeginEngineStart(e);
    int steps = 0;
    while (!AdvanceEngineStart(e, 0.02f)) {
        EXPECT_FALSE(e.engineRunning);
        ASSERT_LT(++steps, 100);
    }
    // The call that ends the loop is not counted inside it, so 49 + 1 = 50 steps of 0.02 s make
    // one second.
    EXPECT_EQ(steps + 1, 50);
    EXPECT_TRUE(e.engineRunning);
    EXPECT_EQ(e.fuelInput, 1);
}

TEST(Idle, OpensBelowIdleSpeedOnlyWhileRunning) {
    EngineModel e;
    e.engineRPM = 500;
    UpdateIdleInput(e);
    EXPECT_EQ(e.idleInput, 0);
    e.engineRunning = true;
    UpdateIdleInput(e);
    EXPECT_FLOAT_EQ(e.idleInput, 0.5f);
    // A speed below zero must not push the idle input past 1.
    e.engineRPM = -5;
    UpdateIdleInput(e);
    EXPECT_EQ(e.idleInput, 1);
}

TEST(Clutch, SlipsAtLaunchAndClosesWithSpeedInFirstGear) {
    Clutch c;
    ClutchInputs in;
    in.effectiveGas = 1;
    in.launchSpeedKmh = 31.17f;
    in.stepSeconds = 0.02f;
    StepClutch(c, in);  // not launched yet: opens towards 1
    EXPECT_NEAR(c.clutchInput, 0.1f, 1e-5f);

    // Set by hand to skip the launch phase; from here the target depends on wheel speed and gas.
    c.launched = 1;
    c.clutchInput = 0;
    for (int i = 0; i < 300; ++i) StepClutch(c, in);
    EXPECT_NEAR(c.clutchInput, 0.25f, 1e-3f);  // standstill: the clutch inertia
    // The wheels now turn at exactly the launch speed, the point where the clutch is fully closed.
    in.rearWheelSpeedKmh = 31.17f;
    for (int i = 0; i < 300; ++i) StepClutch(c, in);
    EXPECT_NEAR(c.clutchInput, 0.0f, 1e-3f);
    in.effectiveGas = 0;  // no gas: open
    for (int i = 0; i < 300; ++i) StepClutch(c, in);
    EXPECT_NEAR(c.clutchInput, 1.0f, 1e-3f);
    // The launch speed is what wheel speed is measured against, so zero must not end in a division
    // that gives NaN.
    in.launchSpeedKmh = 0;  // no launch speed at all: still a number
    StepClutch(c, in);
    EXPECT_TRUE(std::isfinite(c.clutchInput));
}

TEST(Clutch, OpensForHandbrakeNeutralAndGearChange) {
    Clutch c;
    ClutchInputs in;
    in.currentGear = 3;
    in.stepSeconds = 0.02f;
    in.handbrakeInput = 0.2f;
    StepClutch(c, in);
    EXPECT_EQ(c.clutchInput, 1);
    in.handbrakeInput = 0;
    in.NGear = true;
    // Closed again before each case, or the 1 left by the previous one would pass the check.
    // Handbrake and neutral open the clutch in one step, while a gear change eases it by 0.1.
    c.clutchInput = 0;
    StepClutch(c, in);
    EXPECT_EQ(c.clutchInput, 1);
    in.NGear = false;
    in.changingGear = true;
    c.clutchInput = 0;
    StepClutch(c, in);
    EXPECT_NEAR(c.clutchInput, 0.1f, 1e-5f);
}

TEST(Pedals, AutomaticGearboxSwapsPedalsInReverse) {
    EngineModel e;
    e.fuelInput = 1;
    Gearbox g;
    DriverInputs in;
    in.gasInput = 0.3f;
    in.brakeInput = 0.8f;
    PedalState fwd = EffectivePedals(in, e, g, true);
    EXPECT_FLOAT_EQ(fwd.gas, 0.3f);
    EXPECT_FLOAT_EQ(fwd.brake, 0.8f);
    g.direction = -1;
    PedalState rev = EffectivePedals(in, e, g, true);
    EXPECT_FLOAT_EQ(rev.gas, 0.8f);
    EXPECT_FLOAT_EQ(rev.brake, 0.3f);
    PedalState manual = EffectivePedals(in, e, g, false);
    EXPECT_FLOAT_EQ(manual.gas, 0.3f);
    EXPECT_FLOAT_EQ(manual.brake, 0.8f);
    g.changingGear = true;
    EXPECT_EQ(EffectivePedals(in, e, g, true).gas, 0.0f);
}

// The tank must hold more than 3, so exactly 3 gives no boost, while a gas of exactly 0.5 is
// enough. A refused boost is the neutral factor 1, not 0.
TEST(Pedals, BoostNeedsNitrousAboveThreeAndHalfGas) {
    DriverInputs in;
    in.boostInput = 2;
    EXPECT_EQ(EffectiveBoost(in, true, 10, 0.5f), 2);
    EXPECT_EQ(EffectiveBoost(in, true, 3, 1), 1);
    EXPECT_EQ(EffectiveBoost(in, true, 10, 0.4f), 1);
    EXPECT_EQ(EffectiveBoost(in, false, 10, 1), 1);
}

}  // namespace
}  // namespace sl
