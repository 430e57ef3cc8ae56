/*
 * Plays a one-off collision sound on a temporary child of the car and works out how loud an impact
 * should be.
 */
#include "wheels/hit_sound.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/mathf.h"

namespace sl {

void PlayHitSound(GameObject& car, const std::shared_ptr<AudioClip>& clip,
                  const HitSoundShape& shape) {
    // The negated comparison turns away a NaN volume too.
    if (!clip || !(shape.volume > 0)) return;
    GameObject& o = car.engine().CreateObject("Crash Sound AudioSource", &car);
    AudioSource& s = o.AddComponent<AudioSource>();
    s.spatialBlend = 1;
    s.minDistance = shape.minDistance;
    s.maxDistance = shape.maxDistance;
    s.volume = Mathf::Clamp01(shape.volume);
    // The floor also bounds the child's lifetime below, which divides by the pitch: a 2 s clip
    // lasts at most 20 s.
    s.pitch = std::max(0.1f, shape.pitch);
    s.PlayOneShot(clip);
    // A one-shot advances by pitch: a lower pitch sounds for longer.
    car.engine().Destroy(o, clip->length() / s.pitch);
}

float ImpactVolume(float impactSpeed, float quietSpeed, float fullSpeed, float maxVolume) {
    if (!(impactSpeed > quietSpeed)) return 0;
    // Without a span between the two speeds the division below would fail, so anything above quiet
    // is at full volume.
    if (!(fullSpeed > quietSpeed)) return maxVolume;
    // With quiet 2, full 10 and maximum 0.8, a speed of 6 gives 0.4.
    return maxVolume * Mathf::Clamp01((impactSpeed - quietSpeed) / (fullSpeed - quietSpeed));
}

}  // namespace sl
