// Effective pedals and input hygiene.
#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/driver_inputs.h"
#include "vehicle/engine_model.h"
#include "vehicle/gearbox.h"

namespace sl {

namespace {
constexpr float kMaxBoostInput = 10;

void Finite(float& v, float fallback) {
    if (!std::isfinite(v)) v = fallback;
}
}  // namespace

void SanitizeInputs(DriverInputs& in) {
    Finite(in.gasInput, 0);
    Finite(in.brakeInput, 0);
    Finite(in.steerInput, 0);
    Finite(in.handbrakeInput, 0);
    Finite(in.boostInput, 1);
    // Below 1 the boost would weaken or reverse the drive; far above any nitrous strength it
    // would hand the wheels torques no tyre model survives.
    in.boostInput = Mathf::Clamp(in.boostInput, 1.0f, kMaxBoostInput);
}

PedalState EffectivePedals(const DriverInputs& in, const EngineModel& e, const Gearbox& g,
                           bool automaticGear) {
    PedalState p;
    const bool swap = automaticGear && !g.semiAutomaticGear;
    const bool reversing = g.direction == -1;
    if (e.fuelInput > 0.25f && !g.changingGear && !e.cutGas)
        p.gas = Mathf::Clamp01(swap && reversing ? in.brakeInput : in.gasInput);
    if (swap)
        p.brake = e.cutGas ? 0.0f : Mathf::Clamp01(reversing ? in.gasInput : in.brakeInput);
    else
        p.brake = Mathf::Clamp01(in.brakeInput);
    return p;
}

float EffectiveBoost(const DriverInputs& in, bool useNOS, float NoS, float effectiveGas,
                     float minUnits) {
    if (useNOS && NoS > minUnits && effectiveGas >= 0.5f) return in.boostInput;
    return 1;
}

}  // namespace sl
