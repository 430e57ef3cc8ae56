/*
 * Stateless steering helpers: one returns a signed turn angle, the other switches gas and brake
 * around a wanted speed.
 */
#include "challenges/steering.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/input/controls.h"

namespace sl {

float HeadingErrorDegrees(const Transform& car, const Vec3& target) {
    const Vec3 to = target - car.Position();
    const Vec3 fwd = car.Forward();
    // Headings of 170 and -170 degrees differ by 340, which wraps to -20.
    float angle = (std::atan2(to.x, to.z) - std::atan2(fwd.x, fwd.z)) * 57.29578f;
    while (angle > 180) angle -= 360;
    while (angle < -180) angle += 360;
    return angle;
}

void HoldSpeed(Controls& c, float speedKmh, float wantKmh) {
    c.Set("gas", speedKmh < wantKmh ? 1.0f : 0.0f);
    c.Set("brake", speedKmh > wantKmh + 12 ? 1.0f : 0.0f);
}

}  // namespace sl
