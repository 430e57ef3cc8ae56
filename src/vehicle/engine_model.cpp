// The engine's speed, idle, rev limiter and start.
#include <algorithm>
#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/engine_model.h"

namespace sl {

// Models the engine speed in two stages: a raw speed that moves towards a target by a limited
// amount per step, and a shown speed that is blended towards the raw one. The target comes from
// gas, idle throttle and wheel speed, while the idle throttle and the rev limiter are worked out
// from the shown speed. Starting and killing the engine switch the fuel, which multiplies the raw
// speed, so at zero fuel the raw speed is 0 at the next step and the shown speed follows
// gradually.
float DrivenWheelFactor(float meanWheelSpeedKmh, float clutchInput, int direction,
                        float gearTopSpeedKmh) {
    if (!(gearTopSpeedKmh > 0)) return 0;
    float w = (1 - clutchInput) * meanWheelSpeedKmh * float(direction) / gearTopSpeedKmh;
    return std::isfinite(w) ? Mathf::Clamp01(w) : 0.0f;
}

void StepEngineSpeed(EngineModel& e, const EngineSpeedInputs& in) {
    if (!(in.stepSeconds > 0)) return;
    const float redLine = std::max(e.maxEngineRPM, 0.0f);
    const float ceiling = redLine * 1.1f;
    const float target = ceiling * Mathf::Clamp01(in.effectiveGas * in.clutchInput + e.idleInput +
                                                  in.drivenWheelFactor);
    // With an inertia of 1 the raw speed moves 100 rpm a call, so going from 0 to the default
    // ceiling of 7700 takes 77 steps.
    const float r = Mathf::MoveTowards(e.rawEngineRPM, target, e.engineInertia * 100);
    e.rawEngineRPM = std::clamp(e.fuelInput * r, 0.0f, ceiling);
    const float ratio = redLine > 0 ? Mathf::Clamp01(e.rawEngineRPM / redLine) : 0.0f;
    // The blend grows with engine speed: a 0.02 s step closes a tenth of the gap at 0 rpm and all
    // of it from the red line up. The clamp keeps a long step from overshooting the raw speed.
    const float k = Mathf::Clamp01(Mathf::Lerp(in.stepSeconds * 5, in.stepSeconds * 50, ratio));
    e.engineRPM += (e.rawEngineRPM - e.engineRPM) * k;
}

void UpdateIdleInput(EngineModel& e) {
    if (!e.engineRunning) {
        e.idleInput = 0;
        return;
    }
    if (!(e.minEngineRPM > 0)) {
        e.idleInput = 0;  // no idle speed to hold
        return;
    }
    // At 750 rpm with an idle of 1000 this opens the throttle by 0.25.
    const float ratio = e.engineRPM / e.minEngineRPM;
    e.idleInput = ratio < 0 ? 1 : 1 - Mathf::Clamp01(ratio);
}

void StepRevLimiter(EngineModel& e) {
    if (e.useRevLimiter && e.engineRPM >= 1.05f * e.maxEngineRPM) e.cutGas = true;
    // The release does not look at useRevLimiter, so a cut in force still ends once the limiter is
    // switched off.
    if (e.engineRPM < e.maxEngineRPM) e.cutGas = false;
}

void BeginEngineStart(EngineModel& e) {
    e.engineRunning = false;
    e.startSecondsLeft = 1;
}

bool AdvanceEngineStart(EngineModel& e, float stepSeconds) {
    if (e.startSecondsLeft < 0) return false;
    if (stepSeconds > 0) e.startSecondsLeft -= stepSeconds;
    // Repeated subtraction can leave a tiny remainder, which must not cost another step.
    if (e.startSecondsLeft > 1e-6f) return false;
    e.startSecondsLeft = -1;
    e.engineRunning = true;
    e.fuelInput = 1;
    return true;
}

void KillEngine(EngineModel& e) {
    e.startSecondsLeft = -1;
    e.engineRunning = false;
    e.fuelInput = 0;
}

}  // namespace sl
