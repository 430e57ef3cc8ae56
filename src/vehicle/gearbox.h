#pragma once
// The automatic gearbox: gear spans and torque curves generated from the top speed, the up, down
// and reverse rules, and the timed gear change.
#include <optional>
#include <vector>

#include "platform/core/curve.h"

namespace sl {

struct Gearbox {
    int totalGears = 6;                   // forward gears
    int currentGear = 0;                  // 0-based forward gear; reverse also uses gear 0
    float gearShiftingDelay = 0.35f;      // seconds a change takes
    float gearShiftingThreshold = 0.85f;  // fraction of a gear's span at which it shifts up
    bool changingGear = false;
    bool NGear = false;    // neutral held: clutch fully open
    int direction = 1;     // 1 forward, -1 reverse
    float maxspeed = 220;  // km/h; no wheel torque above it
    // The values the curves were last generated for; a value no top speed can have forces the
    // first generation.
    float orgMaxSpeed = -1;
    float orgGearShiftingThreshold = -1;
    bool autoGenerateGearCurves = true;
    bool autoGenerateTargetSpeedsForChangingGear = true;
    std::vector<AnimationCurve> engineTorqueCurve;  // per gear: speed (km/h) -> torque factor
    std::vector<float> maxSpeedForGear;             // km/h, top of each gear's span
    std::vector<float> targetSpeedForGear;  // km/h, up-shift speed of each gear but the last
    bool autoReverse = true;
    bool semiAutomaticGear = false;
    bool canGoReverseNow = false;
    bool AIController = false;

    // The change under way: the gear it lands in (-1 reverse) and the seconds left.
    int pendingGear = 0;
    float shiftSecondsLeft = 0;
};

// Gear spans every step; the curves only when the top speed or the shift threshold changed (the
// garage hands over a new top speed). A gear count below 1 is logged and set to 1, and the
// current gear is kept inside the gears that exist, so no array is ever read out of range.
void UpdateGearCurves(Gearbox& g);

// The top of the current gear's span (km/h), 0 before the spans exist.
float CurrentGearTopSpeed(const Gearbox& g);
// The speed (km/h) at which first gear's clutch is fully closed: first gear's up-shift speed,
// or with a single gear the speed that gear would shift at.
float LaunchSpeed(const Gearbox& g);
// The torque factor of the current gear at `speedKmh`; 0 before the curves exist.
float CurrentGearTorqueFactor(const Gearbox& g, float speedKmh);

// What the gearbox rules see this step.
struct GearboxInputs {
    float forwardSpeedMs = 0;  // velocity along the car's forward axis
    float speedKmh = 0;        // body speed
    float brakeInput = 0;      // raw pedal
    float effectiveBrake = 0;
    float frontLeftRpm = 0;
    bool automatic = true;  // the shared settings' automatic gearbox
};

// Reverse permission (before the gear rules).
void UpdateReversePermission(Gearbox& g, const GearboxInputs& in);
// The change the rules ask for this step (-1 = reverse), if any.
std::optional<int> ChooseGearChange(const Gearbox& g, const GearboxInputs& in);

// Starts the timed change to `gear` (-1 reverse; forward gears beyond the last are held at the
// last). The delay never runs backwards: a delay below zero, which strong transmission upgrades
// give, is a change that lands at the next step.
void BeginGearChange(Gearbox& g, int gear);
// Advances a change under way; true at the step it lands (gear and direction set, changingGear
// cleared).
bool AdvanceGearChange(Gearbox& g, float stepSeconds);

}  // namespace sl
