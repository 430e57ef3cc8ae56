#pragma once
// The glare of lights: the player car's lens flares dim as the camera comes near their pivot
// (a lamp right in front of the lens would otherwise blind the view), and the traffic cars'
// head-lamp glows show only to a player in front of them, and only near.
#include "platform/core/component.h"

namespace sl {

class LensFlare;

// The brightness a flare of starting brightness `sb` shows at `distance` metres from the camera:
// sb − distance² / 70, kept within 0..sb.
float FlareBrightnessAt(float sb, float distance);

// On a head-lamp flare of the player's car. Without a pivot (the car it belonged to is gone)
// it leaves the flare as it is.
class FrontLens : public Component {
  public:
    static inline Ref<GameObject> pivot;  // the car's head-lens pivot, set when a car is built
    static inline float headFlareStrength = 1;  // scales the front flares (1: as built)
    Ref<LensFlare> lf;
    float sb = 0;  // the flare's brightness when it started
    float distance = 0;
    void Start() override;
    void Update() override;
};

// As FrontLens, for the rear lamps, with the car's rear-lens pivot.
class RearLensFlare : public Component {
  public:
    static inline Ref<GameObject> pivot;
    Ref<LensFlare> lf;
    float sb = 0;
    float distance = 0;
    void Start() override;
    void Update() override;
};

// A traffic car's two head-lamp glows (the flares on `leftLight` and `rightLight`, the lamps):
// each is shown while its lamp is nearer to the player's car than the traffic car's centre is
// (the player is in front), and the car is within `range`. The car's
// light switch (LightCarAICtrl) refreshes it every frame its lights burn, so that by day, when
// the glows are dark anyway, it costs nothing.
class HeadLightAICtrl : public Component {
  public:
    static constexpr float kRangeMetres = 90;  // farther, a glow is a speck not worth drawing
    Ref<GameObject> centerTrs, leftLight, rightLight;
    float distanceCar2Car = 0;
    float range = kRangeMetres;
    // The rule for one lamp.
    static bool Shown(float lampToPlayer, float centreToPlayer, float range) {
        return lampToPlayer < centreToPlayer && centreToPlayer < range;
    }
    void Refresh();
};

// Puts FrontLens and RearLensFlare on the player car's flares and points their pivots at the
// car keeper's lens pivots.
void AttachCarLensFades(GameObject& car);

}  // namespace sl
