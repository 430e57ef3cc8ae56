#pragma once
// Seeded random numbers that are the same on every machine and standard library: the generator
// (xoshiro256**, seeded through splitmix64) and every mapping onto ranges are our own code, and
// no std distribution is involved. A copy of a Random continues the same sequence on its own.
#include <array>
#include <cstdint>

#include "platform/core/math_types.h"

namespace sl {

class Random {
  public:
    static constexpr uint64_t kDefaultSeed = 0;

    Random() : Random(kDefaultSeed) {}
    explicit Random(uint64_t seed) { Seed(seed); }
    // Restarts the sequence; the same seed always gives the same sequence.
    void Seed(uint64_t seed);

    // The raw generator.
    uint64_t NextUInt64();
    uint32_t NextUInt32() { return static_cast<uint32_t>(NextUInt64() >> 32); }

    // A whole number in [min, max): `max` itself never comes out. Returns min when max <= min.
    // Every value of the range is equally likely.
    int Range(int min, int max);
    // A number between min and max, both ends included (in 2^24 even steps). The ends may be
    // given in either order.
    float Range(float min, float max);
    // A number in [0, 1], both ends included.
    float Value();

    // A point inside or on the circle of radius 1 (uniform over its area).
    Vec2 InsideUnitCircle();
    // A point inside or on the sphere of radius 1 (uniform over its volume).
    Vec3 InsideUnitSphere();
    // A point on the sphere of radius 1 (uniform over its surface).
    Vec3 OnUnitSphere();

    // The generator's whole state, to continue a sequence elsewhere (replays start from it).
    std::array<uint64_t, 4> State() const { return {state_[0], state_[1], state_[2], state_[3]}; }
    void SetState(const std::array<uint64_t, 4>& s) {
        for (int i = 0; i < 4; ++i) state_[i] = s[i];
    }

  private:
    uint64_t state_[4];
};

// The process-wide generator that game code draws from. The engine seeds it once at start (from
// --seed, kDefaultSeed otherwise), so a headless run repeats exactly. Main thread only.
Random& GlobalRandom();

}  // namespace sl
