#pragma once
// The turbo's spool, which drives the turbo sound and the blow-off.
namespace sl {

struct TurboSystem {
    bool useTurbo = false;
    float turboLevelMultiplier = 0;  // turbo level / 14, handed over by the garage
    float turboBoost = 0;            // spool value, 0..kMaxTurboBoost
};

inline constexpr float kMaxTurboBoost = 30;

// The spool eases towards its target (near full throttle or near the red line) and is scaled by
// the turbo level. Strong turbo levels would otherwise grow the value every step without end, so
// it is held within 0..kMaxTurboBoost.
void StepTurboBoost(TurboSystem& t, float effectiveGas, float engineRPM, float maxEngineRPM,
                    float stepSeconds);

// The turbo sound's volume and pitch for this step, moving from the current ones.
struct TurboSound {
    float volume = 0;
    float pitch = 2;
};
TurboSound StepTurboSound(const TurboSystem& t, TurboSound current, float stepSeconds);

// Which blow-off clip to play now, or -1 for none. `clipCount` is the number of blow-off clips,
// `randomPick` a clip index drawn by the caller (used in the higher gears), `currentClip` the
// clip chosen last time (kept when the level's rule picks nothing new).
struct BlowOffInputs {
    float turboSoundVolume = 0;
    bool blowOffPlaying = false;
    float blowTime = 0;
    int turboLevel = 0;
    float engineRPM = 0;
    int currentGear = 0;
    int clipCount = 0;
    int randomPick = 0;
    int currentClip = 0;
};
int ChooseBlowOff(const TurboSystem& t, const BlowOffInputs& in);

}  // namespace sl
