// The clutch's per-step opening.
#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/clutch.h"

namespace sl {

// Eases the opening towards a target picked by gear and launch state. The forced openings come
// last so that they take effect at once, without easing.
void StepClutch(Clutch& c, const ClutchInputs& in) {
    // A step of 0.02 s covers a tenth of the way to the target; 0.2 s or more reaches it.
    const float k = Mathf::Clamp01(in.stepSeconds * 5);
    if (in.currentGear != 0) {
        c.clutchInput = Mathf::Lerp(c.clutchInput, in.changingGear ? 1.0f : 0.0f, k);
    } else if (c.useClutchMarginAtFirstGear && c.launched < 0.25f) {
        c.clutchInput = Mathf::Lerp(c.clutchInput, 1.0f, k);
    } else {
        // With no launch speed (no top speed) the clutch counts as fully closed by speed.
        const float closed =
            in.launchSpeedKmh > 0 ? Mathf::Clamp01(in.rearWheelSpeedKmh / in.launchSpeedKmh) : 1.0f;
        float target = Mathf::Lerp(c.clutchInertia, 0.0f, closed);
        // With inertia 0.25 and a quarter of the launch speed, the target is 0.1875 at full gas
        // and rises to about 0.59 at half gas.
        target = Mathf::Lerp(1.0f, target, std::fmin(std::fabs(in.effectiveGas), 1.0f));
        c.clutchInput = Mathf::Lerp(c.clutchInput, target, k);
    }
    if (in.cutGas || in.handbrakeInput >= 0.1f || in.NGear) c.clutchInput = 1;
    c.clutchInput = Mathf::Clamp01(c.clutchInput);
}

// At full gas the 0.25 mark that StepClutch waits for takes a quarter of a second.
void StepLaunch(Clutch& c, float effectiveGas, float frameSeconds) {
    if (!(frameSeconds > 0)) return;
    if (effectiveGas >= 0.1f)
        c.launched = Mathf::Clamp01(c.launched + effectiveGas * frameSeconds);
    else
        c.launched = Mathf::Clamp01(c.launched - frameSeconds);
}

}  // namespace sl
