// Turbo spool, sound and blow-off.
#include "vehicle/turbo.h"

#include <cmath>

#include "platform/core/mathf.h"

namespace sl {

// StepTurboBoost advances the spool value that the other two functions read. StepTurboSound turns
// it into volume and pitch, and ChooseBlowOff compares it with the sound volume to spot a falling
// spool. Only the first writes to the TurboSystem; the others return their result to the caller.
void StepTurboBoost(TurboSystem& t, float effectiveGas, float engineRPM, float maxEngineRPM,
                    float stepSeconds) {
    const float g = Mathf::Clamp01(effectiveGas);
    const float r = maxEngineRPM > 0 ? Mathf::Clamp(engineRPM / maxEngineRPM, 0.0f, 1.5f) : 0.0f;
    // The tenth power keeps the target near zero until the pedal or the revs are almost at their
    // limit: 0.5 gives about 0.03 of 30, 0.9 about 10.5.
    const float target =
        std::fmin(kMaxTurboBoost * (std::pow(g, 10.0f) + std::pow(r, 10.0f)), kMaxTurboBoost);
    const float k = Mathf::Clamp01(stepSeconds * 10);
    float b = t.turboBoost;
    b += (target - b) * k;
    b *= t.turboLevelMultiplier;
    t.turboBoost = Mathf::Clamp(b, 0.0f, kMaxTurboBoost);
}

TurboSound StepTurboSound(const TurboSystem& t, TurboSound current, float stepSeconds) {
    const float k = Mathf::Clamp01(stepSeconds * 5);
    TurboSound s;
    s.volume = Mathf::Lerp(current.volume, t.turboBoost / kMaxTurboBoost, k);
    s.pitch =
        Mathf::Lerp(Mathf::Clamp(current.pitch, 2.0f, 3.0f), 2 * t.turboBoost / kMaxTurboBoost, k);
    return s;
}

int ChooseBlowOff(const TurboSystem& t, const BlowOffInputs& in) {
    // The volume trails the spool, so a volume of 0.95 (worth 28.5) against a spool of 26 means
    // the boost has just fallen.
    const bool dropped = t.turboBoost >= 25 && t.turboBoost < kMaxTurboBoost * in.turboSoundVolume;
    if (!dropped || in.blowOffPlaying || !(in.blowTime > 5) || in.clipCount <= 0) return -1;
    if (in.turboLevel <= 0) return Mathf::Clamp(in.currentClip, 0, in.clipCount - 1);
    if (in.turboLevel == 1) return 0;
    if (!(in.engineRPM > 4000)) return Mathf::Clamp(in.currentClip, 0, in.clipCount - 1);
    if (in.currentGear <= 1) return 0;
    return Mathf::Clamp(in.randomPick, 0, in.clipCount - 1);
}

}  // namespace sl
