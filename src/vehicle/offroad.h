#pragma once
// Dirt roads, terrain and sand: how many of the wheels stand off the road, and the drag and the
// off-road sound that follow from it.
#include <string>
#include <vector>

namespace sl {

struct GroundMaterials;
struct WheelReading;

struct OffroadState {
    float sandValue = 0;     // 0..1, a quarter for every wheel counted on sand (or a dirt road)
    float offroadValue = 0;  // 0..1, a quarter for every wheel counted on the terrain
    bool onSand = false;     // set when a wheel first counts as on sand; never cleared here
    bool onOffroad = false;  // likewise for the terrain
};

// Whether one wheel is counted in the totals.
struct WheelGroundCount {
    bool sandSet = false;
    bool offroadSet = false;
};

// Counts one wheel for this step from the ground under it (its material is empty in the air;
// its texture weights count only on the terrain).
void CountWheelGround(OffroadState& s, WheelGroundCount& w, const WheelReading& wheel,
                      const GroundMaterials& g);

// The body's drag off the road. The off-road ability divides the extra drag, and a car with no
// ability at all (0, or not yet handed over) is treated as the least able car there is rather
// than given an infinite drag.
inline constexpr float kMinOffroadAbility = 0.1f;
float OffroadDrag(float defaultDrag, const OffroadState& s, float offroadAbility);
// The off-road sound's volume: louder with speed, silent backwards.
float OffroadSoundVolume(float speedKmh, const OffroadState& s);
inline bool IsOffroad(const OffroadState& s) {
    return s.offroadValue > 0 || s.sandValue > 0;
}

}  // namespace sl
