#pragma once
// The sound of a car hitting something: one shot at the car, on a short-lived child source that
// goes when the sound has ended. Shared by every car; what sets the loudness is the car's own
// rule (the free-roam car plays its crash at one volume, the race cars by the impact).
#include <memory>

namespace sl {

class AudioClip;
class GameObject;

struct HitSoundShape {
    float volume = 1;  // 0..1
    float pitch = 1;
    float minDistance = 5, maxDistance = 20;  // world units
};

// Plays `clip` once at `car` (null clip: nothing happens).
void PlayHitSound(GameObject& car, const std::shared_ptr<AudioClip>& clip,
                  const HitSoundShape& shape);

// The loudness of an impact by the speed the two sides met at (m/s): silent below
// `quietSpeed`, rising linearly to `maxVolume` at `fullSpeed` and held there.
float ImpactVolume(float impactSpeed, float quietSpeed, float fullSpeed, float maxVolume);

}  // namespace sl
