#include "race/race_car_sound.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/physics/collision.h"
#include "race/car_engine.h"
#include "wheels/hit_sound.h"

namespace sl {

void RaceCarSound::Start() {
    car_ = GetComponent<CarEngine>();
    if (player) tuning.maxEngineSoundVolume = 1;
    const EngineSoundPlacement placement =
        player ? EngineSoundPlacement{0, 5, 50} : EngineSoundPlacement{1, 6, 120};
    sources_ = CreateEngineSources(gameObject(), engine().resources(), {}, placement);
}

void RaceCarSound::Update() {
    const CarEngine* car = car_.get();
    if (!car) return;
    // The race engine runs from the grid to the flag; on the grid it revs with the throttle.
    const float gas = std::max(car->_start ? car->_throttle : car->_controllerThrottle, 0.0f);
    StepEngineLayers(layers_, tuning, true, gas, std::abs(car->GetCurrentRPM()), maxEngineRPM,
                     engine().time().fixedDeltaTime);
    ApplyEngineLayers(sources_, layers_);
}

void RaceCarSound::OnCollisionEnter(const Collision& collision) {
    const Vec3 v = collision.relativeVelocity;
    // The speed the two sides met at, along the contact: a car brushing a wall at speed
    // scrapes, it does not crash.
    float speed = glm::length(v);
    if (!collision.contacts.empty()) {
        const float along = std::abs(glm::dot(v, collision.contacts.front().normal));
        speed = 0.5f * (speed + along);
    }
    const float volume = ImpactVolume(speed, hitQuietSpeed, hitFullSpeed, maxHitVolume);
    const double now = engine().time().time;
    if (!(volume > 0) || now - lastHitTime_ < hitRepeatSeconds) return;
    const CarEngine* other =
        collision.gameObject ? collision.gameObject->GetComponentInParent<CarEngine>() : nullptr;
    const bool otherCar = other != nullptr;
    // Both cars of a car-to-car contact hear it; one sound is enough, and the earlier car plays it.
    if (other)
        if (const RaceCarSound* s = other->GetComponent<RaceCarSound>();
            s && s != this && s->CreationIndex() < CreationIndex())
            return;
    // Metal on metal rings a little higher than a car into a barrier.
    const HitSoundShape shape{volume, otherCar ? 1.15f : 0.9f, 6, 60};
    PlayHitSound(gameObject(), engine().resources().load<AudioClip>("Sounds/Crash"), shape);
    lastHitTime_ = now;
    lastHitVolume_ = volume;
    ++hitsPlayed_;
}

void RaceCarSound::VisitFields(FieldVisitor& v) const {
    v("enginePitch", layers_.on.pitch);
    v("engineOnVolume", layers_.on.volume);
    v("hitsPlayed", hitsPlayed_);
    v("lastHitVolume", lastHitVolume_);
}

}  // namespace sl
