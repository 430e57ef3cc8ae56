#pragma once
// Small scalar and vector helpers the game code calls everywhere (clamps, lerps, angles).
//
// Angles are in degrees everywhere. The scalar functions are plain single-precision arithmetic
// with no hidden state, so a run with the same inputs gives the same bits.
#include <limits>

#include "platform/core/math_types.h"

namespace sl::Mathf {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kPi = 3.14159265358979f;

// `t` clamped to [0, 1].
float Clamp01(float t);
// `value` held inside [min, max]. The lower bound is tested first, so with min > max every value
// below min gives min and every other value gives max.
float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);

// a + (b - a) * t with t clamped to [0, 1]; LerpUnclamped lets t run past both ends.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where `value` sits between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Hermite ease between from and to (t clamped to [0, 1]).
float SmoothStep(float from, float to, float t);

// Steps `current` towards `target` by at most `maxDelta` (a negative maxDelta walks away).
float MoveTowards(float current, float target, float maxDelta);

// The shortest signed turn from `current` to `target`, in (-180, 180].
float DeltaAngle(float current, float target);
// Like MoveTowards, but takes the short way round and lands exactly on `target`.
float MoveTowardsAngle(float current, float target, float maxDelta);
// Lerp along the shortest turn; the result is not wrapped into [0, 360).
float LerpAngle(float a, float b, float t);

// Critically damped spring towards `target` that never passes it. `smoothTime` is roughly the
// time to reach the target (seconds, at least 0.0001), `maxSpeed` caps the speed (units per
// second; kInfinity for none). A deltaTime of 0 or less changes nothing.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime);
// SmoothDamp along the shortest turn; the result is not wrapped into [0, 360).
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime);

// `t` wrapped into [0, length).
float Repeat(float t, float length);
// `t` bounced back and forth between 0 and length.
float PingPong(float t, float length);

// Equal within a relative tolerance of 1e-6 (and a tiny absolute one near zero).
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float f);

// Vector versions.
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);
// Moves `current` in a straight line towards `target` by at most `maxDistanceDelta`.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
// The vector SmoothDamp: `maxSpeed` caps the length of the step, overshoot is tested along the
// line to the target.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& currentVelocity, float smoothTime,
                float maxSpeed, float deltaTime);

}  // namespace sl::Mathf
