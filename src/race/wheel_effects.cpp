#include "race/wheel_effects.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/render/particle_system.h"

namespace sl {

void WheelEffects::EmitTyreSmoke(const Vec3& contactPoint) {
    if (ParticleSystem* p = skidParticles.get()) p->Emit(smokePerEmit);
    if (!skidding_ || trails_.empty() || trails_.back().size() >= kMaxTrailPoints) {
        trails_.emplace_back();
        if (trails_.size() > kMaxTrailSegments) trails_.erase(trails_.begin());
    }
    trails_.back().push_back(contactPoint);
    skidding_ = true;
}

void WheelEffects::PlayAudio() {
    playing_ = true;
    if (AudioSource* s = skidSound.get()) s->Play();
}

void WheelEffects::StopAudio() {
    playing_ = false;
    if (AudioSource* s = skidSound.get()) s->Stop();
}

void WheelEffects::EndSkidTrail() { skidding_ = false; }

bool WheelEffects::PlayingAudio() const {
    if (const AudioSource* s = skidSound.get()) return s->isPlaying();
    return playing_;
}

void ApplySkidEffects(const std::array<RaceWheelReading, 4>& wheels, float slipfactor,
                      const std::array<WheelEffects*, 4>& effects) {
    for (size_t i = 0; i < 4; ++i) {
        WheelEffects* fx = effects[i];
        if (!fx) continue;
        const RaceWheelReading& w = wheels[i];
        if (std::abs(w.forwardSlip) >= slipfactor || std::abs(w.sidewaysSlip) >= slipfactor) {
            fx->EmitTyreSmoke(w.contactPoint);
            bool anyPlaying = false;
            for (WheelEffects* other : effects) anyPlaying = anyPlaying || (other && other->PlayingAudio());
            if (!anyPlaying) fx->PlayAudio();
        } else {
            if (fx->PlayingAudio()) fx->StopAudio();
            fx->EndSkidTrail();
        }
    }
}

}  // namespace sl
