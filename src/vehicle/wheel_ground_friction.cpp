// The wheel's grip by ground material and the drift friction.
#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/ground_materials.h"
#include "vehicle/vehicle_wheel.h"

namespace sl {

namespace {
// lo wins over hi when they cross, as the drift tuning expects.
float ClampLoFirst(float x, float lo, float hi) {
    // The lower limit is tested first: with lo 0.75 and hi 0.5, an x of 0.6 gives 0.75.
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}
}  // namespace

void DriftFriction(WheelFrictionCurve& forward, WheelFrictionCurve& sideways, float x, bool rear,
                   const VehicleWheel& w) {
    // Grows with the square of the sideways speed, so the direction of the slide does not matter:
    // 5 m/s gives 0.25 and 10 m/s gives 1. fmin also turns a speed that is not a number into the
    // cap, which puts the curve values at their lower limits.
    const float q = std::fmin(x * x / 100, 1e6f);
    const float m = rear ? 0.75f : 0.1f;
    // At 5 m/s the peak is 1 - 0.25 = 0.75 and the tail 0.75 - 0.125 = 0.625. A front wheel keeps
    // both with the default limits; a rear wheel's tail is lifted to its floor of 0.75.
    forward.extremumValue = ClampLoFirst(1 - q, m, w.maxForwardStiffness);
    forward.asymptoteValue = ClampLoFirst(0.75f - 0.5f * q, m, w.minForwardStiffness);
    const float n = rear ? 0.45f : 0.5f;
    sideways.extremumValue = ClampLoFirst(1 - q, n, w.maxSidewaysStiffness);
    sideways.asymptoteValue = ClampLoFirst(0.75f - 0.5f * q, n, w.minSidewaysStiffness);
    // Halves what the caller put in, so the stiffness must be set anew before each call, as
    // WriteCurves does; otherwise it would shrink step by step.
    if (rear) sideways.stiffness *= 0.5f;
}

void VehicleWheel::WriteCurves(float forwardStiffness, float sidewaysStiffness, bool driftMode,
                               float sidewaysVelocityMs, bool rear) {
    forwardFrictionCurve.stiffness = forwardStiffness;
    sidewaysFrictionCurve.stiffness = sidewaysStiffness;
    if (driftMode)
        DriftFriction(forwardFrictionCurve, sidewaysFrictionCurve, sidewaysVelocityMs, rear, *this);
    // Copied last so that the command carries the drift changes too.
    command.forwardFriction = forwardFrictionCurve;
    command.sidewaysFriction = sidewaysFrictionCurve;
}

// Looks for grip in a fixed order: an entry for the material itself, then the terrain's dominant
// texture, then the wheel's own stiffnesses. Each route goes through WriteCurves, so drift
// friction applies on any ground.
void VehicleWheel::ApplyGroundFriction(const GroundMaterials& g, bool driftMode,
                                       float sidewaysVelocityMs, bool rear, bool burnedTires) {
    // Scales sideways grip only; forward stiffness is passed on unchanged.
    const float helped = tractionHelpedSidewaysStiffness;
    auto apply = [&](const GroundMaterialFrictions& f) {
        WriteCurves(f.forwardStiffness, f.sidewaysStiffness * helped, driftMode, sidewaysVelocityMs,
                    rear);
        command.dampingRate = f.damp;
        // Burned tyres scrape on their rims: the ground's own sound gives way. (Assigned field
        // by field: the held strings keep their storage from step to step.)
        skid.particles = f.groundParticles;
        if (burnedTires)
            skid.sound.clear();
        else
            skid.sound = f.groundSound;
        skid.slip = f.slip > 0 ? f.slip : kNoGroundSlip;
    };
    const std::string& material = reading.groundMaterial;
    if (const GroundMaterialFrictions* f = g.Find(material)) {
        apply(*f);
        return;
    }
    bool applied = false;
    if (g.useTerrainSplatMapForGroundFrictions && !material.empty() &&
        material == g.terrainPhysicMaterial) {
        for (size_t k = 0; k < g.terrainSplatMapIndex.size(); ++k) {
            const int entry = g.terrainSplatMapIndex[k];  // names an entry: checked on loading
            // The size check covers a reading with fewer weights than the map has textures. A
            // texture must cover more than half to count, so an even 0.5 and 0.5 blend falls
            // through to the wheel's own grip. Should several pass, the last one stands.
            if (k < reading.textureWeights.size() && reading.textureWeights[k] > 0.5f) {
                apply(g.frictions[size_t(entry)]);
                applied = true;
            }
        }
    }
    if (applied) return;
    // orgForwardStiffness may hold the value UpdateStiffnessWindow set for the car's speed, so
    // that window matters only on ground without an entry.
    WriteCurves(orgForwardStiffness, orgSidewaysStiffness * helped, driftMode, sidewaysVelocityMs,
                rear);
    skid.particles.clear();
    skid.sound.clear();
    skid.slip = kNoGroundSlip;
}

}  // namespace sl
