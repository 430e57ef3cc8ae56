#pragma once
// Skid effects of one race wheel: tyre smoke, the skid sound and the skid trail left on the road.
// The trail is kept as data (segments of contact points) so that it can be tested, and drawn as
// a strip of dark quads on the road (SkidTrail) by a mesh of its own in world space.
#include <array>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "race/car_engine_model.h"
#include "race/skid_trail.h"

namespace sl {

class AudioClip;
class AudioSource;
class Engine;
class GameObject;
class Material;
class MeshFilter;
class MeshRenderer;
class ParticleSystem;

class WheelEffects : public Component {
  public:
    static constexpr size_t kMaxTrailSegments = 64;  // oldest segments are dropped beyond
    static constexpr size_t kMaxTrailPoints = 512;   // a long slide starts a new segment

    Ref<ParticleSystem> skidParticles;
    Ref<AudioSource> skidSound;
    Ref<MeshFilter> skidMarks;  // world-space strip drawn from `trail`
    Ref<MeshRenderer> skidMarksRenderer;
    int smokePerEmit = 1;  // particles per skidding physics step, on top of the rate below
    // How hard the slide is, from the slip against the car's threshold: at the threshold half,
    // from twice the threshold full. Scales the sound's volume and the smoke's rate.
    float maxVolume = 1;
    float maxSmokeRate = 40;  // particles per second at full intensity

    void EmitTyreSmoke(const Vec3& contactPoint);
    void PlayAudio();
    void StopAudio();
    void EndSkidTrail();
    bool PlayingAudio() const;
    bool skidding() const { return skidding_; }
    const std::vector<std::vector<Vec3>>& skidTrails() const { return trails_; }

    // `slipRatio`: the larger of |forward slip| and |sideways slip| over the skid threshold.
    void SetSlip(float slipRatio);
    float intensity() const { return intensity_; }

    SkidTrail& trail() { return trail_; }
    const SkidTrail& trail() const { return trail_; }
    // Writes the trail into the skid-mark mesh when it changed (LateUpdate does it each frame).
    void RefreshTrailMesh();

    void LateUpdate() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    std::vector<std::vector<Vec3>> trails_;
    SkidTrail trail_;
    uint64_t drawnVersion_ = 0;
    float intensity_ = 0;
    bool skidding_ = false;
    bool playing_ = false;  // our own note when there is no audio source
};

// What every wheel of a car shares: the smoke and skid-mark materials and the skid sound.
struct WheelEffectsLook {
    std::shared_ptr<Material> smoke;
    std::shared_ptr<Material> skidMark;
    std::shared_ptr<AudioClip> skidClip;
    float tyreWidth = 0.26f;  // m, the width of the mark
};

// The look of the race cars' effects: light grey smoke, dark semi-transparent marks and the
// game's synthesised skid sound ("Sounds/Skid", made here when the game did not register it).
WheelEffectsLook DefaultWheelEffectsLook(Engine& engine);

// Gives `wheel` its effects: a smoke emitter (a child that follows the contact point), a looping
// skid sound on the wheel and, at the scene's root, the skid-mark mesh (marks stay on the road
// where they were laid even when the car is gone).
WheelEffects& AddWheelEffects(Engine& engine, GameObject& wheel, const WheelEffectsLook& look);

// Every step: a wheel slipping at least `slipfactor` either way smokes and, when no wheel's skid
// sound is playing yet, starts its own; a wheel that grips stops its sound and ends its trail.
// Missing effects (null entries) are skipped.
void ApplySkidEffects(const std::array<RaceWheelReading, 4>& wheels, float slipfactor,
                      const std::array<WheelEffects*, 4>& effects);

}  // namespace sl
