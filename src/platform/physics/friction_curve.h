#pragma once
// A tyre friction curve: grip (as a multiple of the load) against slip.
#include <cmath>

namespace sl {

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    // The curve at |slip|, without the stiffness: a smooth rise from (0, 0) to the extremum
    // (flat there), a smooth change to the asymptote (flat at both ends), constant beyond.
    // Inline: every wheel evaluates it about ten times a step.
    float Evaluate(float slip) const {
        float s = std::fabs(slip);
        if (!std::isfinite(s)) return asymptoteValue;
        if (s < extremumSlip) {
            float t = s / extremumSlip;
            return extremumValue * (1.5f * t - 0.5f * t * t * t);
        }
        if (s < asymptoteSlip) {
            float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
            return extremumValue + (asymptoteValue - extremumValue) * u * u * (3 - 2 * u);
        }
        // An asymptote at or before the extremum means the curve steps straight to it.
        return s > extremumSlip || extremumSlip <= 0 ? asymptoteValue : extremumValue;
    }

    friend bool operator==(const WheelFrictionCurve&, const WheelFrictionCurve&) = default;
};

// Defaults of a new wheel: forward slip is a ratio, sideways slip an angle in radians.
inline WheelFrictionCurve DefaultForwardFriction() {
    return {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
}
inline WheelFrictionCurve DefaultSidewaysFriction() {
    return {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
}

}  // namespace sl
