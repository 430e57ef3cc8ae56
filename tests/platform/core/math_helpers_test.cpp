// Mathf, AnimationCurve, PerlinNoise and Random.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "platform/core/curve.h"
#include "platform/core/mathf.h"
#include "platform/core/noise.h"
#include "platform/core/random.h"

namespace sl {
namespace {

// --- Mathf ---

TEST(Mathf, ClampAndLerpTable) {
    // The calls run while the table is being built, so a row keeps only the result. The index
    // printed on failure is the way back to the call.
    struct Case {
        float got, want;
    };
    // SmoothStep at 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625 of the way, so 1.5625 out of
    // 10. InverseLerp also works with reversed ends, (12.5 - 20) / (10 - 20) = 0.75, and returns 0
    // for an empty range instead of dividing by zero. Repeat never returns the length itself: 720
    // wraps to 0, and -10 to 350. Sign counts both zeros as positive.
    const Case cases[] = {
        {Mathf::Clamp01(-0.5f), 0.0f},
        {Mathf::Clamp01(0.25f), 0.25f},
        {Mathf::Clamp01(7.0f), 1.0f},
        {Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f},
        {Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f},
        {Mathf::Clamp(2.0f, 0.0f, 3.0f), 2.0f},
        {static_cast<float>(Mathf::Clamp(12, 0, 10)), 10.0f},
        {Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f},
        {Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f},
        {Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f},
        {Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f},
        {Mathf::LerpUnclamped(10.0f, 20.0f, -1.0f), 0.0f},
        {Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f},
        {Mathf::InverseLerp(10.0f, 20.0f, 25.0f), 1.0f},
        {Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f},
        {Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f},
        {Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
        {Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f},
        {Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
        {Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f},
        {Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
        {Mathf::Repeat(370.0f, 360.0f), 10.0f},
        {Mathf::Repeat(-10.0f, 360.0f), 350.0f},
        {Mathf::Repeat(720.0f, 360.0f), 0.0f},
        {Mathf::PingPong(0.5f, 1.0f), 0.5f},
        {Mathf::PingPong(1.5f, 1.0f), 0.5f},
        {Mathf::PingPong(2.0f, 1.0f), 0.0f},
        {Mathf::PingPong(3.0f, 2.0f), 1.0f},
        {Mathf::Sign(0.0f), 1.0f},
        {Mathf::Sign(-0.0f), 1.0f},
        {Mathf::Sign(3.0f), 1.0f},
        {Mathf::Sign(-0.001f), -1.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FLOAT_EQ(cases[i].got, cases[i].want) << "case " << i;
    }
}

TEST(Mathf, AngleTable) {
    struct Case {
        float got, want;
    };
    // Half a turn is reported as +180 from either side. Interpolated results are not wrapped back
    // into one turn: from 350 to 10 the short way is +20, so halfway is 350 + 10 = 360. A step
    // towards 730 from 0 sees only the remaining 10 degrees and moves 5 of them.
    const Case cases[] = {
        {Mathf::DeltaAngle(0, 90), 90},
        {Mathf::DeltaAngle(0, 270), -90},
        {Mathf::DeltaAngle(350, 10), 20},
        {Mathf::DeltaAngle(10, 350), -20},
        {Mathf::DeltaAngle(0, 180), 180},
        {Mathf::DeltaAngle(0, -180), 180},
        {Mathf::DeltaAngle(0, 540), 180},
        {Mathf::DeltaAngle(720, 45), 45},
        {Mathf::DeltaAngle(-720, -45), -45},
        {Mathf::DeltaAngle(30, 30 + 3600), 0},
        {Mathf::LerpAngle(350, 10, 0.5f), 360},
        {Mathf::LerpAngle(10, 350, 0.5f), 0},
        {Mathf::LerpAngle(0, 90, 2.0f), 90},
        // The short way round, crossing 0/360 in either direction.
        {Mathf::MoveTowardsAngle(350, 10, 5), 355},
        {Mathf::MoveTowardsAngle(10, 350, 5), 5},
        {Mathf::MoveTowardsAngle(0, 730, 5), 5},
        // Within reach: the caller's own target comes back, not an equivalent angle.
        {Mathf::MoveTowardsAngle(350, 10, 30), 10},
        {Mathf::MoveTowardsAngle(0, 370, 20), 370},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FLOAT_EQ(cases[i].got, cases[i].want) << "case " << i;
    }
    // Sweeps start and end angles over several turns of both signs, with uneven steps so that the
    // pairs rarely fall on round differences.
    for (float a = -1000; a <= 1000; a += 37.3f) {
        for (float b = -1000; b <= 1000; b += 41.1f) {
            float d = Mathf::DeltaAngle(a, b);
            ASSERT_GE(d, -180.0f);
            ASSERT_LE(d, 180.0f);
        }
    }
}

TEST(Mathf, Approximately) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

// SmoothDamp takes velocity by reference and updates it, so the same variable must be handed back
// each frame; a fresh one would restart the motion from rest. Comparing absolute values lets the
// same checks serve the positive and the negative target.
TEST(Mathf, SmoothDampReachesTargetWithoutOvershoot) {
    for (float target : {10.0f, -10.0f}) {
        SCOPED_TRACE(target);
        float x = 0.0f;
        float velocity = 0.0f;
        float previous = x;
        for (int frame = 0; frame < 300; ++frame) {  // 5 s at 60 Hz
            x = Mathf::SmoothDamp(x, target, velocity, 0.3f, Mathf::kInfinity, 1.0f / 60.0f);
            ASSERT_LE(std::fabs(x), std::fabs(target)) << "frame " << frame;
            ASSERT_GE(std::fabs(x), std::fabs(previous)) << "frame " << frame;  // monotone
            previous = x;
        }
        EXPECT_NEAR(x, target, 1e-3f);
    }
    // One very long step from rest lands just short of the target.
    float velocity = 0.0f;
    float x = Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.05f, Mathf::kInfinity, 1.0f);
    EXPECT_LE(x, 1.0f);
    EXPECT_GT(x, 0.99f);
    // A velocity towards the target that would carry it through: it stops on it, at rest.
    velocity = 100.0f;
    // At 100 units a second for 0.1 s the value would travel about 10 units towards a target 1
    // unit away. The result must be the exact target, and the velocity is cleared so that the next
    // frame does not carry it past.
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, Mathf::kInfinity, 0.1f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(Mathf, SmoothDampMaxSpeedAndZeroTime) {
    float x = 0.0f;
    float velocity = 0.0f;
    // Sixty frames make one second, so a speed limit of 2 allows about 2 units although the target
    // is 100 away.
    for (int frame = 0; frame < 60; ++frame) {
        x = Mathf::SmoothDamp(x, 100.0f, velocity, 0.5f, 2.0f, 1.0f / 60.0f);
    }
    EXPECT_GT(x, 0.5f);
    EXPECT_LT(x, 2.0f);  // at most about 2 units in one second
    float before = x;
    float velocityBefore = velocity;
    // A zero time step, as in a paused game, must leave both value and velocity alone. Dividing by
    // the step would put infinity or NaN into the velocity, and it would stay there.
    EXPECT_EQ(Mathf::SmoothDamp(x, 100.0f, velocity, 0.5f, 2.0f, 0.0f), before);
    EXPECT_EQ(velocity, velocityBefore);
}

// From 350 to 10 the short way is 20 degrees upwards, so the motion ends at 370 and not at 10. The
// result is fed back unwrapped, and the remaining difference stays small even after the angle has
// passed 360.
TEST(Mathf, SmoothDampAngleTakesTheShortWay) {
    float angle = 350.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        angle =
            Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.2f, Mathf::kInfinity, 1.0f / 60.0f);
        ASSERT_GE(angle, 350.0f);
        ASSERT_LE(angle, 370.0f);
    }
    EXPECT_NEAR(angle, 370.0f, 1e-3f);
}

TEST(Mathf, VectorVersions) {
    Vec3 a(0, 0, 0);
    Vec3 b(10, 20, -30);
    EXPECT_EQ(Mathf::Lerp(a, b, 0.5f), Vec3(5, 10, -15));
    EXPECT_EQ(Mathf::Lerp(a, b, 3.0f), b);
    EXPECT_EQ(Mathf::LerpUnclamped(a, b, -1.0f), Vec3(-10, -20, 30));

    // The vector (3, 4, 0) has length 5, so a step of 1 covers a fifth of it: (0.6, 0.8, 0).
    Vec3 step = Mathf::MoveTowards(Vec3(0, 0, 0), Vec3(3, 4, 0), 1.0f);
    EXPECT_FLOAT_EQ(step.x, 0.6f);
    EXPECT_FLOAT_EQ(step.y, 0.8f);
    // A step equal to the distance returns the target itself. The line below has zero distance,
    // where normalising the direction would divide by zero.
    EXPECT_EQ(Mathf::MoveTowards(Vec3(0, 0, 0), Vec3(3, 4, 0), 5.0f), Vec3(3, 4, 0));
    EXPECT_EQ(Mathf::MoveTowards(Vec3(1, 1, 1), Vec3(1, 1, 1), 0.0f), Vec3(1, 1, 1));

    // This target is 13 units from the origin and has components of both signs, so an error on a
    // single axis shows up in the distance.
    Vec3 target(3, -4, 12);
    Vec3 p(0, 0, 0);
    Vec3 velocity(0, 0, 0);
    float previousDistance = glm::length(target - p);
    for (int frame = 0; frame < 300; ++frame) {
        p = Mathf::SmoothDamp(p, target, velocity, 0.3f, Mathf::kInfinity, 1.0f / 60.0f);
        float distance = glm::length(target - p);
        // The small allowance absorbs rounding in the length once the point has nearly arrived.
        ASSERT_LE(distance, previousDistance + 1e-5f);
        // Never past the target along the line towards it.
        ASSERT_LE(glm::dot(p - target, target), 1e-4f);
        previousDistance = distance;
    }
    EXPECT_NEAR(glm::length(target - p), 0.0f, 1e-3f);
    // At 100 times the target per second, 0.1 s would carry the point to ten times the target. As
    // with single floats, it must stop exactly there with no velocity left.
    velocity = target * 100.0f;
    EXPECT_EQ(Mathf::SmoothDamp(Vec3(0), target, velocity, 0.3f, Mathf::kInfinity, 0.1f), target);
    EXPECT_EQ(velocity, Vec3(0));
}

// --- AnimationCurve ---

TEST(AnimationCurve, HermiteAtKeysMidpointsAndClampedEnds) {
    // Hand-computed: keys (0, 1, out 2) and (2, 5, in -1); dt = 2 so m0 = 4, m1 = -2.
    // At t = 0.5 (s = 0.25): h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = -0.046875
    //   -> 0.84375 + 0.5625 + 0.78125 + 0.09375 = 2.28125.
    // At t = 1 (s = 0.5): 0.5 * 1 + 0.125 * 4 + 0.5 * 5 - 0.125 * -2 = 3.75.
    AnimationCurve curve({Keyframe{0, 1, 0, 2}, Keyframe{2, 5, -1, 0}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 2.28125f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 3.75f);
    // Outside the keys the curve holds the end values. The tangents do not extend it, although the
    // first key has an outgoing slope of 2.
    EXPECT_FLOAT_EQ(curve.Evaluate(-3.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(99.0f), 5.0f);
}

TEST(AnimationCurve, EmptySingleAndHelpers) {
    // A curve without keys evaluates to 0. With a single key its value holds everywhere, and the
    // tangents of 10 have no effect.
    EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
    AnimationCurve one({Keyframe{4, 7, 10, 10}});
    EXPECT_EQ(one.Evaluate(-100.0f), 7.0f);
    EXPECT_EQ(one.Evaluate(4.0f), 7.0f);
    EXPECT_EQ(one.Evaluate(100.0f), 7.0f);

    // The slope is 10 / 2 = 5, so between the ends the curve must equal 5 * t, and past the last
    // key it stays at 10.
    AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 10);
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f, 2.0f}) EXPECT_FLOAT_EQ(line.Evaluate(t), 5.0f * t);
    EXPECT_EQ(line.Evaluate(3.0f), 10.0f);
    // Equal start and end times leave no span to divide by, and keys cannot share a time, so just
    // one key is made.
    EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 9).length(), 1);

    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3

