#pragma once
// What a camera (or the sun's shadow box) can see, as six planes, and boxes tested against it.
// The renderer skips whatever lies wholly outside; the test is conservative, so a box near a
// corner may be kept although it is not seen, but a box with any part inside is never dropped.
#include <array>

#include "platform/core/math_types.h"
#include "platform/render/mesh.h"

namespace sl {

class Frustum {
  public:
    // The planes of a view-projection matrix whose clip depth runs −1..1 (what the cameras and the
    // shadow pass use). Points p with dot(plane.xyz, p) + plane.w ≥ 0 lie inside each plane.
    static Frustum FromViewProjection(const Mat4& viewProj);

    // False only when the box lies wholly outside one of the planes.
    bool Intersects(const Bounds& box) const;

    const std::array<Vec4, 6>& planes() const { return planes_; }

  private:
    std::array<Vec4, 6> planes_{};
};

// The axis-aligned box holding `local` after `model` has placed, turned and scaled it.
Bounds TransformBounds(const Bounds& local, const Mat4& model);
// The smallest box holding both.
Bounds Union(const Bounds& a, const Bounds& b);

}  // namespace sl
