#pragma once
// The engine's voice, the same for every car: three looping layers (on load, off load, idle)
// whose pitch follows the engine speed and whose volumes follow the gas. The free-roam car and
// the race cars both step these layers from their own engine speed and throttle.
#include <memory>

#include "platform/core/object.h"

namespace sl {

class AudioClip;
class AudioSource;
class GameObject;
class Resources;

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

struct EngineClips {
    std::shared_ptr<AudioClip> on, off, idle;  // null: the synthesised engine
};

// How the engine is heard: positioned in the world and falling off with distance (every car
// the player does not drive), or the same everywhere (the player's own car in the race, whose
// camera may be far behind it).
struct EngineSoundPlacement {
    float spatialBlend = 1;
    float minDistance = 5, maxDistance = 50;  // world units
};

// The three looping sources, children of the car named "Engine Sound On/Off/Idle AudioSource".
struct EngineSoundSources {
    Ref<AudioSource> on, off, idle;
};

// Makes the sources, silent until the layers are applied. Without clips of its own the car
// takes the shared synthesised engine (registered under "Sounds/Engine...", or made here when
// the game did not register it).
EngineSoundSources CreateEngineSources(GameObject& car, Resources& resources,
                                       const EngineClips& clips,
                                       const EngineSoundPlacement& placement = {});

// Writes the layer state into the three sources (missing sources are skipped).
void ApplyEngineLayers(const EngineSoundSources& sources, const EngineLayers& layers);

}  // namespace sl