    AnimationCurve constant = AnimationCurve::Constant(0, 5, 3);
    EXPECT_EQ(constant.Evaluate(-1.0f), 3.0f);
    EXPECT_EQ(constant.Evaluate(2.5f), 3.0f);
    EXPECT_EQ(constant.Evaluate(6.0f), 3.0f);
}

// Putting an infinite tangent into the Hermite formula would give infinity or NaN. Instead the
// left value holds until the right key's time is reached exactly.
TEST(AnimationCurve, InfiniteTangentIsAStep) {
    float inf = std::numeric_limits<float>::infinity();
    AnimationCurve steps({Keyframe{0, 1, 0, inf}, Keyframe{1, 2, inf, 0}});
    EXPECT_EQ(steps.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(steps.Evaluate(0.999f), 1.0f);
    EXPECT_EQ(steps.Evaluate(1.0f), 2.0f);
}

// AddKey and MoveKey return the index where the key ended up, because keys stay sorted by time and
// an edit can shift them. Indices kept from before an edit may therefore point to another key.
TEST(AnimationCurve, EditingKeys) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Keyframe{2, 20, 0, 0}), 0);
    // Time 0 sorts before the existing key at 2, so the new key takes index 0 and the older one
    // moves to 1.
    EXPECT_EQ(curve.AddKey(Keyframe{0, 0, 0, 0}), 0);
    EXPECT_EQ(curve.AddKey(Keyframe{1, 10, 0, 0}), 1);
    EXPECT_EQ(curve.AddKey(Keyframe{1, 99, 0, 0}), -1);  // time taken
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[2].value, 20.0f);

    // Moved past its neighbour: re-sorted.
    int moved = curve.MoveKey(0, Keyframe{3, 30, 0, 0});
    // The times were 0, 1, 2. Moving the first to 3 leaves 1, 2, 3, so the moved key is now last.
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(curve.keys()[0].time, 1.0f);
    EXPECT_EQ(curve.keys()[2].time, 3.0f);
    // Onto another key's time: keeps its own time.
    moved = curve.MoveKey(0, Keyframe{2, 11, 0, 0});
    EXPECT_EQ(moved, 0);
    // Only the time is refused: the key stays at 1 but takes the new value 11. Two keys at one
    // time would leave a span of zero length to interpolate over.
    EXPECT_EQ(curve.keys()[0], (Keyframe{1, 11, 0, 0}));
    EXPECT_THROW(curve.MoveKey(3, Keyframe{}), std::out_of_range);

    curve.RemoveKey(1);
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve.keys()[1].time, 3.0f);

    // SetKeys accepts keys in any order and sorts them itself.
    curve.SetKeys({Keyframe{5, 1, 0, 0}, Keyframe{-1, 2, 0, 0}, Keyframe{2, 3, 0, 0}});
    EXPECT_EQ(curve.keys()[0].time, -1.0f);
    EXPECT_EQ(curve.keys()[1].time, 2.0f);
    EXPECT_EQ(curve.keys()[2].time, 5.0f);
}

