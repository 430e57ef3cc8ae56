#pragma once
// What a free-roam car's wheel shows and sounds while it slides: the ground's own particles
// (smoke on asphalt, dust on dirt, ...), the ground's skid sound growing with the slide, and a
// skid mark laid on the road. The wheel's ground entry says which particles and sound belong to
// the ground under it and from what slip the wheel counts as sliding there.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "race/skid_trail.h"

namespace sl {

class AudioClip;
class AudioSource;
class Engine;
class Material;
class MeshFilter;
class MeshRenderer;
class ParticleSystem;
class VehicleWheel;

class VehicleWheelEffects : public Component {
  public:
    // A ground without an entry has no slip of its own; this one stands in for laying marks.
    static constexpr float kFallbackSlip = 0.25f;

    Ref<VehicleWheel> wheel;
    Ref<AudioSource> skidSound;
    Ref<MeshFilter> skidMarks;  // world-space mesh drawn from `trail()`
    Ref<MeshRenderer> skidMarksRenderer;
    std::shared_ptr<Material> particleMaterial;  // shared by every ground's emitter
    float maxVolume = 1;
    float maxParticleRate = 40;  // particles per second at a full slide

    // One physics step: reads the wheel's slip and ground and drives particles, sound and trail.
    void Step();
    // Writes the trail into the skid-mark mesh when it changed.
    void RefreshTrailMesh();

    bool slipping() const { return slipping_; }
    // 0..1: half at the ground's slip, full from twice that; the sound's volume and the
    // particles' rate follow it.
    float intensity() const { return intensity_; }
    // The emitter of a ground's particle preset, null until the wheel first slid on it.
    ParticleSystem* Emitter(const std::string& preset) const;
    SkidTrail& trail() { return trail_; }
    const SkidTrail& trail() const { return trail_; }

    void FixedUpdate() override { Step(); }
    void LateUpdate() override { RefreshTrailMesh(); }
    void VisitFields(FieldVisitor& v) const override;

  private:
    struct GroundEmitter {
        std::string preset;
        Ref<ParticleSystem> system;
    };
    ParticleSystem& EmitterFor(const std::string& preset);
    void StopEmittersExcept(const std::string& preset);
    void UpdateSound(const std::string& clipName);

    std::vector<GroundEmitter> emitters_;
    std::string clipName_;  // the ground sound `skidSound` holds
    SkidTrail trail_{256, 0.26f};
    uint64_t drawnVersion_ = 0;
    float intensity_ = 0;
    bool slipping_ = false;
};

// Gives `wheel` its effects: a looping skid sound on the wheel, and at the scene's root the
// skid-mark mesh (the marks stay where they were laid when the car drives on). Emitters for the
// grounds are made the first time the wheel slides on each.
VehicleWheelEffects& AttachWheelEffects(Engine& engine, VehicleWheel& wheel);

}  // namespace sl
