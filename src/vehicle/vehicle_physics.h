#pragma once
// The hook-up of a whole car to the physics layer: the controller's body and its four wheels
// (the exchange itself goes through the wheel layer's adapter), and a physics collision as the
// vehicle parts read it.
#include "vehicle/collision_hit.h"

namespace sl {

class Rigidbody;
class WheelCollider;
class VehicleController;
struct Collision;

// Gives the car's controller its body and each of its four wheels (made where missing, as a
// VehicleWheel on the wheel collider's object) its wheel collider.
void ConnectVehiclePhysics(VehicleController& vc, Rigidbody& body, WheelCollider& frontLeft,
                           WheelCollider& frontRight, WheelCollider& rearLeft,
                           WheelCollider& rearRight);

CollisionHit ToCollisionHit(const Collision& c);

}  // namespace sl