TEST(AnimationCurve, SmoothTangents) {
    AnimationCurve curve({Keyframe{0, 0, 0, 0}, Keyframe{1, 2, 0, 0}, Keyframe{3, 0, 0, 0}});
    // The slopes are (2 - 0) / 1 = 2 on the left and (0 - 2) / 2 = -1 on the right. Weight 0
    // averages them to 0.5, weight 1 takes the left slope alone and weight -1 the right one.
    curve.SmoothTangents(1, 0.0f);  // left slope 2, right slope -1
    EXPECT_FLOAT_EQ(curve.keys()[1].inTangent, 0.5f);
    EXPECT_FLOAT_EQ(curve.keys()[1].outTangent, 0.5f);
    curve.SmoothTangents(1, 1.0f);
    EXPECT_FLOAT_EQ(curve.keys()[1].outTangent, 2.0f);
    curve.SmoothTangents(1, -1.0f);
    EXPECT_FLOAT_EQ(curve.keys()[1].outTangent, -1.0f);
    // An end key has a neighbour on one side only, so that side's slope is used without averaging.
    curve.SmoothTangents(0, 0.0f);
    EXPECT_FLOAT_EQ(curve.keys()[0].outTangent, 2.0f);
    curve.SmoothTangents(2, 0.0f);
    EXPECT_FLOAT_EQ(curve.keys()[2].inTangent, -1.0f);

    // AddKey(time, value) smooths the new key against its neighbours.
    AnimationCurve added = AnimationCurve::Linear(0, 0, 2, 4);
    int index = added.AddKey(1.0f, 1.0f);  // left slope 1, right slope 3
    ASSERT_EQ(index, 1);
    EXPECT_FLOAT_EQ(added.keys()[1].inTangent, 2.0f);
    EXPECT_FLOAT_EQ(added.Evaluate(1.0f), 1.0f);
}

