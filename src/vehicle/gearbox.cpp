// The automatic gearbox's rules and the timed gear change.
#include <algorithm>
#include <cmath>

#include "vehicle/gearbox.h"

namespace sl {

// Decides when the gearbox changes gear and carries the change out over time. ChooseGearChange
// only picks a gear, using the permission that UpdateReversePermission keeps. BeginGearChange
// stores the pick as pending, and AdvanceGearChange counts the delay down and sets gear and
// direction when it lands. While a change is under way no other is chosen.
void UpdateReversePermission(Gearbox& g, const GearboxInputs& in) {
    if (g.autoReverse) {
        g.canGoReverseNow = true;
        return;
    }
    // When neither case holds, the last answer stands. Permission gained at rest with the brake
    // released therefore survives the press of the brake that asks for reverse.
    if (in.effectiveBrake < 0.1f && in.speedKmh < 5)
        g.canGoReverseNow = true;
    else if (in.effectiveBrake > 0 && in.forwardSpeedMs > 1)
        g.canGoReverseNow = false;
}

std::optional<int> ChooseGearChange(const Gearbox& g, const GearboxInputs& in) {
    const bool fullAuto = in.automatic && !g.semiAutomaticGear;
    const float v = in.forwardSpeedMs;
    if (!g.AIController) {
        if (in.brakeInput > 0.9f && v < 1 && g.canGoReverseNow && fullAuto && !g.changingGear &&
            g.direction != -1)
            return -1;
        if (in.brakeInput < 0.1f && v > -1 && g.direction == -1 && !g.changingGear && fullAuto)
            return 0;
    }
    if (!in.automatic || g.changingGear) return std::nullopt;
    const int n = g.totalGears;
    const int gear = g.currentGear;
    // The size test covers target speeds that have not been filled in yet.
    if (gear < n - 1 && gear < int(g.targetSpeedForGear.size()) &&
        in.speedKmh >= g.targetSpeedForGear[size_t(gear)] && in.frontLeftRpm > 0 &&
        !(g.semiAutomaticGear && g.direction == -1))
        return gear + 1;
    // The 0.8 leaves a gap between the two shifts so the gearbox does not hunt: with a target of
    // 31.2 km/h it shifts up there and comes back down only below about 24.9.
    if (gear >= 1 && gear - 1 < int(g.targetSpeedForGear.size()) &&
        in.speedKmh < 0.8f * g.targetSpeedForGear[size_t(gear - 1)] && g.direction != -1)
        return gear - 1;
    return std::nullopt;
}

void BeginGearChange(Gearbox& g, int gear) {
    g.changingGear = true;
    g.pendingGear = gear < 0 ? -1 : std::min(gear, std::max(g.totalGears - 1, 0));
    const float delay = g.gearShiftingDelay;
    g.shiftSecondsLeft = std::isfinite(delay) ? std::max(delay, 0.0f) : 0.0f;
}

bool AdvanceGearChange(Gearbox& g, float stepSeconds) {
    if (!g.changingGear) return false;
    if (stepSeconds > 0) g.shiftSecondsLeft -= stepSeconds;
    // A tiny tolerance so that a delay of 0.02 lands after one 0.02 s step, not two.
    if (g.shiftSecondsLeft > 1e-6f) return false;
    if (g.pendingGear < 0) {
        g.currentGear = 0;
        g.direction = -1;
    } else {
        g.currentGear = g.pendingGear;
        g.direction = 1;
    }
    g.changingGear = false;
    g.shiftSecondsLeft = 0;
    return true;
}

}  // namespace sl
