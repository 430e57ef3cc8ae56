#pragma once
// What the current car's stock values and upgrade levels hand to its vehicle component.
#include <optional>
#include <span>

namespace sl {

// The values SetCarPerformance gives the live car, in the vehicle component's terms.
struct CarPerformance {
    float engineTorque = 0;                  // N·m
    float maxSpeed = 0;                      // km/h
    float steerHelperLinearVelStrength = 0;  // 0..1
    float gearShiftingDelay = 0;             // seconds
    float extraNos = 0;                      // the nitro button's extra-nitro factor
    float brakeTorque = 6000;                // N·m
    float turboMultiplier = 0;
    bool useTurbo = false;
    bool useNOS = false;
    float maxNosTank = 100;                    // nitrous units
    std::optional<float> maxEngineSoundPitch;  // only when the car tunes its engine pitch
    float maxEngineSoundVolume = 1;
    bool allWheelDrive = true;
};

// Runs the stock and upgrade steps on TheManager and derives the hand-over values from its
// fields. `enginePitch` is the car keeper's pitch per engine level when it tunes the engine
// pitch (empty otherwise); a stored engine level outside it uses the nearest entry, so a save
// with a level the table does not cover never reads past its end.
CarPerformance ComputeCarPerformance(std::span<const float> enginePitch = {},
                                     bool updateEnginePitch = false);

// What the last SetCarPerformance computed, for the live car's vehicle component to take over
// when it is connected.
const CarPerformance& LastCarPerformance();

// The nitrous tank of a nitro level: 100, 200 above level 7, 300 above level 14.
float NosTankForLevel(int nitroLevel);

}  // namespace sl
