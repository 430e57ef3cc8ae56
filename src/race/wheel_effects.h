#pragma once
// Skid effects of one race wheel: tyre smoke, the skid sound and the skid trail left on the road.
// The trail is kept as data (segments of contact points) so that it can be drawn and tested.
#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "race/car_engine_model.h"

namespace sl {

class AudioSource;
class ParticleSystem;

class WheelEffects : public Component {
public:
    static constexpr size_t kMaxTrailSegments = 64;   // oldest segments are dropped beyond
    static constexpr size_t kMaxTrailPoints = 512;    // a long slide starts a new segment

    Ref<ParticleSystem> skidParticles;
    Ref<AudioSource> skidSound;
    int smokePerEmit = 1;  // particles per skidding physics step

    void EmitTyreSmoke(const Vec3& contactPoint);
    void PlayAudio();
    void StopAudio();
    void EndSkidTrail();
    bool PlayingAudio() const;
    bool skidding() const { return skidding_; }
    const std::vector<std::vector<Vec3>>& skidTrails() const { return trails_; }

private:
    std::vector<std::vector<Vec3>> trails_;
    bool skidding_ = false;
    bool playing_ = false;  // our own note when there is no audio source
};

// Every step: a wheel slipping at least `slipfactor` either way smokes and, when no wheel's skid
// sound is playing yet, starts its own; a wheel that grips stops its sound and ends its trail.
// Missing effects (null entries) are skipped.
void ApplySkidEffects(const std::array<RaceWheelReading, 4>& wheels, float slipfactor,
                      const std::array<WheelEffects*, 4>& effects);

}  // namespace sl
