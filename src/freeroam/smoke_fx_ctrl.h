#pragma once
// The damaged car's smoke and fire: shown once the hit points fall below 30, thicker the lower
// they are, gone after a repair.
#include "platform/core/component.h"

namespace sl {

class ParticleSystem;

class SmokeFXCtrl : public Component {
  public:
    Ref<ParticleSystem> smoke, fire;
    int emissionSmoke = 25, emissionFire = 20;

    // Particles a second for `hp` hit points: the base less the whole hit points, never below
    // zero (a car with 21..29 points smokes a little and does not burn).
    static float Rate(int base, float hp);

    void OpenParticle();
    void CloseParticle();
    void Update() override;
    void DescribeActions(ActionList& a) const override;
};

// Builds the effect on the car, hidden.
SmokeFXCtrl& AttachSmokeFX(GameObject& car);

}  // namespace sl
