/*
 * Scalar and vector helpers for clamping, blending, wrapping and easing. The angle functions work
 * in degrees and reduce the difference to the shorter way round before using the plain versions,
 * so their results may lie outside 0 to 360. The SmoothDamp functions keep their state in the
 * caller's velocity, which must be passed back unchanged on the next step.
 */
#include "platform/core/mathf.h"

#include <algorithm>
#include <cmath>

namespace sl::Mathf {

float Clamp01(float t) {
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    return t;
}

float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value) {
    // Equal ends would divide by zero. Reversed ends work: 2.5 between 10 and 0 gives 0.75.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The curve 3t^2 - 2t^3 has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float MoveTowards(float current, float target, float maxDelta) {
    // Lands exactly on the target instead of stepping past it. A negative maxDelta never gets here
    // and moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float DeltaAngle(float current, float target) {
    // Repeat gives 0 to 360, and anything above 180 is shorter the other way: from 10 to 350 is
    // 340, so -20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Close enough: land on the caller's own angle, not on an equivalent one 360 degrees off.
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Steps along the unwrapped line: from 350 towards 10 by at most 15 gives 365.
    return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime) {
    // Nothing moves in a frame without time; the overshoot test below would also divide by it.
    if (!(deltaTime > 0.0f)) return current;
    // The lower bound keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A cheap stand-in for exp(-x), accurate enough for the spring.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float originalTarget = target;
    // Limits the distance the spring sees, and with it the speed. The target is moved to match,
    // which is why the real one is saved above for the crossing test.
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    // One step of a critically damped spring. From 0 to 10 at rest, with smoothTime 1, deltaTime
    // 0.5 and no effective speed limit, decay is about 0.368, temp is -10, the output about 2.63
    // and the new velocity about 7.37.
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never pass the target: a step that would cross it stops on it.
    bool crossed = (current < originalTarget && output > originalTarget) ||
                   (current > originalTarget && output < originalTarget);
    if (crossed) {
        output = originalTarget;
        // Without this the leftover speed would carry the next step past the target.
        currentVelocity = 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
    // Replaces the target by the equivalent angle nearest to `current`, so the spring takes the
    // shorter way.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Repeat(float t, float length) {
    // floor rounds down, so negatives wrap upwards: -30 with length 360 gives 330. The clamp
    // catches rounding just outside the range. `length` must be positive.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Rises for one length and falls for the next: with length 3, t = 4 gives 2.
    return length - std::fabs(t - length);
}

bool Approximately(float a, float b) {
    // The relative tolerance shrinks to nothing near zero, so this floor lets two zeros pass the
    // strict comparison.
    constexpr float kTiny = std::numeric_limits<float>::denorm_min() * 8.0f;
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kTiny);
}

float Sign(float f) {
    // Zero counts as positive, so the result is never 0.
    return f >= 0.0f ? 1.0f : -1.0f;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return Vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    Vec3 delta = target - current;
    float sqrLength = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    // A negative step means moving away, so it must not be squared: -5 would look like a reach of
    // 5. The zero test also prevents the division by length below.
    if (sqrLength == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrLength <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    float length = std::sqrt(sqrLength);
    return current + delta / length * maxDistanceDelta;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& targetIn, Vec3& currentVelocity, float smoothTime,
                float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - targetIn;
    float maxChange = maxSpeed * smoothTime;
    float sqrLength = change.x * change.x + change.y * change.y + change.z * change.z;
    // Limits the length of the whole vector, not each component, so the direction is kept.
    if (sqrLength > maxChange * maxChange) change = change / std::sqrt(sqrLength) * maxChange;
    Vec3 target = current - change;
    Vec3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vec3 output = target + (change + temp) * decay;
    Vec3 toTarget = targetIn - current;
    Vec3 past = output - targetIn;
    // A positive dot product means the output lies beyond the target in the direction of travel,
    // the vector form of the scalar crossing test.
    if (toTarget.x * past.x + toTarget.y * past.y + toTarget.z * past.z > 0.0f) {
        output = targetIn;
        currentVelocity = Vec3(0.0f);
    }
    return output;
}

}  // namespace sl::Mathf
