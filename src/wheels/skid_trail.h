#pragma once
// The mark a sliding tyre leaves on the road: a strip of quads laid along the contact points, in
// world space. The quads live in a ring of fixed size, so over a long race the oldest marks go
// and memory stays put.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class Mesh;

class SkidTrail {
  public:
    explicit SkidTrail(size_t maxQuads = 256, float width = 0.26f);

    float lift = 0.02f;     // m above the contact, so the mark does not flicker into the road
    float minStep = 0.15f;  // m: a wheel spinning on the spot adds nothing until it has moved
    float maxStep = 4.0f;   // m: a longer jump (the car put back on the road) starts a new strip

    // The tyre touches `contact` now and is sliding; joins it to the last point of this strip.
    // Non-finite points are ignored.
    void AddPoint(const Vec3& contact);
    // The tyre grips again: the next point starts a new strip.
    void Break();
    void Clear();

    size_t quadCount() const { return count_; }
    size_t maxQuads() const { return ring_.size(); }
    float width() const { return width_; }
    // Bumped whenever a quad is added or the trail cleared.
    uint64_t version() const { return version_; }

    // Four vertices per quad, oldest first, facing up.
    void WriteMesh(Mesh& mesh) const;

  private:
    struct Quad {
        Vec3 fromLeft, fromRight, toLeft, toRight;
    };
    std::vector<Quad> ring_;
    size_t next_ = 0;   // where the next quad goes
    size_t count_ = 0;  // quads held, at most ring_.size()
    float width_;
    bool hasLast_ = false;  // a point of the current strip is waiting for the next
    bool hasEdge_ = false;  // ...and the strip already has an edge there
    Vec3 last_{0, 0, 0};
    Vec3 lastLeft_{0, 0, 0}, lastRight_{0, 0, 0};
    uint64_t version_ = 0;
};

}  // namespace sl
