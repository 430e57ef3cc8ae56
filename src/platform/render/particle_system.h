#pragma once
// A particle system: emits particles from its object along its forward axis in a cone, moves
// them in world space on the game clock, and lets the renderer draw them as billboards. The
// state is plain data so tests can count particles and read their positions.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/random.h"
#include "platform/render/material.h"

namespace sl {

struct Particle {
    Vec3 position{0, 0, 0};  // world
    Vec3 velocity{0, 0, 0};  // world units per second
    float age = 0;           // seconds
    float lifetime = 1;      // seconds
    float size = 1;          // world units
    Color color = Color::White();
};

class ParticleSystem : public Component {
  public:
    // ---- main module ----
    float duration = 5;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 2;  // seconds
    float startSpeed = 3;     // world units per second
    float startSize = 0.5f;   // world units
    Color startColor = Color::White();
    float gravityModifier = 0;  // times 9.81 m/s² downwards
    int maxParticles = 500;
    // ---- emission ----
    bool emissionEnabled = true;
    float rateOverTime = 10;  // particles per second
    // ---- shape: a cone around the forward axis ----
    float coneAngle = 25;  // half angle, degrees
    float coneRadius = 0.1f;
    // ---- over lifetime: end size factor and fade-out of alpha ----
    float sizeOverLifetimeEnd = 1;
    bool fadeOut = true;

    std::shared_ptr<Material> material;

    void Play();
    // Stops emitting; with `clear`, live particles go at once, otherwise they live out their
    // lifetime and the system stops playing when the last one is gone.
    void Stop(bool clear = false);
    void Pause() { paused_ = true; }
    void Clear() { particles_.clear(); }
    // Emits `count` particles now, whether playing or not.
    void Emit(int count);
    // Advances by `seconds` (what Update does with the game clock).
    void Simulate(float seconds);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return emitting_ && !paused_; }
    bool isPaused() const { return paused_; }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }  // seconds into the cycle

    void Awake() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void Spawn();
    std::vector<Particle> particles_;
    Random random_{0x5eed};
    bool playing_ = false, emitting_ = false, paused_ = false;
    float time_ = 0;
    double emitDebt_ = 0;  // fractional particles owed by the rate
};

}  // namespace sl
