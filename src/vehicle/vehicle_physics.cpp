/*
 * Ties a controller to its rigid body and four wheel colliders, and copies a physics collision
 * into the plain form that vehicle code reads.
 */
#include "vehicle/vehicle_physics.h"

#include "platform/core/game_object.h"
#include "platform/physics/collision.h"
#include "platform/physics/wheel_collider.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

void ConnectVehiclePhysics(VehicleController& vc, Rigidbody& body, WheelCollider& frontLeft,
                           WheelCollider& frontRight, WheelCollider& rearLeft,
                           WheelCollider& rearRight) {
    vc.SetBody(body);
    auto connect = [](Ref<VehicleWheel>& slot, WheelCollider& w) {
        // An existing component is reused, so connecting the same collider again adds no second
        // one.
        VehicleWheel* vw = w.gameObject().GetComponent<VehicleWheel>();
        if (!vw) vw = &w.gameObject().AddComponent<VehicleWheel>();
        vw->Connect(w);
        slot = *vw;
    };
    connect(vc.FrontLeftWheelCollider, frontLeft);
    connect(vc.FrontRightWheelCollider, frontRight);
    connect(vc.RearLeftWheelCollider, rearLeft);
    connect(vc.RearRightWheelCollider, rearRight);
    // Built after the four slots are filled, since the list takes their present values; the order
    // is front left, front right, rear left, rear right.
    vc.allWheelColliders = {vc.FrontLeftWheelCollider, vc.FrontRightWheelCollider,
                            vc.RearLeftWheelCollider, vc.RearRightWheelCollider};
}

CollisionHit ToCollisionHit(const Collision& c) {
    CollisionHit h;
    h.relativeVelocity = c.relativeVelocity;
    h.other = c.gameObject;
    // Contacts keep their order; a collision without any gives an empty list.
    for (const ContactPoint& p : c.contacts) h.contacts.push_back({p.point, p.normal});
    return h;
}

}  // namespace sl
