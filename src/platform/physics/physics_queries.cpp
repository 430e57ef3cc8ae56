// Ray casts, sphere casts and overlap tests against the physics world.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/physics/exact_ray.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_system.h"

namespace sl {
namespace {

// Rays longer than this are cut here: Bullet needs a finite end point (m).
constexpr float kMaxRayLength = 100000.0f;

// False for NaN as well as for both infinities in any component.
bool FiniteVec(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks the arguments shared by the ray and sphere casts and returns the direction at unit
// length. maxDistance is also an output: it comes back cut to kMaxRayLength, and callers must go
// on with that value, because hit distances are worked out as a fraction of it.
Vec3 CheckRay(const char* what, const Vec3& origin, const Vec3& direction, float& maxDistance) {
    if (!FiniteVec(origin))
        throw std::invalid_argument(std::string(what) + " origin must be finite");
    if (!FiniteVec(direction) || glm::length(direction) < 1e-12f)
        throw std::invalid_argument(std::string(what) + " direction must be finite and not zero");
    // NaN needs its own test, since NaN < 0 is false. Zero passes.
    if (std::isnan(maxDistance) || maxDistance < 0)
        throw std::invalid_argument(std::string(what) + " maxDistance must not be negative");
    // An infinite distance is allowed and becomes 100000 here.
    maxDistance = std::min(maxDistance, kMaxRayLength);
    return glm::normalize(direction);
}

// The collider must not be null. A direction-independent distance is expected: metres along the
// unit ray, not a fraction.
RaycastHit MakeHit(Collider* c, const Vec3& point, const Vec3& normal, float distance, int tri) {
    RaycastHit h;
    h.point = point;
    // A zero normal is passed on as it is; normalizing it would divide by zero and fill the hit
    // with NaN.
    h.normal = glm::length(normal) > 0 ? glm::normalize(normal) : normal;
    h.distance = distance;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.transform = &c->transform();
    h.triangleIndex = tri;
    return h;
}

}  // namespace

// The filter behind every query here, handed to the casts and overlaps as a callback. Layer 3 with
// mask 8 passes, as (8 >> 3) & 1 is 1; with mask 4 it gives 0 and the collider is skipped.
bool PhysicsSystem::Accepts(const Collider& c, uint32_t layerMask,
                            QueryTriggerInteraction q) const {
    int layer = c.gameObject().layer();
    // The range test must come before the shift, which is undefined for a negative count or one as
    // wide as the mask.
    if (layer < 0 || layer >= kLayerCount || !((layerMask >> layer) & 1u)) return false;
    // Ignore always refuses triggers and UseGlobal leaves it to queriesHitTriggers; any other
    // value lets them through.
    if (c.isTrigger()) {
        if (q == QueryTriggerInteraction::Ignore) return false;
        if (q == QueryTriggerInteraction::UseGlobal && !queriesHitTriggers) return false;
    }
    return true;
}

namespace {

// Keeps the nearest accepted collider of a convex sweep, next to the point, normal and fraction
// that Bullet's base class stores.
struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, std::function<bool(Collider*)> accept)
        : ClosestConvexResultCallback(from, to), accept_(std::move(accept)) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btCollisionObject* obj = r.m_hitCollisionObject;
        auto* tag = static_cast<const ProxyTag*>(obj->getUserPointer());
        // Bullet uses this one field for two things: the child index when a compound was hit, the
        // triangle index when a mesh was. The tag tells which, as a body's tag has no collider of
        // its own.
        int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = ColliderFromObject(obj, tag && !tag->collider ? part : -1);
        // A refused hit leaves the closest fraction alone, so a trigger in front does not hide an
        // accepted wall behind it.
        if (!c || !accept_(c)) return m_closestHitFraction;
        collider = c;
        // For a body the number was a child index, so no triangle is reported.
        triangle = tag && tag->collider ? part : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    Collider* collider = nullptr;
    int triangle = -1;

