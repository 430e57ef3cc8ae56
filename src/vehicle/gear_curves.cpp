// Gear spans and the per-gear torque curves, generated from the top speed.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "vehicle/gearbox.h"

namespace sl {

namespace {

// Turns the top speed into the span, up-shift speed and torque curve of each gear, and answers
// lookups for the current gear. UpdateGearCurves refreshes the spans on every call, then has
// GenerateCurves rebuild the curves when they are out of date. GenerateCurves stores the top speed
// and threshold it worked from, and the next update compares against them. The lookups clamp the
// gear index and have an answer for empty arrays, so they can run before the first update.
AnimationCurve SmoothCurve(std::initializer_list<std::pair<float, float>> keys) {
    AnimationCurve c;
    for (auto [t, v] : keys) c.AddKey(t, v);
    for (int i = 0; i < c.length(); ++i) c.SmoothTangents(i, 0);
    return c;
}

// Needs maxSpeedForGear already sized and filled, since first gear's curve ends at its span. A
// rebuild also puts the gearbox back in first gear, even while driving.
void GenerateCurves(Gearbox& g) {
    const int n = g.totalGears;
    const float nf = float(n);
    const float top = g.maxspeed;
    g.engineTorqueCurve.assign(size_t(n), AnimationCurve());
    g.currentGear = 0;
    for (int i = 0; i < n; ++i) {
        const float fi = float(i);
        if (i == 0) {
            const float span = g.maxSpeedForGear[0];
            // At 220 km/h and six gears the span is 40.3 km/h: the factor starts at 2, reaches 2.5
            // at about 8 km/h and is 0 at the top of the span.
            g.engineTorqueCurve[0] = SmoothCurve({{0, 2}, {span / 5, 2.5f}, {span, 0}});
        } else {
            // Second of six gears at 220 km/h: 0.68 at rest, 0.92 at 27.5 km/h, 0.05 at 91.7 and
            // -3 at 146.7, so holding a gear far too long gives a negative factor.
            g.engineTorqueCurve[size_t(i)] = SmoothCurve({
                {0, 1 - 0.95f * (fi + 1) / nf},
                {top * 0.75f * fi / nf, 1 - 0.5f * fi / nf},
                {top * 1.25f * (fi + 1) / nf, 0.05f},
                {2 * top * (fi + 1) / nf, -3},
            });
        }
    }
    g.orgMaxSpeed = g.maxspeed;
    g.orgGearShiftingThreshold = g.gearShiftingThreshold;
}

}  // namespace

void UpdateGearCurves(Gearbox& g) {
    if (g.totalGears < 1) {
        Log::Error(
            "You are trying to set your vehicle gear to 0 or below! Why you trying to do this???");
        g.totalGears = 1;
    }
    // A top speed that is not a number would poison every span and curve; hold it at 0.
    if (!std::isfinite(g.maxspeed)) g.maxspeed = 0;
    const int n = g.totalGears;
    const float nf = float(n);
    if (int(g.maxSpeedForGear.size()) != n) g.maxSpeedForGear.resize(size_t(n));
    // The last gear has nothing to shift up to, so a single gear leaves this array empty;
    // LaunchSpeed handles that case.
    if (int(g.targetSpeedForGear.size()) != n - 1) g.targetSpeedForGear.resize(size_t(n - 1));

    // The extra tenth puts the last gear's span above the top speed: 242 km/h for a top speed of
    // 220.
    for (int i = 0; i < n; ++i)
        g.maxSpeedForGear[size_t(i)] = g.maxspeed * 1.1f * float(i + 1) / nf;
    if (g.autoGenerateTargetSpeedsForChangingGear) {
        const float threshold = Mathf::Clamp01(g.gearShiftingThreshold);
        for (int i = 0; i < n - 1; ++i)
            g.targetSpeedForGear[size_t(i)] = g.maxspeed * threshold * float(i + 1) / nf;
    }
    const bool changed =
        g.orgMaxSpeed != g.maxspeed || g.orgGearShiftingThreshold != g.gearShiftingThreshold;
    if ((g.autoGenerateGearCurves && changed) || int(g.engineTorqueCurve.size()) != n) {
        // Curves are also rebuilt when their count no longer matches the gears, so a gear count
        // changed at run time never reads a curve that is not there.
        GenerateCurves(g);
    }
    // A gear count lowered without a rebuild in between could leave the current gear past the end.
    g.currentGear = std::clamp(g.currentGear, 0, n - 1);
}

float CurrentGearTopSpeed(const Gearbox& g) {
    if (g.maxSpeedForGear.empty()) return 0;
    int i = std::clamp(g.currentGear, 0, int(g.maxSpeedForGear.size()) - 1);
    return g.maxSpeedForGear[size_t(i)];
}

float LaunchSpeed(const Gearbox& g) {
    if (!g.targetSpeedForGear.empty()) return g.targetSpeedForGear[0];
    return g.maxspeed * Mathf::Clamp01(g.gearShiftingThreshold);
}

float CurrentGearTorqueFactor(const Gearbox& g, float speedKmh) {
    if (g.engineTorqueCurve.empty()) return 0;
    int i = std::clamp(g.currentGear, 0, int(g.engineTorqueCurve.size()) - 1);
    return g.engineTorqueCurve[size_t(i)].Evaluate(speedKmh);
}

}  // namespace sl
