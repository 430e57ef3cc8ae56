#pragma once
// The car's voice: three looping engine layers (on load, off load, idle) whose pitch follows the
// engine speed and whose volumes follow the gas, plus wind, brake, reversing, nitrous and turbo.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace sl {

class AudioClip;
class AudioSource;
class GameObject;
class Resources;
struct VehicleSettings;

struct EngineSoundTuning {
    float minEngineSoundPitch = 0.75f, maxEngineSoundPitch = 1.75f;
    float minEngineSoundVolume = 0.05f, maxEngineSoundVolume = 0.85f;
};

// Where the layers head for at this engine speed. The pitch follows 0..7000 rpm whatever the
// car's own red line, so every car sounds alike at the same engine speed.
float EngineSoundPitchTarget(const EngineSoundTuning& t, float engineRPM);

// One layer's volume and pitch, and whether it plays.
struct SoundLayer {
    float volume = 0, pitch = 0;
    bool playing = false;
};
struct EngineLayers {
    SoundLayer on, off, idle;
};

// One update of the three layers. A stopped engine lets the pitches fall towards 0 and stops the
// layers once all three are at 0.1 or below; it never pulls them back up towards the idle pitch
// on the way, so the engine falls silent at any physics step.
void StepEngineLayers(EngineLayers& l, const EngineSoundTuning& t, bool engineRunning,
                      float effectiveGas, float engineRPM, float maxEngineRPM, float stepSeconds);

// Wind from the speed; brake from the front brakes and the front-left wheel's turning.
float WindVolume(float speedKmh, float maxWindSoundVolume);
float BrakeVolume(float frontLeftBrakeNm, float frontRightBrakeNm, float brakeTorqueNm,
                  float frontLeftRpm, int direction, float maxBrakeSoundVolume);

// The sources on the car, made when the car starts.
struct VehicleAudioSources {
    Ref<AudioSource> engineOn, engineOff, engineIdle, reverse, wind, brake;
    Ref<AudioSource> nos, nosTwo, nosStart, nosBlow, turbo;
    std::vector<std::shared_ptr<AudioClip>> blowOffClips;
    int currentBlowOffClip = 0;
};

struct EngineClips {
    std::shared_ptr<AudioClip> on, off, idle;  // null: the synthesised engine
};

// Creates every looping source under `car` (named as the sound mixer expects), taking clips from
// the settings' paths through `resources` (a path that names nothing leaves that sound silent).
VehicleAudioSources CreateVehicleAudio(GameObject& car, const VehicleSettings& settings,
                                       Resources& resources, const EngineClips& clips);
// The turbo's whistle, made the first time the turbo is used: looping, high-passed, silent.
Ref<AudioSource> CreateTurboSound(GameObject& car, const VehicleSettings& settings,
                                  Resources& resources);
// Writes the layer state into the three engine sources.
void ApplyEngineLayers(VehicleAudioSources& a, const EngineLayers& l);

}  // namespace sl
