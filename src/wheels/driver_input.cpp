/*
 * Builds a driver's record from a signed pedal or from named controls. Both factories fill a fresh
 * record with raw values and return its checked copy, so the ranges are kept in one place.
 */
#include "wheels/driver_input.h"

#include <algorithm>
#include <cmath>

#include "platform/input/controls.h"

namespace sl {
namespace {

float Within(float v, float lo, float hi) {
    // The finite test comes first because std::clamp hands a NaN back; an infinite value also
    // becomes 0, not the nearer limit.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

}  // namespace

DriverInput DriverInput::Checked() const {
    DriverInput c = *this;
    c.throttle = Within(throttle, 0, 1);
    c.brake = Within(brake, 0, 1);
    c.steer = Within(steer, -1, 1);
    c.handbrake = Within(handbrake, 0, 1);
    c.nitro = Within(nitro, 0, 1);
    return c;
}

DriverInput DriverInput::FromPedal(float pedal, float steer, float handbrake) {
    DriverInput d;
    // Checked cuts off the negative half: a pedal of -0.4 leaves throttle 0 and brake 0.4.
    d.throttle = pedal;
    d.brake = -pedal;
    d.steer = steer;
    d.handbrake = handbrake;
    return d.Checked();
}

DriverInput DriverInput::FromControls(const Controls& c) {
    DriverInput d;
    d.throttle = c.Get("gas");
    d.brake = c.Get("brake");
    d.steer = c.Get("steer");
    d.handbrake = c.Get("handbrake");
    d.nitro = c.Get("nitro");
    d.gearUp = c.Held("gear_up");
    d.gearDown = c.Held("gear_down");
    return d.Checked();
}

}  // namespace sl
