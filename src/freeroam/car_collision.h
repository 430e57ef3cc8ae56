#pragma once
// On the player's car: keeps its grounded state for jump scoring and dispatches every trigger
// volume the car enters or leaves by the volume's tag.
#include "platform/core/component.h"

namespace sl {

class MenuController;
class VehicleController;

class CarCollision : public Component {
  public:
    static constexpr float kTntForce = 1000000, kBigTntForce = 3000000, kTntRadius = 100;

    Ref<MenuController> menuController;
    Ref<VehicleController> playerVehicle;
    Ref<GameObject> boosterObject;
    bool grounded = false, firstTimeGrounded = false, touched = false;

    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& c) override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void Restart(GameObject& zone);
};

}  // namespace sl
