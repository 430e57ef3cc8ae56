/*
 * Casts a segment against a Bullet world, or against a given list of objects, and gathers hits as
 * fractions of that segment. RayTestExact finds its objects through the broadphase, while
 * RayTestObjects goes through a list such as AabbCandidates fills, so several nearby rays can
 * share one query. Both pass accepted objects to TestShape, which recurses into compounds and
 * picks a closed-form test, a triangle walk or Bullet's own ray test by shape type. Filters and
 * the hit vector are borrowed by pointer or reference for the length of the call.
 */
#include "platform/physics/exact_ray.h"

#include <cmath>

namespace sl {
namespace {

void TestShape(const btVector3& from, const btVector3& to, const btCollisionObject* obj,
               const btCollisionShape* shape, const btTransform& pose, int child,
               const RayLeafFilter& leafOk, bool closestOnly, std::vector<ExactRayHit>& hits);

// Each object the broadphase finds along the ray is tested at once.
struct Candidates : btBroadphaseRayCallback {
    const btVector3* from = nullptr;
    const btVector3* to = nullptr;
    const RayObjectFilter* filter = nullptr;
    const RayLeafFilter* leafOk = nullptr;
    bool closestOnly = false;
    std::vector<ExactRayHit>* hits = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if ((*filter)(obj))
            TestShape(*from, *to, obj, obj->getCollisionShape(), obj->getWorldTransform(), -1,
                      *leafOk, closestOnly, *hits);
        // Returning true keeps the broadphase going. Even with closestOnly the walk is not cut
        // short, because the objects do not arrive sorted by distance.
        return true;
    }
};

// Slab test in the box's own frame: the ray is inside the box while it is between both faces on
// all three axes, so the latest entry must come before the earliest exit. With half = 1, a = (-3,
// 0, 0) and b = (1, 0, 0), x gives t1 = 0.5 and t2 = 1, so t = 0.5 and the normal is (-1, 0, 0).
bool RayBox(const btVector3& a, const btVector3& b, const btVector3& half, float& t,
            btVector3& normal) {
    btVector3 d = b - a;
    btScalar tMin = 0, tMax = 1;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by almost zero. It either lies between
        // them for its whole length or misses the box.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - a[i]) / d[i];
        btScalar t2 = (half[i] - a[i]) / d[i];
        btScalar s = -1;  // entering through the −half face when moving up the axis
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // The axis entered last is the face really hit, so it supplies the normal. tMin starts at
        // 0, so faces behind the start do not count.
        if (t1 > tMin) {
            tMin = t1;
            axis = i;
            sign = s;
        }
        if (t2 < tMax) tMax = t2;
        if (tMin > tMax) return false;
    }
    if (axis < 0) return false;  // starts inside
    t = float(tMin);
    normal = btVector3(0, 0, 0);
    normal[axis] = sign;
    return true;
}

// Solves |a + d*t| = r for a sphere at the origin, with the factors of 2 cancelled out of the
// quadratic. For r = 1, a = (-3, 0, 0), b = (1, 0, 0): dd = 16, ad = -12, c = 8, disc = 16, so
// root = (12 - 4) / 16 = 0.5. The smaller root is the entry point.
bool RaySphere(const btVector3& a, const btVector3& b, btScalar r, float& t, btVector3& normal) {
    btVector3 d = b - a;
    btScalar dd = d.dot(d);
    if (dd <= 0) return false;
    btScalar ad = a.dot(d);
    btScalar c = a.dot(a) - r * r;
    if (c < 0) return false;  // starts inside
    btScalar disc = ad * ad - dd * c;
    if (disc < 0) return false;
    btScalar root = (-ad - std::sqrt(disc)) / dd;
    if (root < 0 || root > 1) return false;
    t = float(root);
    normal = (a + d * root) / r;
    return true;
}

