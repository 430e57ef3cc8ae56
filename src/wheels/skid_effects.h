#pragma once
// What a sliding tyre shows and sounds, on any car: the ground's particles (smoke on asphalt,
// dust on dirt, ...) rising where the tyre touches, the ground's skid sound growing with the
// slide, and a skid mark laid on the road (SkidTrail, drawn by a world-space mesh of its own).
// The car steps it once per physics step with the wheel's reading and the preset of the ground
// under the wheel.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "wheels/skid_trail.h"
#include "wheels/wheel_exchange.h"

namespace sl {

class AudioSource;
class Engine;
class GameObject;
class Material;
class MeshFilter;
class MeshRenderer;
class ParticleSystem;

// What a ground throws up when a tyre slides on it, and from what slip the tyre slides there.
struct SkidPreset {
    std::string particles;  // particle preset ("Smoke", "Dust", "GrassDust", "SandDust"); "": none
    std::string sound;   // clip path ("Sounds/Skid" is synthesised when not registered); "": none
    float slip = 0.25f;  // the larger slip from which the tyre slides; 0 or less: every slip
};

class SkidEffects : public Component {
  public:
    Ref<AudioSource> skidSound;
    Ref<MeshFilter> skidMarks;  // world-space mesh drawn from `trail()`
    Ref<MeshRenderer> skidMarksRenderer;
    std::shared_ptr<Material> particleMaterial;  // shared by every ground's emitter
    float maxVolume = 1;
    float maxParticleRate = 40;  // particles per second at a full slide
    int burstPerStep = 0;        // particles thrown at once each sliding step, on top of the rate

    // One physics step. A sliding wheel starts its sound only when `mayStartSound` (a car may
    // keep to one skid sound at a time); a sound already playing follows the slide.
    void Step(const WheelReading& wheel, const SkidPreset& ground, bool mayStartSound = true);
    // Writes the trail into the skid-mark mesh when it changed (LateUpdate does it each frame).
    void RefreshTrailMesh();

    bool slipping() const { return slipping_; }
    // 0..1: half at the preset's slip, full from twice that; the sound's volume and the
    // particles' rate follow it.
    float intensity() const { return intensity_; }
    bool soundPlaying() const;
    // The emitter of a particle preset, null until the wheel first slid on it.
    ParticleSystem* Emitter(const std::string& preset) const;
    SkidTrail& trail() { return trail_; }
    const SkidTrail& trail() const { return trail_; }

    void LateUpdate() override { RefreshTrailMesh(); }
    void VisitFields(FieldVisitor& v) const override;

  private:
    struct GroundEmitter {
        std::string preset;
        Ref<ParticleSystem> system;
    };
    ParticleSystem& EmitterFor(const std::string& preset);
    void StopEmittersExcept(const std::string& preset);
    void UpdateSound(const std::string& clipName, bool mayStart);
    void StopSound();

    std::vector<GroundEmitter> emitters_;
    std::string clipName_;  // the clip `skidSound` holds
    SkidTrail trail_;
    uint64_t drawnVersion_ = 0;
    float intensity_ = 0;
    bool slipping_ = false;
    bool playing_ = false;  // our own note when there is no audio source
};

// What every wheel of a car shares: the particles' and the marks' materials and the mark's width.
struct SkidLook {
    std::shared_ptr<Material> particles;
    std::shared_ptr<Material> skidMark;
    float tyreWidth = 0.26f;  // m
};
SkidLook DefaultSkidLook();

// Gives `wheel` its effects: a looping skid sound on the wheel and, at the scene's root, the
// skid-mark mesh (the marks stay where they were laid when the car drives on or is gone).
// Emitters and clips are made the first time the wheel slides on each ground.
SkidEffects& AttachSkidEffects(Engine& engine, GameObject& wheel, const SkidLook& look);

}  // namespace sl
