#pragma once
// Ray casts that are exact on boxes, spheres and capsules. Bullet's own ray test meets convex
// shapes by an iterative cast whose hit point wanders by up to a centimetre from step to step;
// a suspension that stands on such a ray shakes. Boxes, spheres and capsules (the usual ground,
// ramps and props) are intersected here in closed form; triangle meshes, terrains and hulls go
// through Bullet, whose triangle test is exact.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace sl {

// A callable passed down a call without being copied or stored: no allocation, unlike
// std::function (the wheels cast several rays per car every step). Valid only during the call.
template <class Sig>
class CallRef;
template <class R, class... A>
class CallRef<R(A...)> {
  public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CallRef>)
        CallRef(F&& f)  // NOLINT: converts from any callable, like std::function
        : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(a...);
          }) {}
    R operator()(A... a) const { return call_(obj_, a...); }

  private:
    void* obj_;
    R (*call_)(void*, A...);
};

struct ExactRayHit {
    const btCollisionObject* object = nullptr;
    int childIndex = -1;     // in a compound
    int triangleIndex = -1;  // on a triangle mesh or terrain
    float fraction = 1;      // 0 at the start of the ray, 1 at its end
    btVector3 normal{0, 0, 0};
};

using RayObjectFilter = CallRef<bool(const btCollisionObject*)>;
using RayLeafFilter = CallRef<bool(const btCollisionObject*, int childIndex)>;

// A ray that starts inside a box, sphere or capsule does not hit it. With `closestOnly`, `hits`
// holds at most the nearest hit; otherwise one hit per shape the ray crosses, unordered.
// Allocates nothing once `hits` has room.
void RayTestExact(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  const RayObjectFilter& objectOk, const RayLeafFilter& leafOk, bool closestOnly,
                  std::vector<ExactRayHit>& hits);

// The objects whose bounds meet the box [lo, hi] and pass `objectOk`, appended to `out` in the
// broadphase's order. Several short rays close together (a car's wheels) share one such
// query and test only what it found (RayTestObjects).
void AabbCandidates(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
                    const RayObjectFilter& objectOk, std::vector<const btCollisionObject*>& out);
// RayTestExact over the given objects instead of the whole world (each still passes
// `objectOk`; one whose bounds the ray's do not meet is skipped).
void RayTestObjects(const btVector3& from, const btVector3& to,
                    const btCollisionObject* const* objects, size_t count,
                    const RayObjectFilter& objectOk, const RayLeafFilter& leafOk, bool closestOnly,
                    std::vector<ExactRayHit>& hits);

}  // namespace sl