// A capsule: the segment from −half to +half along `axis`, grown by r.
bool RayCapsule(const btVector3& a, const btVector3& b, int axis, btScalar half, btScalar r,
                float& t, btVector3& normal) {
    btVector3 u(0, 0, 0);
    u[axis] = 1;
    btVector3 lo = -u * half, d = b - a;
    // Starting inside: no hit, as for the other shapes.
    btScalar along = btClamped((a - lo).dot(u), btScalar(0), 2 * half);
    if ((a - (lo + u * along)).length2() < r * r) return false;
    bool found = false;
    // Beyond the valid range 0..1, so the first cap hit wins when the side was missed.
    float best = 2;
    btVector3 bestNormal;
    btVector3 m = a - lo;
    // Removing the part along the axis turns the side into a circle in the plane across it, solved
    // like the sphere but with two dimensions left.
    btVector3 mp = m - u * m.dot(u), dp = d - u * d.dot(u);
    btScalar qa = dp.dot(dp), qb = mp.dot(dp), qc = mp.dot(mp) - r * r;
    // A ray along the axis cannot enter through the side, so it is left to the caps.
    if (qa > btScalar(1e-12)) {
        btScalar disc = qb * qb - qa * qc;
        if (disc >= 0) {
            btScalar root = (-qb - std::sqrt(disc)) / qa;
            // Height of the hit above the lower end of the segment. Outside 0..2*half the point is
            // on the endless cylinder but not on the capsule.
            btScalar s = (m + d * root).dot(u);
            if (root >= 0 && root <= 1 && s >= 0 && s <= 2 * half) {
                found = true;
                best = float(root);
                bestNormal = (mp + dp * root) / r;
            }
        }
    }
    // Whole spheres can stand for the caps: their inner halves lie within the capsule, so a ray
    // from outside meets the outer surface first and the smaller fraction wins. With axis y, half
    // = r = 0.5 and a ray from (0, 3, 0) to (0, -1, 0), the upper sphere gives 0.5 and the lower
    // 0.75, so the hit is at y = 1.
    for (btScalar end : {-half, half}) {
        float te;
        btVector3 ne;
        if (RaySphere(a - u * end, b - u * end, r, te, ne) && te < best) {
            found = true;
            best = te;
            bestNormal = ne;
        }
    }
    if (!found) return false;
    t = best;
    normal = bestNormal;
    return true;
}

// Adds the triangle index to Bullet's closest-hit callback. The base class takes every reported
// result as the new closest, so overwriting the index each time keeps the two in step.
struct LeafCallback : btCollisionWorld::ClosestRayResultCallback {
    LeafCallback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    int triangle = -1;
};

// A ray against the triangles of a mesh whose tree has listed them (those whose bounds meet
// the ray's). The test is the usual one: the ray's ends on either side of the plane, the
// point inside all three edges (with a small tolerance so that shared edges leak nothing);
// both faces count and the normal faces the ray's start.
struct TriangleRay : btTriangleCallback {
    btVector3 from, to;  // in the mesh's frame
    btScalar best = 1;   // fraction of the nearest hit so far
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    bool hit = false;
    void processTriangle(btVector3* v, int, int triangleIndex) override {
        btVector3 v10 = v[1] - v[0], v20 = v[2] - v[0];
        btVector3 n = v10.cross(v20);
        btScalar d = v[0].dot(n);
        // Distances to the plane scaled by the length of n, which cancels in t: da = 3 and db = -1
        // give t = 0.75. A degenerate triangle has n = 0, so both are 0 and it is dropped before n
        // is normalized.
        btScalar da = n.dot(from) - d, db = n.dot(to) - d;
        if (da * db >= 0) return;  // both ends on one side
        btScalar t = da / (da - db);
        if (t >= best) return;
        // The edge products below grow with the square of n's length, so the tolerance does too
        // and stays the same fraction for small and large triangles.
        btScalar tolerance = n.length2() * btScalar(-0.0001);
        btVector3 p;
        p.setInterpolate3(from, to, t);
        btVector3 v0p = v[0] - p, v1p = v[1] - p, v2p = v[2] - p;
        if (v0p.cross(v1p).dot(n) < tolerance) return;
        if (v1p.cross(v2p).dot(n) < tolerance) return;
        if (v2p.cross(v0p).dot(n) < tolerance) return;
        n.normalize();
        best = t;
        // A positive da means the ray starts on the side n points to; otherwise n is flipped.
        normal = da <= 0 ? -n : n;
        triangle = triangleIndex;
        hit = true;
    }
};