// --- PerlinNoise ---

TEST(PerlinNoise, HalfAtLatticePoints) {
    // Gradient noise is zero at whole coordinates, which maps to the middle of the 0 to 1 range.
    // The sweep includes negative numbers and goes past the 256-unit period, where wrapping a
    // lattice index could go wrong.
    for (int x = -300; x <= 300; x += 7) {
        for (int y = -300; y <= 300; y += 11) {
            ASSERT_EQ(PerlinNoise(static_cast<float>(x), static_cast<float>(y)), 0.5f);
        }
    }
}

// Samples a fine grid once and tests two kinds of property: limits that hold at each point, and
// statistics that rule out a flat or lopsided result.
TEST(PerlinNoise, DeterministicInRangeSmoothAndVaried) {
    double sum = 0.0;
    double sumSq = 0.0;
    int n = 0;
    float lo = 1.0f;
    float hi = 0.0f;
    for (float x = -20.0f; x < 20.0f; x += 0.173f) {
        for (float y = -20.0f; y < 20.0f; y += 0.191f) {
            float v = PerlinNoise(x, y);
            ASSERT_EQ(v, PerlinNoise(x, y));
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            // Smooth: a small move gives a small change (the gradient is bounded).
            ASSERT_LE(std::fabs(PerlinNoise(x + 1e-3f, y) - v), 5e-3f);
            // A move of 0.001 may change the value by at most 0.005, so a jump at a cell border
            // would be caught along either axis.
            ASSERT_LE(std::fabs(PerlinNoise(x, y + 1e-3f) - v), 5e-3f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            sumSq += static_cast<double>(v) * v;
            ++n;
        }
    }
    double mean = sum / n;
    // Standard deviation from running sums, the root of the mean square minus the squared mean.
    // The sums are doubles so that tens of thousands of small additions do not lose precision.
    double spread = std::sqrt(sumSq / n - mean * mean);
    EXPECT_NEAR(mean, 0.5, 0.05);
    EXPECT_GT(spread, 0.05);
    EXPECT_LT(lo, 0.25f);
    EXPECT_GT(hi, 0.75f);
    // Repeats every 256 units.
    EXPECT_EQ(PerlinNoise(3.25f, 7.75f), PerlinNoise(3.25f + 256.0f, 7.75f - 512.0f));
    // Pinned values (from an independent implementation of the same noise): the same on every
    // machine and build.
    EXPECT_FLOAT_EQ(PerlinNoise(0.5f, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(PerlinNoise(1.3f, 2.7f), 0.80815396f);
    EXPECT_FLOAT_EQ(PerlinNoise(-4.2f, 9.9f), 0.38909948f);
    EXPECT_FLOAT_EQ(PerlinNoise(100.25f, -33.75f), 0.33752108f);
    // NaN belongs to no lattice cell and 1e30 is too large for an int, so neither can be turned
    // into a table index directly. Both give the middle value.
    EXPECT_EQ(PerlinNoise(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.5f);
    EXPECT_EQ(PerlinNoise(1e30f, -1e30f), 0.5f);
}

// --- Random ---

TEST(Random, MatchesTheReferenceGenerator) {
    // xoshiro256** seeded through splitmix64, computed by an independent implementation.
    Random zero(0);
    // These are successive draws from one generator, so the order of the lines matters. Seed 0 is
    // worth its own check because xoshiro would return zeros forever from an all-zero state;
    // splitmix64 has to spread the seed first.
    EXPECT_EQ(zero.NextUInt64(), 0x99ec5f36cb75f2b4ULL);
    EXPECT_EQ(zero.NextUInt64(), 0xbf6e1f784956452aULL);
    EXPECT_EQ(zero.NextUInt64(), 0x1a5f849d4933e6e0ULL);
    EXPECT_EQ(zero.NextUInt64(), 0x6aa594f1262d2d2cULL);
    Random r(42);
    EXPECT_EQ(r.NextUInt64(), 0x15780b2e0c2ec716ULL);
    EXPECT_EQ(r.NextUInt64(), 0x6104d9866d113a7eULL);
    EXPECT_EQ(r.NextUInt64(), 0xae17533239e499a1ULL);
    EXPECT_EQ(r.NextUInt64(), 0xecb8ad4703b360a1ULL);
}

TEST(Random, SameSeedSameSequence) {
    Random a(1234);
    Random b(1234);
    Random c(1235);
    int differences = 0;
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i) {
        float va = a.Range(-5.0f, 5.0f);
        // Both generators must make the same kinds of draw in the same order, as each call
        // advances the state.
        ASSERT_EQ(va, b.Range(-5.0f, 5.0f));
        ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        if (va != c.Range(-5.0f, 5.0f)) ++differences;
        // The result is dropped; the draw keeps c in step with a, so the two sequences are
        // compared at like positions.
        c.Range(0, 1000);
        first.push_back(va);
    }
    // Neighbouring seeds must give unrelated sequences. At most 9 of the 1000 floats may agree by
    // chance.
    EXPECT_GT(differences, 990);
    // Seeding again must replace the whole state, with nothing left of the 2000 draws already
    // made.
    a.Seed(1234);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.Range(-5.0f, 5.0f), first[static_cast<size_t>(i)]);
        // Repeats the integer draw that stood between the floats the first time; without it the
        // floats would no longer line up with those stored.
        a.Range(0, 1000);
    }
}

TEST(Random, IntRangeExcludesMaxAndCoversRange) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        int v = r.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // The range [-3, 4) holds seven integers, and all of them must turn up.
    EXPECT_EQ(seen.size(), 7u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(r.Range(0, 1), 0);
    // An empty or reversed range returns the first argument instead of failing.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    // The width of this range is 2^32 - 1, which overflows int, so it has to be computed in a
    // wider or unsigned type.
    int lo = std::numeric_limits<int>::min();
    int hi = std::numeric_limits<int>::max();
    for (int i = 0; i < 1000; ++i) ASSERT_LT(r.Range(lo, hi), hi);
    // Roughly even: each of 10 buckets within 10% of its share.
    int counts[10] = {};
    // With 100000 draws a bucket should hold about 10000 and normally strays by only around 100,
    // so the allowance of 1000 is wide for an even generator.
    for (int i = 0; i < 100000; ++i) ++counts[r.Range(0, 10)];
    for (int count : counts) EXPECT_NEAR(count, 10000, 1000);
}

TEST(Random, FloatRangeWithinBoundsBothWays) {
    Random r(99);
    // The bounds start crossed over, so the first draw replaces at least one of them and the later
    // checks rest on values really drawn.
    float lo = 1.0f;
    float hi = 0.0f;
    for (int i = 0; i < 100000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float f = r.Range(-0.1f, 0.7f);
        ASSERT_GE(f, -0.1f);
        ASSERT_LE(f, 0.7f);
        // Float ranges accept their ends in either order and may include both, unlike integer
        // ranges, which exclude the maximum.
        float reversed = r.Range(3.0f, -2.0f);
        ASSERT_GE(reversed, -2.0f);
        ASSERT_LE(reversed, 3.0f);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    // The distance between these limits is twice the largest float and overflows to infinity, so
    // computing min + t * (max - min) directly would not stay finite.
    float big = r.Range(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isfinite(big));
}

TEST(Random, CircleAndSphere) {
    Random r(5);
    Vec3 sum(0);
    for (int i = 0; i < 20000; ++i) {
        Vec2 c = r.InsideUnitCircle();
        ASSERT_LE(c.x * c.x + c.y * c.y, 1.0f);
        Vec3 s = r.InsideUnitSphere();
        ASSERT_LE(glm::dot(s, s), 1.0f);
        Vec3 on = r.OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        sum += on;
    }
    // Evenly spread directions cancel out. For 20000 unit vectors the average has a length near
    // 0.007, so 0.05 allows for chance but exposes a bias towards one side.
    EXPECT_LT(glm::length(sum / 20000.0f), 0.05f);
}

// The address check shows that each call returns the same object. Seeding through one reference
// therefore affects everyone who draws from it, and the next draw through another call matches a
// local generator with that seed.
TEST(Random, GlobalInstanceIsShared) {
    Random& g = GlobalRandom();
    EXPECT_EQ(&g, &GlobalRandom());
    g.Seed(77);
    Random local(77);
    EXPECT_EQ(GlobalRandom().Range(0, 1 << 30), local.Range(0, 1 << 30));
}

}  // namespace
}  // namespace sl
