#pragma once
// What the physics system reports: contacts of a collision, ray and sphere-cast hits, and the
// options queries take.
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One contact of a collision, as seen from the object receiving the callback.
struct ContactPoint {
    Vec3 point{0, 0, 0};   // world, midway between the two surfaces
    Vec3 normal{0, 0, 0};  // unit, pointing from the other collider towards this one
    float separation = 0;  // m; negative while the surfaces overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter/Stay/Exit. Pointers are valid during the callback only.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    GameObject* gameObject = nullptr;    // the other collider's object
    Rigidbody* rigidbody = nullptr;      // the other collider's body; null for static geometry
    Transform* transform = nullptr;      // the other collider's transform
    Collider* thisCollider = nullptr;    // ours
    std::vector<ContactPoint> contacts;  // empty on exit
    // m/s, the other side's velocity minus ours at the first contact point, taken before the
    // step resolved the impact. Approaching sides give dot(relativeVelocity, normal) > 0: a car
    // driving at 20 m/s into a wall receives 20 m/s pointing back out of the wall.
    Vec3 relativeVelocity{0, 0, 0};
    Vec3 impulse{0, 0, 0};  // N·s, summed over the contacts, pushing this side away
};

// Whether a query sees trigger volumes.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;  // m from the ray origin (for sphere casts, the travel of the sphere)
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    int triangleIndex = -1;  // on a mesh collider, the triangle hit
};

}  // namespace sl
