/*
 * Simulates particles on the CPU: each step ages and moves the live ones, removes the expired,
 * then emits new ones, which therefore first move in the next step. Emission and playing are
 * separate states, so a system that stopped emitting keeps playing until its last particle dies.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace sl {

void ParticleSystem::Awake() {
    random_.Seed(CreationIndex() * 0x9E3779B97F4A7C15ull + 1);
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    Simulate(engine().time().deltaTime);
}

void ParticleSystem::Play() {
    // Resuming keeps the cycle time and the emission debt.
    if (paused_) {
        paused_ = false;
        return;
    }
    if (!playing_) {
        time_ = 0;
        emitDebt_ = 0;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    // Simulate does nothing while paused, so the pause must be lifted for remaining particles to
    // die out.
    paused_ = false;
    if (clear) particles_.clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    if (int(particles_.size()) >= maxParticles) return;
    const Transform& t = transform();
    // A direction inside the cone, and a start point on its base disc.
    float half = std::clamp(coneAngle, 0.0f, 90.0f) * kDeg2Rad;
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone instead of
    // crowding its axis.
    float cosA = 1 - random_.Value() * (1 - std::cos(half));
    float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    float phi = random_.Range(0.0f, 6.2831853f);
    Vec3 localDir{sinA * std::cos(phi), sinA * std::sin(phi), cosA};
    Vec2 disc = random_.InsideUnitCircle() * coneRadius;
    Particle p;
    p.position = t.TransformPoint(Vec3(disc.x, disc.y, 0));
    p.velocity = t.TransformDirection(localDir) * startSpeed;
    // The floor keeps Simulate from dividing by zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;
    // Age and move.
    Vec3 g{0, -9.81f * gravityModifier, 0};
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Uses the current startSize, so changing it resizes live particles too.
        p.size = startSize * (1 + (sizeOverLifetimeEnd - 1) * k);
        p.color = startColor;
        if (fadeOut) p.color.a = startColor.a * (1 - k);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Emit.
    if (emitting_) {
        float run = dt;
        if (!loop && time_ + dt >= duration) {
            // The last step emits only for the time left: at 4.75 of 5 seconds, a 0.5 step counts
            // as 0.25.
            run = std::max(0.0f, duration - time_);
            emitting_ = false;
        }
        time_ += dt;
        if (loop && duration > 0) time_ = std::fmod(time_, duration);
        if (emissionEnabled && rateOverTime > 0) {
            // At 10 per second, a 0.25 step owes 2.5: two are emitted and 0.5 carries over, so the
            // next emits three.
            emitDebt_ += double(rateOverTime) * double(run);
            int n = int(emitDebt_);
            emitDebt_ -= n;
            Emit(n);
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::VisitFields(FieldVisitor& v) const {
    v("isPlaying", isPlaying());
    v("isEmitting", isEmitting());
    v("rateOverTime", rateOverTime);
    v("emissionEnabled", emissionEnabled);
    v("particleCount", particleCount());
}

}  // namespace sl
