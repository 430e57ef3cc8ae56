// The nitrous tank and its effects.
#include "vehicle/nitrous.h"

#include <cmath>

namespace sl {

// Runs the tank for one step and reports the changes that sounds, camera and lights react to.
// nosSet carries the state between steps: it is true at rest and false during a boost, so the
// start and the end are each reported once per boost. blowTime is only tested and reset here, so
// the caller has to advance it.
NitrousEvents StepNitrous(NitrousSystem& n, float boostInput, float gasInput, float maxNosTank,
                          float stepSeconds, bool firstSoundPlaying) {
    NitrousEvents e;
    const bool wanted = boostInput > 1.5f && gasInput >= 0.8f;
    const float needed = n.nosSet ? kNosStartUnits : kNosRunUnits;
    if (wanted && n.NoS > needed) {
        n.NoS -= n.NoSConsumption * stepSeconds;
        e.boosting = true;
        if (n.nosSet) {
            e.boostStarted = true;
            n.nosSet = false;
        }
    } else {
        // Refilling runs at a fiftieth of the consumption, 0.5 units a second by default.
        if (n.NoS < maxNosTank && boostInput < 1.1f)
            n.NoS = std::fmin(n.NoS + n.NoSConsumption / 50 * stepSeconds, maxNosTank);
        if (firstSoundPlaying) {
            e.stopFirstSound = true;
            if (n.blowTime > 5) {
                e.blowOff = true;
                n.blowTime = 0;
            }
        }
        if (!n.nosSet) {
            e.boostEnded = true;
            n.nosSet = true;
        }
    }
    return e;
}

}  // namespace sl
