// The wheel's grip by ground material and the drift friction.
#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/ground_materials.h"
#include "vehicle/vehicle_wheel.h"

namespace sl {

namespace {
// lo wins over hi when they cross, as the drift tuning expects.
float ClampLoFirst(float x, float lo, float hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}
}  // namespace

void DriftFriction(LinkFrictionCurve& forward, LinkFrictionCurve& sideways, float x, bool rear,
                   const VehicleWheel& w) {
    const float q = std::isfinite(x) ? std::fmin(x * x / 100, 1e6f) : 0.0f;
    const float m = rear ? 0.75f : 0.1f;
    forward.extremumValue = ClampLoFirst(1 - q, m, w.maxForwardStiffness);
    forward.asymptoteValue = ClampLoFirst(0.75f - 0.5f * q, m, w.minForwardStiffness);
    const float n = rear ? 0.45f : 0.5f;
    sideways.extremumValue = ClampLoFirst(1 - q, n, w.maxSidewaysStiffness);
    sideways.asymptoteValue = ClampLoFirst(0.75f - 0.5f * q, n, w.minSidewaysStiffness);
    if (rear) sideways.stiffness *= 0.5f;
}

void VehicleWheel::WriteCurves(float forwardStiffness, float sidewaysStiffness, bool driftMode,
                               float sidewaysVelocityMs, bool rear) {
    forwardFrictionCurve.stiffness = forwardStiffness;
    sidewaysFrictionCurve.stiffness = sidewaysStiffness;
    if (driftMode)
        DriftFriction(forwardFrictionCurve, sidewaysFrictionCurve, sidewaysVelocityMs, rear, *this);
    link_->SetForwardFriction(forwardFrictionCurve);
    link_->SetSidewaysFriction(sidewaysFrictionCurve);
}

void VehicleWheel::ApplyGroundFriction(const GroundMaterials& g, bool driftMode,
                                       float sidewaysVelocityMs, bool rear, bool burnedTires) {
    if (!link_) return;
    const float helped = tractionHelpedSidewaysStiffness;
    auto apply = [&](const GroundMaterialFrictions& f) {
        WriteCurves(f.forwardStiffness, f.sidewaysStiffness * helped, driftMode, sidewaysVelocityMs,
                    rear);
        link_->SetWheelDampingRate(f.damp);
        groundParticles = f.groundParticles;
        // Burned tyres scrape on their rims: the ground's own sound gives way.
        groundSound = burnedTires ? std::string() : f.groundSound;
        groundSlip = f.slip;
    };
    const std::string material = groundMaterial();
    if (const GroundMaterialFrictions* f = g.Find(material)) {
        apply(*f);
        return;
    }
    bool applied = false;
    if (g.useTerrainSplatMapForGroundFrictions && !material.empty() &&
        material == g.terrainPhysicMaterial) {
        for (size_t k = 0; k < g.terrainSplatMapIndex.size(); ++k) {
            const int entry = g.terrainSplatMapIndex[k];
            if (entry < 0 || entry >= int(g.frictions.size())) continue;
            if (link_->terrainTextureWeight(int(k)) > 0.5f) {
                apply(g.frictions[size_t(entry)]);
                applied = true;
            }
        }
    }
    if (applied) return;
    WriteCurves(orgForwardStiffness, orgSidewaysStiffness * helped, driftMode, sidewaysVelocityMs,
                rear);
    groundParticles.clear();
    groundSound.clear();
    groundSlip = 0;
}

}  // namespace sl
