/*
 * Turns a wheel's slip into particles, a skid sound and marks on the road. Each physics step
 * compares the slip with the ground's threshold and stores the outcome in slipping_ and
 * intensity_, which then drive all three outputs. Emitters are made on demand and kept per ground
 * preset, while a single audio source changes its clip with the ground. The trail gathers points
 * during physics steps, and its mesh is rewritten only in LateUpdate, so several steps in one
 * frame cost one rewrite. AttachWheelEffects builds and links the parts; without a wheel, Step
 * does nothing.
 */
#include "vehicle/wheel_effects_skid.h"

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
#include "race/tyre_smoke.h"
#include "vehicle/vehicle_wheel.h"

namespace sl {
namespace {

constexpr const char* kSkidClip = "Sounds/Skid";

// The colour a ground's preset throws up: tyre smoke is pale grey, the loose grounds their dust.
Color PresetColor(const std::string& preset) {
    if (preset == "GrassDust") return Color(0.45f, 0.5f, 0.3f, 0.45f);
    if (preset == "Dust") return Color(0.55f, 0.45f, 0.33f, 0.5f);
    if (preset == "SandDust") return Color(0.85f, 0.76f, 0.55f, 0.5f);
    // Any preset name not matched above gets this pale tint.
    return Color(1, 1, 1, 0.35f);
}

}  // namespace

void VehicleWheelEffects::Step() {
    const VehicleWheel* w = wheel.get();
    if (!w) return;
    // The fallback also keeps the division below away from zero.
    const float threshold = w->groundSlip > 0 ? w->groundSlip : kFallbackSlip;
    // The larger of the two slips counts here, not their sum as in VehicleWheel::UpdateSmoke.
    const float slip = std::max(std::fabs(w->forwardSlip()), std::fabs(w->sidewaysSlip()));
    const float ratio = slip / threshold;
    // A ratio that is infinite or not a number counts as no slide, so it cannot reach the volume
    // or the particle rate.
    slipping_ = w->isGrounded() && std::isfinite(ratio) && ratio >= 1;
    // With a threshold of 0.25, a slip of 0.25 gives 0.5 and a slip of 0.5 or more gives 1. Just
    // below the threshold it is 0, so effects set in at half strength.
    intensity_ = slipping_ ? std::clamp(ratio * 0.5f, 0.0f, 1.0f) : 0.0f;

    if (slipping_) {
        const Vec3 contact = w->contactPoint();
        // A ground without particles still gets its sound and marks.
        if (!w->groundParticles.empty()) {
            ParticleSystem& p = EmitterFor(w->groundParticles);
            // Where the tyre touches, blowing upwards whatever the car's attitude; a broken
            // reading leaves the emitter where it last was.
            if (std::isfinite(contact.x) && std::isfinite(contact.y) && std::isfinite(contact.z))
                p.transform().SetPosition(contact);
            p.transform().SetRotation(LookRotation(kVecUp, kVecForward));
            p.rateOverTime = maxParticleRate * intensity_;
            if (!p.isEmitting()) p.Play();
        }
        // With an empty name this stops every emitter, since emitters are made only for non-empty
        // presets.
        StopEmittersExcept(w->groundParticles);
        trail_.AddPoint(contact);
        UpdateSound(w->groundSound);
    } else {
        StopEmittersExcept(std::string());
        trail_.Break();
        UpdateSound(std::string());
    }
}

// Returns the live emitter for this preset, or makes and records one. Entries whose system is gone
// are passed over.
ParticleSystem& VehicleWheelEffects::EmitterFor(const std::string& preset) {
    for (const GroundEmitter& e : emitters_)
        if (ParticleSystem* p = e.system.get(); p && e.preset == preset) return *p;
    ParticleSystem& p =
        AddTyreSmoke(engine(), gameObject(), preset, PresetColor(preset), particleMaterial);
    emitters_.push_back({preset, &p});
    return p;
}

void VehicleWheelEffects::StopEmittersExcept(const std::string& preset) {
    // What is already in the air lives out its time; only the flow stops.
    for (const GroundEmitter& e : emitters_)
        if (ParticleSystem* p = e.system.get(); p && e.preset != preset && p->isEmitting())
            p->Stop();
}

// An empty name stops the sound but leaves the clip and clipName_ alone, so sliding again on the
// same ground resumes without another load.
void VehicleWheelEffects::UpdateSound(const std::string& clipName) {
    AudioSource* s = skidSound.get();
    if (!s) return;
    if (clipName.empty()) {
        if (s->isPlaying()) s->Stop();
        return;
    }
    if (clipName != clipName_) {
        std::shared_ptr<AudioClip> clip = engine().resources().load<AudioClip>(clipName);
        // The game synthesises its skid when no recording was registered.
        if (!clip && clipName == kSkidClip) clip = ClipSynth::Skid();
        // Stopped before the swap so that the check at the end starts the source again with the
        // new clip.
        if (s->isPlaying()) s->Stop();
        s->clip = std::move(clip);
        // Recorded even when no clip was found, so a missing sound is not looked up again on every
        // step.
        clipName_ = clipName;
    }
    s->volume = maxVolume * intensity_;
    if (s->clip && !s->isPlaying()) s->Play();
}

void VehicleWheelEffects::RefreshTrailMesh() {
    // Compares versions so that frames in which the trail did not change leave the mesh alone.
    if (trail_.version() == drawnVersion_) return;
    drawnVersion_ = trail_.version();
    if (MeshFilter* f = skidMarks.get())
        if (Mesh* m = f->mesh()) trail_.WriteMesh(*m);
    if (MeshRenderer* r = skidMarksRenderer.get()) r->SetEnabled(trail_.quadCount() > 0);
}

ParticleSystem* VehicleWheelEffects::Emitter(const std::string& preset) const {
    for (const GroundEmitter& e : emitters_)
        if (e.preset == preset) return e.system.get();
    return nullptr;
}

void VehicleWheelEffects::VisitFields(FieldVisitor& v) const {
    v("slipping", slipping_);
    v("intensity", intensity_);
    v("trailQuads", int(trail_.quadCount()));
}

VehicleWheelEffects& AttachWheelEffects(Engine& engine, VehicleWheel& wheel) {
    GameObject& obj = wheel.gameObject();
    // A second call for the same wheel returns the first effects and adds no further sound source
    // or marks object.
    if (VehicleWheelEffects* existing = obj.GetComponent<VehicleWheelEffects>()) return *existing;
    VehicleWheelEffects& fx = obj.AddComponent<VehicleWheelEffects>();
    fx.wheel = wheel;
    fx.particleMaterial = std::make_shared<Material>("Particles", "Wheel Ground Particles");

    AudioSource& sound = obj.AddComponent<AudioSource>();
    sound.loop = true;
    // The source has no clip yet; UpdateSound gives it one and starts it at the first slide.
    sound.playOnAwake = false;
    sound.volume = 0;
    sound.spatialBlend = 1;
    sound.minDistance = 5;
    sound.maxDistance = 120;
    fx.skidSound = sound;

    // The marks lie in world space, so their object sits at the origin and is nobody's child.
    const Transform* owner = obj.transform().Parent();
    // The parent's name goes in front to tell apart the marks of equally named wheels on different
    // cars; a wheel without a parent uses its own name alone.
    GameObject& marks = engine.CreateObject(
        (owner ? owner->gameObject().name() + " " : std::string()) + obj.name() + " Skid Marks");
    auto markMaterial = std::make_shared<Material>("Transparent", "Skid Mark");
    markMaterial->SetColor(Color(0.04f, 0.04f, 0.04f, 0.55f));
    markMaterial->renderQueue = 3000;
    MeshFilter& filter = marks.AddComponent<MeshFilter>(std::make_shared<Mesh>());
    filter.mesh()->name = marks.name();
    MeshRenderer& renderer = marks.AddComponent<MeshRenderer>(markMaterial);
    renderer.shadowCastingMode = ShadowCasting::Off;
    // Hidden until RefreshTrailMesh finds at least one quad to draw.
    renderer.SetEnabled(false);
    fx.skidMarks = filter;
    fx.skidMarksRenderer = renderer;
    return fx;
}

}  // namespace sl
