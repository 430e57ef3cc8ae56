#pragma once
// What the computer drivers share: how far the car's heading is off a target, and holding a
// speed with the same gas and brake controls a player's keys hold.
#include "platform/core/math_types.h"

namespace sl {

class Controls;
class Transform;

// Degrees to turn (positive to the right, -180..180) for the car to face `target`, on the
// ground plane.
float HeadingErrorDegrees(const Transform& car, const Vec3& target);

// Gas below `wantKmh`, brake more than 12 km/h above it, neither in between.
void HoldSpeed(Controls& c, float speedKmh, float wantKmh);

}  // namespace sl
