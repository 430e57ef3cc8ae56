/*
 * Checks the gearbox rules as plain functions on a Gearbox value, with no engine or car behind
 * them. UpdateGearCurves turns the top speed, gear count and shift threshold into per-gear tables,
 * and the shift tests start from a box that has been through it. ChooseGearChange proposes a
 * target gear from those tables and the inputs, BeginGearChange starts the timed change, and
 * AdvanceGearChange counts it down and returns true on the step that lands it. A target of -1
 * means reverse, which ends up as gear 0 with direction -1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "vehicle/gearbox.h"

namespace sl {
namespace {

Gearbox Generated(float maxspeed = 220, int gears = 6) {
    Gearbox g;
    g.maxspeed = maxspeed;
    g.totalGears = gears;
    UpdateGearCurves(g);
    return g;
}

// Spans end at maxspeed × 1.1 / gears × (i + 1) and shift speeds lie at maxspeed × 0.85 / gears ×
// (i + 1), so first gear gets 220 × 1.1 / 6 = 40.33 and 220 × 0.85 / 6 = 31.17. There is one shift
// speed fewer than gears because the last gear has nothing above it.
TEST(GearCurves, SpansAndShiftSpeedsFor220KmhAndSixGears) {
    Gearbox g = Generated();
    const float spans[] = {40.33f, 80.67f, 121.0f, 161.33f, 201.67f, 242.0f};
    const float shifts[] = {31.17f, 62.33f, 93.5f, 124.67f, 155.83f};
    ASSERT_EQ(g.maxSpeedForGear.size(), 6u);
    ASSERT_EQ(g.targetSpeedForGear.size(), 5u);
    ASSERT_EQ(g.engineTorqueCurve.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(g.maxSpeedForGear[i], spans[i], 0.01f) << i;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(g.targetSpeedForGear[i], shifts[i], 0.01f) << i;
    // First gear pulls hardest off the line and gives nothing at the top of its span.
    EXPECT_NEAR(g.engineTorqueCurve[0].Evaluate(0), 2.0f, 1e-4f);
    // A fifth of the way through the span, at about 8.07 km/h, the factor has risen from 2.0 to
    // 2.5 before it falls to zero.
    EXPECT_NEAR(g.engineTorqueCurve[0].Evaluate(40.33f / 5), 2.5f, 1e-3f);
    EXPECT_NEAR(g.engineTorqueCurve[0].Evaluate(40.33f), 0.0f, 1e-3f);
    // Sixth gear: 1 - 0.95 at rest, held at -3 past twice the top speed.
    EXPECT_NEAR(g.engineTorqueCurve[5].Evaluate(0), 0.05f, 1e-4f);
    EXPECT_NEAR(g.engineTorqueCurve[5].Evaluate(1000), -3.0f, 1e-4f);
}

TEST(GearCurves, NewTopSpeedRegeneratesCurvesAndResetsGear) {
    Gearbox g = Generated();
    g.currentGear = 4;
    UpdateGearCurves(g);  // nothing changed: the gear stays
    EXPECT_EQ(g.currentGear, 4);
    g.maxspeed = 182.5f;
    UpdateGearCurves(g);
    EXPECT_EQ(g.currentGear, 0);
    // The top speed the curves were built for is remembered here, so a second call with the same
    // value leaves the gear alone.
    EXPECT_FLOAT_EQ(g.orgMaxSpeed, 182.5f);
    EXPECT_NEAR(g.maxSpeedForGear[0], 182.5f * 1.1f / 6, 1e-3f);
    EXPECT_NEAR(g.engineTorqueCurve[0].Evaluate(182.5f * 1.1f / 6), 0.0f, 1e-3f);
    // The last update left gear 0, so another gear has to be set for this reset to show. The first
    // shift speed then becomes 182.5 × 0.9 / 6 = 27.375 km/h.
    g.currentGear = 3;
    g.gearShiftingThreshold = 0.9f;  // a new threshold regenerates as well
    UpdateGearCurves(g);
    EXPECT_EQ(g.currentGear, 0);
    EXPECT_NEAR(g.targetSpeedForGear[0], 182.5f * 0.9f / 6, 1e-3f);
}

TEST(GearCurves, GearCountBelowOneIsLoggedAndBecomesOne) {
    for (int bad : {0, -3}) {
        LogCapture log;
        Gearbox g;
        g.totalGears = bad;
        // Gear 2 does not exist in a one-gear box, so the repair has to reset the gear as well as
        // the count.
        g.currentGear = 2;
        UpdateGearCurves(g);
        EXPECT_TRUE(log.Contains("You are trying to set your vehicle gear to 0 or below!"));
        EXPECT_EQ(g.totalGears, 1);
        EXPECT_EQ(g.currentGear, 0);
        EXPECT_EQ(g.maxSpeedForGear.size(), 1u);
        EXPECT_TRUE(g.targetSpeedForGear.empty());
        EXPECT_EQ(g.engineTorqueCurve.size(), 1u);
    }
}

TEST(GearCurves, SingleGearHasALaunchSpeedAndNeverShifts) {
    Gearbox g = Generated(220, 1);
    EXPECT_TRUE(g.targetSpeedForGear.empty());
    EXPECT_NEAR(LaunchSpeed(g), 220 * 0.85f, 1e-3f);
    GearboxInputs in;
    // Well past 187 km/h with the wheel turning forwards, an up-shift is held back only by the
    // lack of a higher gear.
    in.speedKmh = 300;
    in.frontLeftRpm = 500;
    EXPECT_FALSE(ChooseGearChange(g, in).has_value());
}

TEST(GearCurves, GearCountChangedAtRunTimeKeepsEveryIndexInRange) {
    Gearbox g = Generated();
    // Index 5 fits six gears, but with three the highest is 2, and a kept 5 would point past the
    // curves.
    g.currentGear = 5;
    g.totalGears = 3;
    UpdateGearCurves(g);
    EXPECT_EQ(g.engineTorqueCurve.size(), 3u);
    EXPECT_LE(g.currentGear, 2);
    EXPECT_TRUE(std::isfinite(CurrentGearTorqueFactor(g, 50)));
}

// No change needs a value of its own because -1 is already the target for reverse.
struct ShiftCase {
    int gear;
    float speedKmh;
    int expected;  // -99 = no change
};

TEST(Gearbox, UpAndDownShiftSpeeds) {
    const ShiftCase cases[] = {
        {0, 31.16f, -99}, {0, 31.17f, 1},  // up at first gear's shift speed
        {1, 24.94f, -99}, {1, 24.92f, 0},  // down below 0.8 × 31.17 = 24.93
        {5, 400, -99},                     // no gear above the last
        {2, 93.51f, 3},   {2, 93.4f, -99},
    };
    for (const auto& c : cases) {
        Gearbox g = Generated();
        g.currentGear = c.gear;
        GearboxInputs in;
        in.speedKmh = c.speedKmh;
        in.forwardSpeedMs = c.speedKmh / 3.6f;
        // Up-shifts need the front wheel turning forwards, so this keeps that rule out of the
        // speed checks.
        in.frontLeftRpm = 300;
        auto change = ChooseGearChange(g, in);
        EXPECT_EQ(change.value_or(-99), c.expected) << "gear " << c.gear << " at " << c.speedKmh;
    }
}

TEST(Gearbox, NoUpShiftWhileTheFrontWheelTurnsBackwardsOrAChangeRuns) {
    Gearbox g = Generated();
    GearboxInputs in;
    // Above first gear's 31.17 km/h, so each refusal below comes from the one condition being
    // tested.
    in.speedKmh = 40;
    in.frontLeftRpm = -10;
    EXPECT_FALSE(ChooseGearChange(g, in).has_value());
    in.frontLeftRpm = 10;
    g.changingGear = true;
    EXPECT_FALSE(ChooseGearChange(g, in).has_value());
}

TEST(Gearbox, ReverseInAndOutByTheBrakePedal) {
    Gearbox g = Generated();
    GearboxInputs in;
    in.brakeInput = 0.95f;
    // The permission is stored in the gearbox, so it must be updated before the choice that
    // depends on it.
    UpdateReversePermission(g, in);
    EXPECT_EQ(ChooseGearChange(g, in).value_or(-99), -1);
    in.forwardSpeedMs = 2;  // still rolling forward: no reverse yet
    EXPECT_FALSE(ChooseGearChange(g, in).has_value());

    g.direction = -1;
    in.forwardSpeedMs = -0.5f;
    in.brakeInput = 0.5f;  // held between the two thresholds: stays in reverse
    EXPECT_FALSE(ChooseGearChange(g, in).has_value());
    in.brakeInput = 0.05f;
    EXPECT_EQ(ChooseGearChange(g, in).value_or(-99), 0);
    in.forwardSpeedMs = -1.5f;  // rolling back too fast to leave reverse
    EXPECT_FALSE(ChooseGearChange(g, in).has_value());

    // The pedal is still at 0.05 and the box in reverse, which gave a change to gear 0 above; only
    // the driver kind now prevents it.
    g.AIController = true;  // a computer driver handles reverse itself
    in.forwardSpeedMs = 0;
    EXPECT_FALSE(ChooseGearChange(g, in).has_value());
}

TEST(Gearbox, ReversePermissionWithoutAutoReverse) {
    Gearbox g = Generated();
    g.autoReverse = false;
    GearboxInputs in;
    in.effectiveBrake = 0.5f;
    in.forwardSpeedMs = 3;
    in.speedKmh = 10.8f;
    UpdateReversePermission(g, in);
    EXPECT_FALSE(g.canGoReverseNow);
    in.effectiveBrake = 0;
    in.speedKmh = 4;
    in.forwardSpeedMs = 1.1f;
    UpdateReversePermission(g, in);
    EXPECT_TRUE(g.canGoReverseNow);
    in.effectiveBrake = 0.05f;
    in.speedKmh = 6;
    in.forwardSpeedMs = 0.5f;  // neither rule: keeps its value
    UpdateReversePermission(g, in);
    EXPECT_TRUE(g.canGoReverseNow);
}

TEST(Gearbox, TimedChangeLandsAfterTheDelay) {
    Gearbox g = Generated();
    BeginGearChange(g, 1);
    EXPECT_TRUE(g.changingGear);
    // Only steps that return false are counted, so the landing step is added afterwards: 17 × 0.02
    // = 0.34 s falls short of 0.35 s and the 18th passes it. The limit of 100 stops a change that
    // never lands.
    int steps = 0;
    while (!AdvanceGearChange(g, 0.02f)) ASSERT_LT(++steps, 100);
    EXPECT_EQ(steps + 1, 18);  // 0.35 s in 0.02 s steps
    EXPECT_EQ(g.currentGear, 1);
    EXPECT_EQ(g.direction, 1);
    EXPECT_FALSE(g.changingGear);

    BeginGearChange(g, -1);
    while (!AdvanceGearChange(g, 0.02f)) {
    }
    EXPECT_EQ(g.currentGear, 0);
    EXPECT_EQ(g.direction, -1);

    BeginGearChange(g, 42);  // beyond the last gear: held at the last
    while (!AdvanceGearChange(g, 0.02f)) {
    }
    EXPECT_EQ(g.currentGear, 5);
}

TEST(Gearbox, NegativeOrBrokenDelayLandsAtTheNextStep) {
    for (float delay : {0.35f - 0.667f, 0.0f, NAN}) {
        Gearbox g = Generated();
        g.gearShiftingDelay = delay;
        BeginGearChange(g, 2);
        // Any comparison with NaN is false, so this also fails if a NaN delay gets through to the
        // timer.
        EXPECT_GE(g.shiftSecondsLeft, 0.0f);
        EXPECT_TRUE(AdvanceGearChange(g, 0.02f)) << delay;
        EXPECT_EQ(g.currentGear, 2);
    }
}

}  // namespace
}  // namespace sl
