// AiControl: giving way when the car's body touches another race car.
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collision.h"
#include "race/ai_control.h"
#include "race/car_engine.h"

namespace sl {

void AiControl::OnCollisionStay(const Collision& collision) {
    // Only another car's body makes the driver give way; walls and props change nothing.
    if (!collision.rigidbody || !collision.gameObject) return;
    CarEngine* other = collision.gameObject->GetComponentInParent<CarEngine>();
    if (!other || other == _carEngine.get()) return;
    GiveWayToCarAt(other->transform().Position());
}

}  // namespace sl
