/*
 * Checks that driver input, built from named controls or from one signed pedal, comes out bounded
 * and finite.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/controls.h"
#include "wheels/driver_input.h"

namespace sl {
namespace {

TEST(DriverInput, ControlsAreHeldInRangeAndValuesThatAreNotNumbersRest) {
    Controls c;
    c.Set("gas", NAN);
    c.Set("brake", INFINITY);
    c.Set("steer", -INFINITY);
    c.Set("handbrake", NAN);
    c.Set("nitro", 1e30f);
    DriverInput d = DriverInput::FromControls(c);
    EXPECT_EQ(d.throttle, 0);
    // An infinite brake rests at 0 like NaN instead of clamping to full, while nitro's finite 1e30
    // does clamp to 1.
    EXPECT_EQ(d.brake, 0);
    EXPECT_EQ(d.steer, 0);
    EXPECT_EQ(d.handbrake, 0);
    EXPECT_EQ(d.nitro, 1);
    c.Set("gas", 3);
    c.Set("steer", -1.5f);
    c.Set("gear_up", 1);
    d = DriverInput::FromControls(c);
    EXPECT_EQ(d.throttle, 1);
    EXPECT_EQ(d.steer, -1);
    EXPECT_TRUE(d.gearUp);
    EXPECT_FALSE(d.gearDown);
}

TEST(DriverInput, OneSignedPedalSplitsIntoThrottleAndBrake) {
    // The sign picks the side: -0.4 becomes brake 0.4 with no throttle, and Pedal() gives -0.4
    // back; steer 2 clamps to 1.
    DriverInput d = DriverInput::FromPedal(-0.4f, 2);
    EXPECT_EQ(d.throttle, 0);
    EXPECT_FLOAT_EQ(d.brake, 0.4f);
    EXPECT_EQ(d.steer, 1);
    EXPECT_FLOAT_EQ(d.Pedal(), -0.4f);
    EXPECT_FLOAT_EQ(DriverInput::FromPedal(0.7f, 0).Pedal(), 0.7f);
    EXPECT_EQ(DriverInput::FromPedal(NAN, NAN).Pedal(), 0);
}

}  // namespace
}  // namespace sl
