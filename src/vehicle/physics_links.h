#pragma once
// The vehicle parts on the physics layer: a wheel collider behind WheelLink, a rigid body behind
// VehicleBodyLink, and the hook-up of a whole car. The physics layer refuses values that are not
// numbers (it throws); these adapters hold such values back at the edge instead, so a broken
// reading in the vehicle parts never stops a drive.
#include <memory>

#include "platform/core/object.h"
#include "vehicle/collision_hit.h"
#include "vehicle/wheel_link.h"

namespace sl {

class Rigidbody;
class WheelCollider;
class VehicleController;
struct Collision;

std::unique_ptr<WheelLink> MakeWheelColliderLink(WheelCollider& wheel);
std::unique_ptr<VehicleBodyLink> MakeRigidbodyLink(Rigidbody& body);

// Gives the car's controller its body and each of its four wheels (made where missing, as a
// VehicleWheel on the wheel collider's object) its wheel collider.
void ConnectVehiclePhysics(VehicleController& vc, Rigidbody& body, WheelCollider& frontLeft,
                           WheelCollider& frontRight, WheelCollider& rearLeft,
                           WheelCollider& rearRight);

// A physics collision as the vehicle parts read it.
CollisionHit ToCollisionHit(const Collision& c);

}  // namespace sl
