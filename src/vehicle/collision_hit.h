#pragma once
// A collision of the car's body as the vehicle parts see it (the physics adapter fills it from
// the physics layer's contact report).
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class GameObject;

struct CollisionHit {
    struct Contact {
        Vec3 point{0, 0, 0};   // world
        Vec3 normal{0, 1, 0};  // world, unit
    };
    Vec3 relativeVelocity{0, 0, 0};  // m/s
    std::vector<Contact> contacts;
    GameObject* other = nullptr;  // the object hit, valid during the call only
};

// The strength of a hit: its relative velocity with the part along the car's up axis weighed
// down (landings and bumps from below count less), times how squarely it meets the contact.
struct HitStrength {
    float strength = 0;
    float c = 0;            // |cos| between the contact normal and the weighed velocity
    Vec3 weighed{0, 0, 0};  // v': the weighed relative velocity
};
HitStrength MeasureHit(const Vec3& relativeVelocity, const Vec3& normal, const Vec3& carUp);

}  // namespace sl
