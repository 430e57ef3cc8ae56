#pragma once
// Ray casts that are exact on boxes, spheres and capsules. Bullet's own ray test meets convex
// shapes by an iterative cast whose hit point wanders by up to a centimetre from step to step;
// a suspension that stands on such a ray shakes. Boxes, spheres and capsules (the usual ground,
// ramps and props) are intersected here in closed form; triangle meshes, terrains and hulls go
// through Bullet, whose triangle test is exact.
#include <btBulletCollisionCommon.h>

#include <functional>
#include <vector>

namespace sl {

struct ExactRayHit {
    const btCollisionObject* object = nullptr;
    int childIndex = -1;     // in a compound
    int triangleIndex = -1;  // on a triangle mesh or terrain
    float fraction = 1;      // 0 at the start of the ray, 1 at its end
    btVector3 normal{0, 0, 0};
};

using RayObjectFilter = std::function<bool(const btCollisionObject*)>;
using RayLeafFilter = std::function<bool(const btCollisionObject*, int childIndex)>;

// A ray that starts inside a box, sphere or capsule does not hit it. With `closestOnly`, `hits`
// holds at most the nearest hit; otherwise one hit per shape the ray crosses, unordered.
void RayTestExact(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  const RayObjectFilter& objectOk, const RayLeafFilter& leafOk, bool closestOnly,
                  std::vector<ExactRayHit>& hits);

}  // namespace sl
