/*
 * Shows and sounds one wheel's skidding. Step compares the wheel's slip with the ground's
 * threshold and from that drives three outputs: a particle emitter per ground preset, a trail of
 * points and a looping sound. The resulting intensity scales both the particle rate and the
 * volume. Turning the trail into a mesh is a separate call, RefreshTrailMesh, which does work only
 * when the trail has changed. AttachSkidEffects builds the component with its sound source and
 * marks object.
 */
#include "wheels/skid_effects.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "wheels/tyre_smoke.h"

namespace sl {
namespace {

constexpr const char* kSkidClip = "Sounds/Skid";

// The colour a preset throws up: tyre smoke is pale grey, the loose grounds their dust.
Color PresetColor(const std::string& preset) {
    if (preset == "GrassDust") return Color(0.45f, 0.5f, 0.3f, 0.45f);
    if (preset == "Dust") return Color(0.55f, 0.45f, 0.33f, 0.5f);
    if (preset == "SandDust") return Color(0.85f, 0.76f, 0.55f, 0.5f);
    return Color(1, 1, 1, 0.35f);
}

}  // namespace

void SkidEffects::Step(const WheelReading& w, const SkidPreset& ground, bool mayStartSound) {
    const float slip = std::max(std::fabs(w.forwardSlip), std::fabs(w.sidewaysSlip));
    // A ground without a positive threshold gets 2, so a grounded wheel there counts as slipping
    // at full intensity whatever its slip.
    const float ratio = ground.slip > 0 ? slip / ground.slip : 2.0f;
    slipping_ = w.grounded && ratio >= 1;
    // Intensity starts at 0.5 on the threshold and is full at twice it: threshold 0.4 and slip 0.6
    // give a ratio of 1.5 and an intensity of 0.75.
    intensity_ = slipping_ ? std::clamp(ratio * 0.5f, 0.0f, 1.0f) : 0.0f;
    if (!slipping_) {
        StopEmittersExcept(std::string());
        trail_.Break();
        StopSound();
        return;
    }
    if (!ground.particles.empty()) {
        ParticleSystem& p = EmitterFor(ground.particles);
        // Where the tyre touches, blowing upwards whatever the car's attitude.
        p.transform().SetPosition(w.contactPoint);
        p.transform().SetRotation(LookRotation(kVecUp, kVecForward));
        p.rateOverTime = maxParticleRate * intensity_;
        if (!p.isEmitting()) p.Play();
        // Counted per step on top of the rate, so the amount it adds over time depends on the step
        // length.
        if (burstPerStep > 0) p.Emit(burstPerStep);
    }
    // When the wheel crosses to another ground in mid-skid, this ends the flow of the emitter it
    // has left.
    StopEmittersExcept(ground.particles);
    trail_.AddPoint(w.contactPoint);
    UpdateSound(ground.sound, mayStartSound);
}

// Emitters are made on first use and kept for the next skid on the same ground. One that has been
// destroyed is passed over and a new one made.
ParticleSystem& SkidEffects::EmitterFor(const std::string& preset) {
    for (const GroundEmitter& e : emitters_)
        if (ParticleSystem* p = e.system.get(); p && e.preset == preset) return *p;
    ParticleSystem& p =
        AddTyreSmoke(engine(), gameObject(), preset, PresetColor(preset), particleMaterial);
    emitters_.push_back({preset, &p});
    return p;
}

void SkidEffects::StopEmittersExcept(const std::string& preset) {
    // What is already in the air lives out its time; only the flow stops.
    for (const GroundEmitter& e : emitters_)
        if (ParticleSystem* p = e.system.get(); p && e.preset != preset && p->isEmitting())
            p->Stop();
}

void SkidEffects::UpdateSound(const std::string& clipName, bool mayStart) {
    if (clipName.empty()) {
        StopSound();
        return;
    }
    AudioSource* s = skidSound.get();
    if (!s) {
        // Without a source the flag stands in for it and follows the same rule: mayStart is needed
        // to begin, but a sound already going carries on until StopSound.
        playing_ = playing_ || mayStart;
        return;
    }
    // The clip is looked up only when the name changes. The name is stored even if nothing was
    // found, so a missing clip is not searched for at every step.
    if (clipName != clipName_) {
        std::shared_ptr<AudioClip> clip = engine().resources().load<AudioClip>(clipName);
        // The game synthesises its skid when no recording was registered.
        if (!clip && clipName == kSkidClip) clip = ClipSynth::Skid();
        // Stopped before its clip is swapped; the new one then needs mayStart to begin.
        if (s->isPlaying()) s->Stop();
        s->clip = std::move(clip);
        clipName_ = clipName;
    }
    // Set even when a start is not allowed, so a skid that is already sounding keeps following the
    // intensity.
    s->volume = maxVolume * intensity_;
    if (mayStart && s->clip && !s->isPlaying()) s->Play();
}

void SkidEffects::StopSound() {
    playing_ = false;
    if (AudioSource* s = skidSound.get(); s && s->isPlaying()) s->Stop();
}

bool SkidEffects::soundPlaying() const {
    // A live source is the authority, since it can stop by other means; the flag answers only
    // without one.
    if (const AudioSource* s = skidSound.get()) return s->isPlaying();
    return playing_;
}

void SkidEffects::RefreshTrailMesh() {
    // Skips rebuilding the mesh while no change has been made to the trail since the last call.
    if (trail_.version() == drawnVersion_) return;
    drawnVersion_ = trail_.version();
    if (MeshFilter* f = skidMarks.get())
        if (Mesh* m = f->mesh()) trail_.WriteMesh(*m);
    if (MeshRenderer* r = skidMarksRenderer.get()) r->SetEnabled(trail_.quadCount() > 0);
}

// A lookup that, unlike EmitterFor, creates nothing: a preset not used so far gives null.
ParticleSystem* SkidEffects::Emitter(const std::string& preset) const {
    for (const GroundEmitter& e : emitters_)
        if (e.preset == preset) return e.system.get();
    return nullptr;
}

void SkidEffects::VisitFields(FieldVisitor& v) const {
    v("slipping", slipping_);
    v("soundPlaying", soundPlaying());
    v("intensity", intensity_);
    v("trailQuads", int(trail_.quadCount()));
}

SkidLook DefaultSkidLook() {
    SkidLook look;
    look.particles = std::make_shared<Material>("Particles", "Tyre Smoke");
    look.particles->SetColor(Color(0.82f, 0.82f, 0.84f, 1));
    look.skidMark = std::make_shared<Material>("Transparent", "Skid Mark");
    look.skidMark->SetColor(Color(0.04f, 0.04f, 0.04f, 0.55f));
    look.skidMark->renderQueue = 3000;
    return look;
}

SkidEffects& AttachSkidEffects(Engine& engine, GameObject& wheel, const SkidLook& look) {
    // A second call for the same wheel returns the first component unchanged and ignores the look
    // passed in.
    if (SkidEffects* existing = wheel.GetComponent<SkidEffects>()) return *existing;
    SkidEffects& fx = wheel.AddComponent<SkidEffects>();
    fx.particleMaterial = look.particles;

    AudioSource& sound = wheel.AddComponent<AudioSource>();
    sound.loop = true;
    sound.playOnAwake = false;
    // Silent and not playing until UpdateSound sets a volume and starts it.
    sound.volume = 0;
    sound.spatialBlend = 1;
    sound.minDistance = 5;
    sound.maxDistance = 120;
    fx.skidSound = sound;

    // The marks lie in world space, so their object sits at the origin and is nobody's child.
    const Transform* owner = wheel.transform().Parent();
    // The parent's name goes in front, so the marks of different cars can be told apart: wheel
    // "FL" under "Car" gives "Car FL Skid Marks".
    GameObject& marks = engine.CreateObject(
        (owner ? owner->gameObject().name() + " " : std::string()) + wheel.name() + " Skid Marks");
    // Replaces the whole trail to bring in the tyre width, so it has to happen before the first
    // Step lays a point.
    fx.trail() = SkidTrail(256, look.tyreWidth);
    MeshFilter& filter = marks.AddComponent<MeshFilter>(std::make_shared<Mesh>());
    filter.mesh()->name = marks.name();
    MeshRenderer& renderer = marks.AddComponent<MeshRenderer>(look.skidMark);
    renderer.shadowCastingMode = ShadowCasting::Off;
    // Hidden until RefreshTrailMesh finds at least one quad to draw.
    renderer.SetEnabled(false);
    fx.skidMarks = filter;
    fx.skidMarksRenderer = renderer;
    return fx;
}

}  // namespace sl
