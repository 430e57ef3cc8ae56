#pragma once
// A race car's sound: the shared engine layers stepped from this car's own engine speed and
// throttle, and a hit sound for every contact with a wall or another car, as loud as the
// impact. The player's engine is heard the same wherever the camera is; every other car is
// heard from where it is and fades with distance, so a car overtaking is heard passing.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "wheels/engine_sound.h"

namespace sl {

class CarEngine;
struct Collision;

class RaceCarSound : public Component {
  public:
    EngineSoundTuning tuning;
    float maxEngineRPM = 5500;  // the top of the race engine's torque curve
    bool player = false;        // set before the car starts
    // Hits: silent below hitQuietSpeed, full volume from hitFullSpeed (m/s the sides met at).
    float hitQuietSpeed = 1.5f, hitFullSpeed = 15, maxHitVolume = 1;
    float hitRepeatSeconds = 0.15f;  // one hit sound at a time for a car scraping along

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

    void VisitFields(FieldVisitor& v) const override;

    const EngineLayers& layers() const { return layers_; }
    // The volume of the last hit played (0 before the first).
    float lastHitVolume() const { return lastHitVolume_; }
    int hitsPlayed() const { return hitsPlayed_; }

  private:
    Ref<CarEngine> car_;
    EngineSoundSources sources_;
    EngineLayers layers_;
    double lastHitTime_ = -1e9;
    float lastHitVolume_ = 0;
    int hitsPlayed_ = 0;
};

}  // namespace sl