// Tests one shape placed at `pose`; adds what it hits.
void TestShape(const btVector3& from, const btVector3& to, const btCollisionObject* obj,
               const btCollisionShape* shape, const btTransform& pose, int child,
               const RayLeafFilter& leafOk, bool closestOnly, std::vector<ExactRayHit>& hits) {
    auto add = [&](float t, const btVector3& n, int triangle) {
        // In closest mode the vector holds at most one entry, and on equal fractions the earlier
        // hit stays.
        if (closestOnly && !hits.empty() && hits.front().fraction <= t) return;
        ExactRayHit h{obj, child, triangle, t, n};
        if (closestOnly)
            hits.assign(1, h);
        else
            hits.push_back(h);
    };
    int type = shape->getShapeType();
    if (type == COMPOUND_SHAPE_PROXYTYPE) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            // Children are filtered here, before the recursion; passing i as the child index keeps
            // the check below from asking again.
            if (!leafOk(obj, i)) continue;
            TestShape(from, to, obj, compound->getChildShape(i),
                      pose * compound->getChildTransform(i), i, leafOk, closestOnly, hits);
        }
        return;
    }
    // A shape outside any compound has not been filtered yet; -1 stands for the object's single
    // shape.
    if (child < 0 && !leafOk(obj, -1)) return;
    if (type == EMPTY_SHAPE_PROXYTYPE) return;
    if (type == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        // The mesh's tree is walked with the ray's bounds alone: for the short, steep rays of
        // the wheels that culls as well as walking it with the ray and costs less per node.
        auto* mesh = static_cast<const btBvhTriangleMeshShape*>(shape);
        // The pose is a rigid transform, so fractions along the ray are the same in both frames
        // and only the normal has to be rotated back.
        btTransform inv = pose.inverse();
        TriangleRay cb;
        cb.from = inv * from;
        cb.to = inv * to;
        btVector3 lo = cb.from, hi = cb.from;
        lo.setMin(cb.to);
        hi.setMax(cb.to);
        mesh->processAllTriangles(&cb, lo, hi);
        if (cb.hit) add(float(cb.best), (pose.getBasis() * cb.normal).normalized(), cb.triangle);
        return;
    }
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE &&
        type != CAPSULE_SHAPE_PROXYTYPE) {
        LeafCallback cb(from, to);
        // Bullet takes the ray's ends as transforms; the ray has no orientation, so the rotations
        // are identity.
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to),
                                        const_cast<btCollisionObject*>(obj), shape, pose, cb);
        if (cb.hasHit())
            add(float(cb.m_closestHitFraction), cb.m_hitNormalWorld.normalized(), cb.triangle);
        return;
    }
    // The primitives are met in their own frame.
    btTransform inv = pose.inverse();
    btVector3 a = inv * from, b = inv * to;
    float t;
    btVector3 n;
    if (type == BOX_SHAPE_PROXYTYPE) {
        auto* box = static_cast<const btBoxShape*>(shape);
        // Bullet stores box extents shrunk by the collision margin; this getter adds it back,
        // giving the full surface.
        if (RayBox(a, b, box->getHalfExtentsWithMargin(), t, n)) add(t, pose.getBasis() * n, -1);
        return;
    }
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        auto* sphere = static_cast<const btSphereShape*>(shape);
        if (RaySphere(a, b, sphere->getRadius(), t, n)) add(t, pose.getBasis() * n, -1);
        return;
    }
    if (type == CAPSULE_SHAPE_PROXYTYPE) {
        auto* cap = static_cast<const btCapsuleShape*>(shape);
        // getHalfHeight leaves out the caps, which matches the segment RayCapsule expects.
        if (RayCapsule(a, b, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), t, n))
            add(t, pose.getBasis() * n, -1);
    }
}

}  // namespace

void RayTestExact(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  const RayObjectFilter& objectOk, const RayLeafFilter& leafOk, bool closestOnly,
                  std::vector<ExactRayHit>& hits) {
    // Cleared before the length check, so a zero-length ray leaves no hits from an earlier call.
    // The capacity is kept for reuse.
    hits.clear();
    btVector3 dir = to - from;
    btScalar len = dir.length();
    if (len <= 0) return;
    dir /= len;
    Candidates c;
    c.from = &from;
    c.to = &to;
    c.filter = &objectOk;
    c.leafOk = &leafOk;
    c.closestOnly = closestOnly;
    c.hits = &hits;
    // The broadphase's box test multiplies by these inverses; a large number stands in for 1/0. A
    // direction of (0, 0, -1) gives (large, large, -1) and signs 0, 0, 1.
    for (int i = 0; i < 3; ++i)
        c.m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
    c.m_signs[0] = c.m_rayDirectionInverse[0] < 0;
    c.m_signs[1] = c.m_rayDirectionInverse[1] < 0;
    c.m_signs[2] = c.m_rayDirectionInverse[2] < 0;
    // dir has unit length, so the reach along it is the ray's length, not 1.
    c.m_lambda_max = len;
    world.getBroadphase()->rayTest(from, to, c);
}

namespace {
struct AabbCollector : btBroadphaseAabbCallback {
    const RayObjectFilter* filter = nullptr;
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if ((*filter)(obj)) out->push_back(obj);
        return true;
    }
};
}  // namespace

// Does not clear `out`, so a caller reusing the vector must do so. The pointers are borrowed from
// the world and must not outlive the objects.
void AabbCandidates(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
                    const RayObjectFilter& objectOk, std::vector<const btCollisionObject*>& out) {
    AabbCollector c;
    c.filter = &objectOk;
    c.out = &out;
    world.getBroadphase()->aabbTest(lo, hi, c);
}

void RayTestObjects(const btVector3& from, const btVector3& to,
                    const btCollisionObject* const* objects, size_t count,
                    const RayObjectFilter& objectOk, const RayLeafFilter& leafOk, bool closestOnly,
                    std::vector<ExactRayHit>& hits) {
    hits.clear();
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    for (size_t i = 0; i < count; ++i) {
        const btCollisionObject* obj = objects[i];
        const btBroadphaseProxy* bp = obj->getBroadphaseHandle();
        // Uses the bounds stored in the broadphase, so they must be up to date. An object without
        // a proxy has none and goes straight on to the filter and the shape test.
        if (bp && !TestAabbAgainstAabb2(lo, hi, bp->m_aabbMin, bp->m_aabbMax)) continue;
        if (!objectOk(obj)) continue;
        TestShape(from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(), -1, leafOk,
                  closestOnly, hits);
    }
}

}  // namespace sl
