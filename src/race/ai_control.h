#pragma once
// A computer driver on an opponent car: every physics step it turns the look-ahead target into
// the same control record the player's controls give (see ai_driver.h for the decisions).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "race/ai_driver.h"

namespace sl {

class CarEngine;
class GameObject;

class AiControl : public Component, public AiDriverSettings, public AiGiveWay {
  public:
    using BrakeCondition = sl::BrakeCondition;

    bool _start = false;        // driving; set in the scene or by SetTarget
    Ref<GameObject> _target;    // what the driver steers at
    int _raceLineNode = 0;      // kept for the scene data; unused
    float _randomPerlin = 0;    // this driver's noise row, so drivers weave differently
    Ref<CarEngine> _carEngine;  // the car driven (the one on this object)
    DriverInput lastInput;      // what was handed over in the last step

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionStay(const Collision& collision) override;

    void SetTarget(GameObject* target);
    // A contact step with another race car whose centre is at `otherPosition`.
    void GiveWayToCarAt(const Vec3& otherPosition);
    // The car's state as the driver sees it.
    AiCarState ReadCar() const;

    void VisitFields(FieldVisitor& v) const override;

  private:
    // The other race cars, found once when the driver first drives.
    std::vector<Ref<CarEngine>> others_;
    bool othersFound_ = false;
    std::vector<AiOtherCar> OtherCars();
};

}  // namespace sl