  private:
    std::function<bool(Collider*)> accept_;
};

// Collects each accepted collider that touches the query shape, once, in the order Bullet reports
// them; Overlap sorts them afterwards.
struct OverlapCollect : btCollisionWorld::ContactResultCallback {
    explicit OverlapCollect(std::function<bool(Collider*)> accept) : accept_(std::move(accept)) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports points that are close but still apart. A distance of exactly 0
        // counts as touching.
        if (cp.getDistance() > 0) return 0;
        // One side is the query object (no tag); the other is what it touches.
        const btCollisionObject* o0 = w0->getCollisionObject();
        const btCollisionObject* o1 = w1->getCollisionObject();
        // The query object can arrive on either side, so the side carrying a tag is picked,
        // together with its own child index.
        bool first = o0->getUserPointer() != nullptr;
        const btCollisionObject* obj = first ? o0 : o1;
        int index = first ? i0 : i1;
        auto* tag = static_cast<const ProxyTag*>(obj->getUserPointer());
        Collider* c = ColliderFromObject(obj, tag && !tag->collider ? index : -1);
        // A collider often yields several contact points, hence the search before adding.
        if (c && accept_(c) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
    std::vector<Collider*> found;

  private:
    std::function<bool(Collider*)> accept_;
};

}  // namespace

namespace {

// Hits of a ray on accepted colliders (a compound's children one by one).
std::vector<RaycastHit> CastRay(btCollisionWorld& world, const Vec3& origin, const Vec3& dir,
                                float maxDistance, bool closestOnly,
                                const std::function<bool(Collider*)>& accept) {
    // The end point lies exactly maxDistance along the unit direction, so a fraction of 0.2 on a
    // 250 m ray means 50 m.
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    std::vector<ExactRayHit> raw;
    RayTestExact(
        world, from, to, [](const btCollisionObject* o) { return o->getUserPointer() != nullptr; },
        [&](const btCollisionObject* o, int child) {
            // The filter runs inside the ray test, not on its results: with closestOnly set,
            // filtering afterwards could lose an accepted collider that lies behind a refused one.
            Collider* c = ColliderFromObject(o, child);
            return c && accept(c);
        },
        closestOnly, raw);
    std::vector<RaycastHit> out;
    for (const ExactRayHit& h : raw) {
        float d = h.fraction * maxDistance;
        out.push_back(MakeHit(ColliderFromObject(h.object, h.childIndex), origin + dir * d,
                              FromBt(h.normal), d, h.triangleIndex));
    }
    return out;
}

}  // namespace

// Returns false and leaves hit untouched when nothing accepted is met. Bad arguments throw before
// the world is synced.
bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                            float maxDistance, uint32_t layerMask, QueryTriggerInteraction q) {
    Vec3 dir = CheckRay("Raycast", origin, direction, maxDistance);
    // Brings in colliders and poses changed since the last step, so the ray meets the scene as it
    // stands now.
    Sync();
    auto hits = CastRay(world_->world, origin, dir, maxDistance, true,
                        [&](Collider* c) { return Accepts(*c, layerMask, q); });
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                            uint32_t layerMask, QueryTriggerInteraction q) {
    RaycastHit unused;
    return Raycast(origin, direction, unused, maxDistance, layerMask, q);
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                  float maxDistance, uint32_t layerMask,
                                                  QueryTriggerInteraction q) {
    Vec3 dir = CheckRay("RaycastAll", origin, direction, maxDistance);
    Sync();
    auto out = CastRay(world_->world, origin, dir, maxDistance, false,
                       [&](Collider* c) { return Accepts(*c, layerMask, q); });
    // Nearest first; equal distances by creation order, so the list repeats exactly.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        // Two hits on one collider at equal distance tie here too; the stable sort then keeps them
        // in the order CastRay gave.
        return a.collider->CreationIndex() < b.collider->CreationIndex();
    });
    return out;
}

// Sweeps a sphere from origin along the direction and reports the first accepted collider, leaving
// hit untouched on a miss.
bool PhysicsSystem::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                               RaycastHit& hit, float maxDistance, uint32_t layerMask,
                               QueryTriggerInteraction q) {
    Vec3 dir = CheckRay("SphereCast", origin, direction, maxDistance);
    if (!std::isfinite(radius) || radius <= 0)
        throw std::invalid_argument("SphereCast radius must be a finite number above 0");
    Sync();
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    ClosestSweep cb(from.getOrigin(), to.getOrigin(),
                    [&](Collider* c) { return Accepts(*c, layerMask, q); });
    world_->world.convexSweepTest(&sphere, from, to, cb);
    // Bullet counts a hit only at a fraction below 1, so a touch exactly at the end of the sweep
    // is a miss.
    if (!cb.hasHit() || !cb.collider) return false;
    // This is how far the sphere's centre travels, not the distance to the hit point: with radius
    // 0.5 and a wall 10 m straight ahead it is about 9.5.
    float d = float(cb.m_closestHitFraction) * maxDistance;
    hit = MakeHit(cb.collider, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld), d,
                  cb.triangle);
    return true;
}

namespace {

// Tests a shape at one pose against the world. The probe is never added to the world and carries
// no user pointer, which is how OverlapCollect tells it from the scene's objects. It only points
// at the shape, so the caller's shape must outlive the call.
std::vector<Collider*> Overlap(btCollisionWorld& world, btCollisionShape& shape,
                               const btTransform& pose, std::function<bool(Collider*)> accept) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCollect cb(std::move(accept));
    world.contactTest(&probe, cb);
    // Sorted by creation so the result does not depend on the order in which Bullet visits
    // objects.
    std::sort(cb.found.begin(), cb.found.end(), [](const Collider* a, const Collider* b) {
        return a->CreationIndex() < b->CreationIndex();
    });
    return cb.found;
}

}  // namespace

std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vec3& center, float radius,
                                                    uint32_t layerMask, QueryTriggerInteraction q) {
    if (!FiniteVec(center)) throw std::invalid_argument("OverlapSphere center must be finite");
    // An infinite or NaN radius is caught by the first test; NaN would slip past the comparison
    // alone.
    if (!std::isfinite(radius) || radius <= 0)
        throw std::invalid_argument("OverlapSphere radius must be a finite number above 0");
    Sync();
    btSphereShape sphere(radius);
    return Overlap(world_->world, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)),
                   [&](Collider* c) { return Accepts(*c, layerMask, q); });
}

// Takes half sizes: a box 2 m wide needs halfExtents.x = 1. Each one must be above 0, so a flat
// box is refused.
std::vector<Collider*> PhysicsSystem::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                 const Quat& orientation, uint32_t layerMask,
                                                 QueryTriggerInteraction q) {
    if (!FiniteVec(center)) throw std::invalid_argument("OverlapBox center must be finite");
    if (!FiniteVec(halfExtents) || halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0)
        throw std::invalid_argument("OverlapBox halfExtents must be finite and above 0");
    Sync();
    btBoxShape box(ToBt(halfExtents));
    // The orientation need not have unit length; it is normalized before the pose is built.
    return Overlap(world_->world, box, ToBt(center, glm::normalize(orientation)),
                   [&](Collider* c) { return Accepts(*c, layerMask, q); });
}

}  // namespace sl
