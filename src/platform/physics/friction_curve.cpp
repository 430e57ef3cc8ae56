#include "platform/physics/friction_curve.h"

#include <cmath>

namespace sl {

float WheelFrictionCurve::Evaluate(float slip) const {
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

}  // namespace sl
