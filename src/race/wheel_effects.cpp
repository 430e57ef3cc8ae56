/*
 * Turns wheel slip into smoke, sound and marks on the road. ApplySkidEffects takes the four wheel
 * readings and, for a sliding wheel, sets the intensity, emits at the contact point and starts a
 * sound if none is playing; a gripping wheel is silenced and its trail closed. Contact points go
 * into both trails_, the plain record, and trail_, which LateUpdate writes to the mesh.
 * AddWheelEffects builds the objects these calls drive.
 */
#include "race/wheel_effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "race/tyre_smoke.h"

namespace sl {

// Call SetSlip first, since the smoke rate uses the stored intensity: at 0.5 and the default
// maxSmokeRate it is 20 particles per second.
void WheelEffects::EmitTyreSmoke(const Vec3& contactPoint) {
    if (ParticleSystem* p = skidParticles.get()) {
        // The emitter sits where the tyre touches and blows upwards whatever the car's attitude.
        p->transform().SetPosition(contactPoint);
        p->transform().SetRotation(LookRotation(kVecUp, kVecForward));
        p->rateOverTime = maxSmokeRate * intensity_;
        if (!p->isEmitting()) p->Play();
        p->Emit(smokePerEmit);
    }
    // A new segment begins after a break in the slide or when the current one holds 512 points.
    // Past 64 segments the oldest is dropped, which bounds the record's memory.
    if (!skidding_ || trails_.empty() || trails_.back().size() >= kMaxTrailPoints) {
        trails_.emplace_back();
        if (trails_.size() > kMaxTrailSegments) trails_.erase(trails_.begin());
    }
    trails_.back().push_back(contactPoint);
    trail_.AddPoint(contactPoint);
    skidding_ = true;
}

// playing_ is noted even without an audio source, so PlayingAudio still gives ApplySkidEffects an
// answer.
void WheelEffects::PlayAudio() {
    playing_ = true;
    if (AudioSource* s = skidSound.get()) {
        s->volume = maxVolume * intensity_;
        s->Play();
    }
}

void WheelEffects::StopAudio() {
    playing_ = false;
    if (AudioSource* s = skidSound.get()) s->Stop();
}

void WheelEffects::EndSkidTrail() {
    // With the flag cleared, the next contact point opens a new segment instead of joining two
    // separate slides.
    skidding_ = false;
    trail_.Break();
    // The smoke already in the air lives out its time; no more comes.
    if (ParticleSystem* p = skidParticles.get())
        if (p->isEmitting()) p->Stop();
}

bool WheelEffects::PlayingAudio() const {
    if (const AudioSource* s = skidSound.get()) return s->isPlaying();
    return playing_;
}

void WheelEffects::SetSlip(float slipRatio) {
    // A ratio of 1 gives 0.5, 1.5 gives 0.75, and 2 or more gives 1. NaN would pass through clamp
    // and reach the volume, so a non-finite ratio counts as a full slide.
    intensity_ = std::isfinite(slipRatio) ? std::clamp(slipRatio * 0.5f, 0.0f, 1.0f) : 1.0f;
    if (AudioSource* s = skidSound.get()) s->volume = maxVolume * intensity_;
}

void WheelEffects::RefreshTrailMesh() {
    // The mesh is rewritten only after the trail changed, and once per frame however many points
    // were added in between.
    if (trail_.version() == drawnVersion_) return;
    drawnVersion_ = trail_.version();
    if (MeshFilter* f = skidMarks.get())
        if (Mesh* m = f->mesh()) trail_.WriteMesh(*m);
    if (MeshRenderer* r = skidMarksRenderer.get()) r->SetEnabled(trail_.quadCount() > 0);
}

void WheelEffects::LateUpdate() {
    RefreshTrailMesh();
}

void WheelEffects::VisitFields(FieldVisitor& v) const {
    v("skidding", skidding_);
    v("playingAudio", PlayingAudio());
    v("intensity", intensity_);
    v("trailQuads", int(trail_.quadCount()));
}

WheelEffectsLook DefaultWheelEffectsLook(Engine& engine) {
    WheelEffectsLook look;
    look.smoke = std::make_shared<Material>("Particles", "Tyre Smoke");
    look.smoke->SetColor(Color(0.82f, 0.82f, 0.84f, 1));
    look.skidMark = std::make_shared<Material>("Transparent", "Skid Mark");
    look.skidMark->SetColor(Color(0.04f, 0.04f, 0.04f, 0.55f));
    look.skidMark->renderQueue = 3000;
    look.skidClip = engine.resources().load<AudioClip>("Sounds/Skid");
    if (!look.skidClip) look.skidClip = ClipSynth::Skid();
    return look;
}

WheelEffects& AddWheelEffects(Engine& engine, GameObject& wheel, const WheelEffectsLook& look) {
    WheelEffects& fx = wheel.AddComponent<WheelEffects>();

    ParticleSystem& smoke =
        AddTyreSmoke(engine, wheel, "Tyre Smoke", Color(1, 1, 1, 0.35f), look.smoke);
    fx.skidParticles = &smoke;

    AudioSource& sound = wheel.AddComponent<AudioSource>();
    sound.clip = look.skidClip;
    sound.loop = true;
    sound.playOnAwake = false;
    // Silent until SetSlip or PlayAudio sets a volume from the slide's intensity.
    sound.volume = 0;
    sound.spatialBlend = 1;
    sound.minDistance = 5;
    sound.maxDistance = 120;
    fx.skidSound = &sound;

    // The marks lie in world space, so their object sits at the origin and is nobody's child.
    const Transform* owner = wheel.transform().Parent();
    // The parent's name goes in front to tell apart the marks of wheels that share a name: wheel
    // "FL" under "Car 2" gives "Car 2 FL Skid Marks".
    GameObject& marks = engine.CreateObject(
        (owner ? owner->gameObject().name() + " " : std::string()) + wheel.name() + " Skid Marks");
    fx.trail() = SkidTrail(256, look.tyreWidth);
    MeshFilter& filter = marks.AddComponent<MeshFilter>(std::make_shared<Mesh>());
    filter.mesh()->name = marks.name();
    MeshRenderer& renderer = marks.AddComponent<MeshRenderer>(look.skidMark);
    renderer.shadowCastingMode = ShadowCasting::Off;
    // Hidden while there is nothing to draw; RefreshTrailMesh enables it once the trail has quads.
    renderer.SetEnabled(false);
    fx.skidMarks = &filter;
    fx.skidMarksRenderer = &renderer;
    return fx;
}

void ApplySkidEffects(const std::array<RaceWheelReading, 4>& wheels, float slipfactor,
                      const std::array<WheelEffects*, 4>& effects) {
    for (size_t i = 0; i < 4; ++i) {
        WheelEffects* fx = effects[i];
        if (!fx) continue;
        const RaceWheelReading& w = wheels[i];
        // The stronger of the two slips sets the intensity: 0.6 forward and 0.2 sideways against a
        // threshold of 0.4 give a ratio of 1.5.
        const float slip = std::max(std::abs(w.forwardSlip), std::abs(w.sidewaysSlip));
        if (std::abs(w.forwardSlip) >= slipfactor || std::abs(w.sidewaysSlip) >= slipfactor) {
            // A threshold of zero or below makes every slide a full one.
            fx->SetSlip(slipfactor > 0 ? slip / slipfactor : 2.0f);
            fx->EmitTyreSmoke(w.contactPoint);
            // The check includes this wheel, so a sound already running is not restarted at each
            // step. When the sounding wheel grips, another sliding wheel takes over: in the same
            // step if it comes later in the array, otherwise in the next.
            bool anyPlaying = false;
            for (WheelEffects* other : effects)
                anyPlaying = anyPlaying || (other && other->PlayingAudio());
            if (!anyPlaying) fx->PlayAudio();
        } else {
            if (fx->PlayingAudio()) fx->StopAudio();
            fx->EndSkidTrail();
        }
    }
}

}  // namespace sl
