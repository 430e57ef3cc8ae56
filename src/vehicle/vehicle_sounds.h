#pragma once
// The free-roam car's voice: the shared engine layers (wheels/engine_sound.h) plus wind, brake,
// reversing, nitrous and turbo.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "wheels/engine_sound.h"

namespace sl {

class AudioClip;
class AudioSource;
class GameObject;
class Resources;
struct VehicleSettings;

// Wind from the speed; brake from the front brakes and the front-left wheel's turning.
float WindVolume(float speedKmh, float maxWindSoundVolume);
float BrakeVolume(float frontLeftBrakeNm, float frontRightBrakeNm, float brakeTorqueNm,
                  float frontLeftRpm, int direction, float maxBrakeSoundVolume);

// The sources on the car, made when the car starts.
struct VehicleAudioSources {
    EngineSoundSources engine;
    Ref<AudioSource> reverse, wind, brake;
    Ref<AudioSource> nos, nosTwo, nosStart, nosBlow, turbo;
    std::vector<std::shared_ptr<AudioClip>> blowOffClips;
    int currentBlowOffClip = 0;
};

// Creates every looping source under `car` (named as the sound mixer expects), taking clips from
// the settings' paths through `resources` (a path that names nothing leaves that sound silent).
VehicleAudioSources CreateVehicleAudio(GameObject& car, const VehicleSettings& settings,
                                       Resources& resources, const EngineClips& clips);
// The turbo's whistle, made the first time the turbo is used: looping, high-passed, silent.
Ref<AudioSource> CreateTurboSound(GameObject& car, const VehicleSettings& settings,
                                  Resources& resources);

}  // namespace sl
