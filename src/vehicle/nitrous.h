#pragma once
// Nitrous: the tank, its use while boosting and its slow refill, and the moments the sounds, the
// camera and the lights change.
namespace sl {

struct NitrousSystem {
    bool useNOS = false;
    float NoS = 100;            // nitrous units
    float NoSConsumption = 25;  // units per second of boost
    bool nosSet = true;         // no boost is running: the next boost is a boost start
    float blowTime = 10;        // seconds since the last blow-off sound
};

// A boost starts only with more than this in the tank, and once running it goes on while more
// than kNosRunUnits are left. Between the two a held boost neither starts nor stops every step.
inline constexpr float kNosStartUnits = 5;
inline constexpr float kNosRunUnits = 3;

// What changed this step, for the sounds, the chase camera and the lights.
struct NitrousEvents {
    bool boosting = false;      // the tank is being used: both nitrous sounds play
    bool boostStarted = false;  // play the start sound, widen the camera
    bool boostEnded = false;    // hide the lights, stop the second sound, camera back
    bool stopFirstSound = false;
    bool blowOff = false;  // play a blow-off clip (blowTime was reset)
};

// One physics step. `firstSoundPlaying` is whether the first nitrous sound plays now.
NitrousEvents StepNitrous(NitrousSystem& n, float boostInput, float gasInput, float maxNosTank,
                          float stepSeconds, bool firstSoundPlaying);

}  // namespace sl
