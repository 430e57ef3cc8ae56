// Off-road counting, drag and sound.
#include "vehicle/offroad.h"

#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/ground_materials.h"
#include "wheels/wheel_exchange.h"

namespace sl {

namespace {
// Keeps count of the wheels standing on sand and on terrain, and derives the extra drag and the
// sound volume from the totals. The flags of each wheel remember whether its quarter is already in
// a total, so staying on the same ground adds nothing twice and leaving it takes off exactly what
// was added. A wheel must therefore come with its own WheelGroundCount every step. Quarters are
// exact in binary, so the totals return to exactly 0, which IsOffroad relies on.
void CountOnSand(OffroadState& s, WheelGroundCount& w) {
    if (!w.sandSet) {
        s.sandValue += 0.25f;
        w.sandSet = true;
    }
    s.onSand = true;
}
void TakeOffSand(OffroadState& s, WheelGroundCount& w) {
    if (w.sandSet) {
        s.sandValue -= 0.25f;
        w.sandSet = false;
    }
}
}  // namespace

void CountWheelGround(OffroadState& s, WheelGroundCount& w, const WheelReading& wheel,
                      const GroundMaterials& g) {
    const std::string& groundMaterial = wheel.groundMaterial;
    if (!groundMaterial.empty() && groundMaterial == g.dirtRoadMaterial)
        CountOnSand(s, w);
    else
        TakeOffSand(s, w);

    if (!g.useTerrainSplatMapForGroundFrictions) return;
    const bool onTerrain = !groundMaterial.empty() && groundMaterial == g.terrainPhysicMaterial;
    if (!onTerrain) {
        if (w.offroadSet) {
            s.offroadValue -= 0.25f;
            w.offroadSet = false;
        }
        return;
    }
    for (size_t k = 0; k < g.terrainSplatMapIndex.size(); ++k) {
        if (!w.offroadSet) {
            s.offroadValue += 0.25f;
            w.offroadSet = true;
        }
        s.onOffroad = true;
        // If several textures weigh more than half, the last one decides; if none does, the sand
        // state from the material check above stands.
        if (k < wheel.textureWeights.size() && wheel.textureWeights[k] > 0.5f) {
            if (k == 0 || k == 3)
                CountOnSand(s, w);
            else
                TakeOffSand(s, w);
        }
    }
}

float OffroadDrag(float defaultDrag, const OffroadState& s, float offroadAbility) {
    if (!IsOffroad(s)) return defaultDrag;
    const float ability =
        std::isfinite(offroadAbility) ? std::fmax(offroadAbility, kMinOffroadAbility) : 1.0f;
    // With all four wheels on terrain and an ability of 0.5, this adds 0.4 to the drag.
    return defaultDrag + (s.offroadValue / 5) / ability;
}

float OffroadSoundVolume(float speedKmh, const OffroadState& s) {
    if (!IsOffroad(s) || !(speedKmh > 0)) return 0;
    // Two wheels on terrain at 25 km/h give 0.5 × 0.5 = 0.25; speed adds nothing more beyond 50
    // km/h.
    return std::fmin(speedKmh / 50, 1.0f) * s.offroadValue;
}

}  // namespace sl
