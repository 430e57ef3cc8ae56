/*
 * Turns the contact points of a sliding tyre into flat quads held in a fixed ring, and writes them
 * out as one mesh. Each point that is far enough on is joined to the last one kept, and the far
 * edge of one quad becomes the near edge of the next until a break or a long jump starts a new
 * strip. The version counter tells whoever draws the trail that the mesh is out of date.
 */
#include "wheels/skid_trail.h"

#include <algorithm>
#include <cmath>

#include "platform/render/mesh.h"

namespace sl {
namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// At least one slot, because AddPoint and WriteMesh take remainders by the ring's size.
SkidTrail::SkidTrail(size_t maxQuads, float width)
    : ring_(std::max<size_t>(maxQuads, 1)),
      width_(std::isfinite(width) && width > 0 ? width : 0.26f) {}

void SkidTrail::AddPoint(const Vec3& contact) {
    if (!Finite(contact)) return;
    const Vec3 p = contact + Vec3(0, lift, 0);
    if (!hasLast_) {
        last_ = p;
        hasLast_ = true;
        hasEdge_ = false;
        return;
    }
    const Vec3 step = p - last_;
    // Across the road: the step's direction turned flat, so a mark on a slope lies level.
    const Vec3 flat{step.x, 0, step.z};
    const float flatLength = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    const float length = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    if (length > maxStep) {  // not a slide but a jump: start again from here
        last_ = p;
        hasEdge_ = false;
        return;
    }
    // last_ stays where it was, so short steps add up: three of 0.06 m in line make 0.18 m and lay
    // one quad.
    if (flatLength < minStep) return;  // also keeps a near-vertical step from dividing by zero
    const Vec3 side = Vec3(flat.z, 0, -flat.x) * (0.5f * width_ / flatLength);
    // Starting from the stored edge leaves no gap where the path bends.
    const Vec3 fromLeft = hasEdge_ ? lastLeft_ : last_ - side;
    const Vec3 fromRight = hasEdge_ ? lastRight_ : last_ + side;
    ring_[next_] = {fromLeft, fromRight, p - side, p + side};
    next_ = (next_ + 1) % ring_.size();
    count_ = std::min(count_ + 1, ring_.size());
    lastLeft_ = p - side;
    lastRight_ = p + side;
    last_ = p;
    hasEdge_ = true;
    ++version_;
}

void SkidTrail::Break() {
    hasLast_ = false;
    hasEdge_ = false;
}

void SkidTrail::Clear() {
    Break();
    next_ = 0;
    count_ = 0;
    ++version_;
}

void SkidTrail::WriteMesh(Mesh& mesh) const {
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uv;
    std::vector<uint32_t> triangles;
    vertices.reserve(count_ * 4);
    uv.reserve(count_ * 4);
    triangles.reserve(count_ * 6);
    // The size is added before subtracting so the unsigned sum cannot wrap. A full ring of 4 with
    // next_ at 1 starts at slot 1; 3 quads with next_ at 3 start at slot 0.
    const size_t oldest = (next_ + ring_.size() - count_) % ring_.size();
    for (size_t i = 0; i < count_; ++i) {
        const Quad& q = ring_[(oldest + i) % ring_.size()];
        const auto base = uint32_t(vertices.size());
        vertices.insert(vertices.end(), {q.fromLeft, q.fromRight, q.toLeft, q.toRight});
        uv.insert(uv.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)});
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }
    normals.assign(vertices.size(), Vec3(0, 1, 0));
    mesh.SetVertices(std::move(vertices));
    mesh.SetTriangles(std::move(triangles));
    mesh.SetNormals(std::move(normals));
    mesh.SetUv(std::move(uv));
    mesh.RecalculateBounds();
}

}  // namespace sl
