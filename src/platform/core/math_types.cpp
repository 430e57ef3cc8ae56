/*
 * Builds, converts and blends rotations on top of glm, taking and returning degrees. Vectors too
 * short to give a direction yield the identity instead of a division by almost zero. RotateTowards
 * depends on QuatAngle returning exactly 0 for nearly equal rotations.
 */
#include "platform/core/math_types.h"

#include <algorithm>
#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

namespace sl {

Quat AngleAxis(float degrees, const Vec3& axis) {
    float len = glm::length(axis);
    // Written as a negated comparison so that a NaN length also ends up here.
    if (!(len > 1e-12f)) return QuatIdentity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat EulerToQuat(const Vec3& e) {
    Quat qy = AngleAxis(e.y, kVecUp);
    Quat qx = AngleAxis(e.x, kVecRight);
    Quat qz = AngleAxis(e.z, kVecForward);
    // The rightmost factor acts first, which gives the order z, x, y.
    return qy * qx * qz;
}

static float Wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which has to become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 QuatToEuler(const Quat& qIn) {
    // R = Ry * Rx * Rz. With the rotation matrix m (column-major in glm: m[col][row]):
    // m[2][1] = -sin(x); yaw from m[2][0], m[2][2]; roll from m[0][1], m[1][1].
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(sx) < 0.9999999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole rotation about the vertical into y.
        x = sx > 0 ? 1.5707963f : -1.5707963f;
        // At a pitch of 90 degrees up or down, yaw and roll turn about the same axis and only
        // their combination can be recovered. With z set to 0, the first matrix column is (cos y,
        // 0, -sin y).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float fl = glm::length(forward);
    if (!(fl > 1e-9f)) return QuatIdentity();
    Vec3 f = forward / fl;
    Vec3 r = glm::cross(up, f);
    float rl = glm::length(r);
    if (!(rl > 1e-6f)) {
        // forward parallel to up: pick any right axis
        r = glm::cross(std::fabs(f.y) < 0.99f ? kVecUp : kVecRight, f);
        rl = glm::length(r);
    }
    r /= rl;
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

float QuatAngle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The cap keeps acos within its
    // domain.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // The cut-off treats rotations less than about 0.16 degrees apart as equal.
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat QuatSlerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = QuatAngle(from, to);
    // Avoids dividing by a zero angle and lands exactly on the target.
    if (angle == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    float la = glm::length(from), lb = glm::length(to);
    if (!(la > 1e-9f) || !(lb > 1e-9f)) return QuatIdentity();
    return glm::rotation(from / la, to / lb);
}

}  // namespace sl
