#include "platform/core/random.h"

#include <cmath>

namespace sl {
namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

constexpr uint32_t kFloatSteps = (1u << 24) - 1;  // Value() is k / kFloatSteps, k in 0..kFloatSteps

}  // namespace

void Random::Seed(uint64_t seed) {
    // splitmix64 never yields four zero words in a row, so the state is never all zero.
    uint64_t x = seed;
    for (uint64_t& word : state_) word = SplitMix64(x);
}

uint64_t Random::NextUInt64() {
    // xoshiro256** 1.0 (Blackman and Vigna).
    uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The span fits 32 bits even for [INT32_MIN, INT32_MAX).
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Lemire's multiply-and-reject: unbiased, and usually a single draw.
    uint64_t m = static_cast<uint64_t>(NextUInt32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

float Random::Value() {
    uint32_t k = static_cast<uint32_t>(NextUInt64() >> 40);  // 24 bits
    return static_cast<float>(k) / static_cast<float>(kFloatSteps);
}

float Random::Range(float min, float max) {
    float t = Value();
    // The ends come out exactly, whatever rounding the arithmetic below would do.
    if (t == 0.0f) return min;
    if (t == 1.0f) return max;
    // In double so that a span such as [-FLT_MAX, FLT_MAX] does not overflow.
    double r = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
    float lo = min < max ? min : max;
    float hi = min < max ? max : min;
    float f = static_cast<float>(r);
    if (f < lo) return lo;
    if (f > hi) return hi;
    return f;
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        float x = Value() * 2.0f - 1.0f;
        float y = Value() * 2.0f - 1.0f;
        if (x * x + y * y <= 1.0f) return Vec2(x, y);
    }
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        float x = Value() * 2.0f - 1.0f;
        float y = Value() * 2.0f - 1.0f;
        float z = Value() * 2.0f - 1.0f;
        if (x * x + y * y + z * z <= 1.0f) return Vec3(x, y, z);
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        Vec3 v = InsideUnitSphere();
        float sqrLength = v.x * v.x + v.y * v.y + v.z * v.z;
        // Points very near the centre have no reliable direction.
        if (sqrLength > 1e-6f) return v / std::sqrt(sqrLength);
    }
}

Random& GlobalRandom() {
    static Random instance(Random::kDefaultSeed);
    return instance;
}

}  // namespace sl
