// Effective pedals.
#include "vehicle/driver_inputs.h"
#include "platform/core/mathf.h"
#include "vehicle/engine_model.h"
#include "vehicle/gearbox.h"

namespace sl {

PedalState EffectivePedals(const DriverInputs& in, const EngineModel& e, const Gearbox& g,
                           bool automaticGear) {
    PedalState p;
    // A semi-automatic gearbox keeps the pedals as they are, even in reverse.
    const bool swap = automaticGear && !g.semiAutomaticGear;
    const bool reversing = g.direction == -1;
    // Otherwise the gas stays at its default of 0. In swapped reverse a brake pedal at 0.8 becomes
    // 0.8 gas.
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
    // Expects the effective gas, so in swapped reverse the brake pedal counts. A tank at exactly
    // `minUnits` gives no boost, while gas at exactly 0.5 does.
    if (useNOS && NoS > minUnits && effectiveGas >= 0.5f) return in.boostInput;
    return 1;
}

}  // namespace sl
