#pragma once
// What a race car's driver, human or computer, asks of the car in one physics step. The player's
// devices fill it through the named game controls, a computer driver from its own decisions;
// the car model reads nothing else.
#include <algorithm>

#include "platform/input/controls.h"

namespace sl {

struct CarControlInput {
    float throttle = 0;   // 0..1
    float brake = 0;      // 0..1
    float steer = 0;      // -1 (full left) .. 1 (full right)
    float handbrake = 0;  // 0..1

    // The single signed pedal the car engine reads as both accelerator and foot brake:
    // positive drives, negative brakes (and reverses once stopped).
    float Pedal() const { return std::clamp(throttle, 0.0f, 1.0f) - std::clamp(brake, 0.0f, 1.0f); }

    // Splits a signed pedal value back into throttle and brake.
    static CarControlInput FromPedal(float pedal, float steer, float handbrake = 0) {
        CarControlInput c;
        c.throttle = std::clamp(pedal, 0.0f, 1.0f);
        c.brake = std::clamp(-pedal, 0.0f, 1.0f);
        c.steer = std::clamp(steer, -1.0f, 1.0f);
        c.handbrake = std::clamp(handbrake, 0.0f, 1.0f);
        return c;
    }

    // The player's controls: "gas", "brake", "steer", "handbrake", each clamped to its range.
    static CarControlInput FromControls(const Controls& controls) {
        CarControlInput c;
        c.throttle = std::clamp(controls.Get("gas"), 0.0f, 1.0f);
        c.brake = std::clamp(controls.Get("brake"), 0.0f, 1.0f);
        c.steer = std::clamp(controls.Get("steer"), -1.0f, 1.0f);
        c.handbrake = std::clamp(controls.Get("handbrake"), 0.0f, 1.0f);
        return c;
    }
};

}  // namespace sl
