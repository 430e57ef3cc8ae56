/*
 * Stores checked triangle geometry and builds the primitives from it. Vertices go in first,
 * because normals, uvs and triangle indices are all checked against the vertex count. Setters and
 * recalculations bump the version; normals and bounds are not refreshed by SetVertices, so a
 * caller that deforms a mesh must recalculate them. Primitive builders fill plain arrays and pass
 * them through one helper, and Sphere and Cylinder then attach coarser copies of themselves for
 * small sizes on screen.
 */
#include "platform/render/mesh.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace sl {

namespace {
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
constexpr float kPi = 3.14159265358979f;
// Hands a primitive its built arrays and bounds.
std::shared_ptr<Mesh> Filled(std::shared_ptr<Mesh> m, std::vector<Vec3> v, std::vector<Vec3> n,
                             std::vector<Vec2> uv, std::vector<uint32_t> t) {
    // Vertices must come first: on a new mesh the other setters would throw against a count of
    // zero. Bounds are last because they read the stored vertices.
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUv(std::move(uv));
    m->SetTriangles(std::move(t));
    m->RecalculateBounds();
    return m;
}

// The stand-ins' thresholds: half the segments below this many pixels across, the fewest that
// still read as round below the second.
constexpr float kLodHalfPixels = 40, kLodCoarsePixels = 12;
constexpr int kLodMinSlices = 6, kLodMinStacks = 4;

}  // namespace

const std::shared_ptr<Mesh>& Mesh::ForPixels(const std::shared_ptr<Mesh>& self,
                                             float pixels) const {
    const std::shared_ptr<Mesh>* pick = &self;
    for (const Lod& l : lods_)
        if (pixels < l.belowPixels) pick = &l.mesh;
    return *pick;
}

// Points on the surface count as inside, so a box with zero extents still contains its own centre.
bool Bounds::Contains(const Vec3& p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// The whole array is checked before a member changes, so a throw leaves the mesh intact.
void Mesh::SetVertices(std::vector<Vec3> v) {
    for (size_t i = 0; i < v.size(); ++i)
        if (!Finite(v[i]))
            throw std::invalid_argument("mesh '" + name + "': vertex " + std::to_string(i) +
                                        " is not finite");
    lods_.clear();
    // With an equal count every stored index still names a vertex, so the triangles stay valid.
    // With another count they might point past the end, and normals and uvs would no longer pair
    // up with the vertices.
    if (v.size() != vertices_.size()) {
        triangles_.clear();
        normals_.clear();
        uv_.clear();
    }
    vertices_ = std::move(v);
    ++version_;
}

void Mesh::SetNormals(std::vector<Vec3> n) {
    if (n.size() != vertices_.size())
        throw std::invalid_argument("mesh '" + name + "': " + std::to_string(n.size()) +
                                    " normals for " + std::to_string(vertices_.size()) +
                                    " vertices");
    normals_ = std::move(n);
    ++version_;
}

void Mesh::SetUv(std::vector<Vec2> uv) {
    if (uv.size() != vertices_.size())
        throw std::invalid_argument("mesh '" + name + "': " + std::to_string(uv.size()) +
                                    " uvs for " + std::to_string(vertices_.size()) + " vertices");
    uv_ = std::move(uv);
    ++version_;
}

// Both checks run before the assignment, so a refused list changes nothing. An empty list passes
// and leaves a mesh without faces.
void Mesh::SetTriangles(std::vector<uint32_t> t) {
    if (t.size() % 3 != 0)
        throw std::invalid_argument("mesh '" + name + "': " + std::to_string(t.size()) +
                                    " triangle indices is not a multiple of 3");
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] >= vertices_.size())
            throw std::invalid_argument("mesh '" + name + "': triangle index " +
                                        std::to_string(t[i]) + " at " + std::to_string(i) +
                                        " names no vertex (" + std::to_string(vertices_.size()) +
                                        " vertices)");
    triangles_ = std::move(t);
    lods_.clear();
    ++version_;
}

// Sums face normals into each vertex, then normalises. Smoothing follows indices, not positions:
// vertices at the same place but stored separately, as at a box's edges, keep separate normals.
void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0));
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // Clockwise winding seen from the front (left-handed, y up), so this cross product
        // points outwards. Its length is twice the area: larger faces weigh more.
        Vec3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // For a=(0,0,0), b=(0,0,1), c=(1,0,0) the cross product is (0,1,0), so each corner gains
        // an upward vector of length 1 for an area of 0.5.
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (size_t i = 0; i < n.size(); ++i) {
        float len = glm::length(n[i]);
        // The limit avoids dividing by a length near zero, which also occurs when opposing faces
        // cancel out at a shared vertex.
        if (len > 1e-12f)
            n[i] /= len;
        else  // touched by no triangle with an area: keep what it had, or point up
            n[i] = i < normals_.size() ? normals_[i] : Vec3(0, 1, 0);
    }
    normals_ = std::move(n);
    ++version_;
}

// An empty mesh gets a zero box at the origin rather than the inverted limits the search starts
// from.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        // The upper corner starts at -max(), because numeric_limits<float>::min() is the smallest
        // positive normal value and would be wrong for all-negative coordinates.
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (const Vec3& v : vertices_) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        // Vertices spanning x from 1 to 5 give centre 3 and extent 2.
        bounds_.center = (lo + hi) * 0.5f;
        bounds_.extents = (hi - lo) * 0.5f;
    }
    ++version_;
}

std::shared_ptr<Mesh> Mesh::Box(Vec3 size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    Vec3 h = size * 0.5f;
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    // Four vertices for each of six faces, not eight shared corners, since each face needs its own
    // normal and uvs; two triangles per face make 36 indices.
    v.reserve(24);
    n.reserve(24);
    uv.reserve(24);
    t.reserve(36);
    // Each face: normal, and two axes (u, v) whose cross product u × v points against the
    // normal, which with left-handed clockwise winding faces outwards.
    struct Face {
        Vec3 normal, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        auto base = uint32_t(v.size());
        for (int k = 0; k < 4; ++k) {
            float su = (k == 1 || k == 2) ? 1.0f : -1.0f;
            float sv = (k >= 2) ? 1.0f : -1.0f;
            // The sum is a corner of a cube reaching from -1 to 1, scaled per axis by the half
            // size. For size (2,4,6), corner 0 of the +x face is (1,-1,-1) times (1,2,3), which is
            // (1,-2,-3).
            v.push_back((f.normal + f.u * su + f.v * sv) * h);
            n.push_back(f.normal);
            uv.push_back({(su + 1) * 0.5f, (sv + 1) * 0.5f});
        }
        // Quad 0(-,-) 1(+,-) 2(+,+) 3(-,+); 0,2,1 and 0,3,2 wind clockwise seen from outside.
        for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) t.push_back(base + i);
    }
    m->closed = true;
    return Filled(std::move(m), std::move(v), std::move(n), std::move(uv), std::move(t));
}

// Builds a grid of (segments + 1) squared vertices at y = 0. It is a single sheet, so `closed`
// stays false.
std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int segments) {
    if (segments < 1) segments = 1;
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    int row = segments + 1;
    for (int j = 0; j <= segments; ++j)
        for (int i = 0; i <= segments; ++i) {
            float u = float(i) / float(segments), w = float(j) / float(segments);
            v.push_back({(u - 0.5f) * width, 0, (w - 0.5f) * depth});
            n.push_back({0, 1, 0});
            uv.push_back({u, w});
        }
    for (int j = 0; j < segments; ++j)
        for (int i = 0; i < segments; ++i) {
            // With two segments a row has 3 vertices, so cell j=1, i=0 has corners a=3, b=4, c=6,
            // d=7.
            auto a = uint32_t(j * row + i), b = a + 1, c = a + uint32_t(row), d = c + 1;
            // Seen from above (+y looking down), a→c→d is clockwise in x-right, z-forward.
            for (uint32_t k : {a, c, d, a, d, b}) t.push_back(k);
        }
    return Filled(std::move(m), std::move(v), std::move(n), std::move(uv), std::move(t));
}

namespace {
// Lays out stacks + 1 rings from the top pole to the bottom one. Each ring has slices + 1
// vertices: the last repeats the first one's position with u = 1 instead of 0, so the texture does
// not run backwards across the seam.
std::shared_ptr<Mesh> SphereMesh(float radius, int slices, int stacks) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    for (int j = 0; j <= stacks; ++j) {
        float phi = kPi * float(j) / float(stacks);  // 0 at the top
        for (int i = 0; i <= slices; ++i) {
            float theta = 2 * kPi * float(i) / float(slices);
            Vec3 d{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            v.push_back(d * radius);
            n.push_back(d);
            uv.push_back({float(i) / float(slices), 1.0f - float(j) / float(stacks)});
        }
    }
    int row = slices + 1;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            auto a = uint32_t(j * row + i), b = a + 1, c = a + uint32_t(row), d = c + 1;
            // The rows at the poles meet in a point: one triangle each, not a flat pair.
            if (j != 0)
                for (uint32_t k : {a, b, c}) t.push_back(k);
            // In the top row a and b coincide, in the bottom row c and d do; the triangle using
            // both would have no area.
            if (j != stacks - 1)
                for (uint32_t k : {b, d, c}) t.push_back(k);
        }
    m->closed = true;
    return Filled(std::move(m), std::move(v), std::move(n), std::move(uv), std::move(t));
}

// Side and caps share no vertices, so the rims stay sharp: the side normals point outwards and the
// cap normals along y.
std::shared_ptr<Mesh> CylinderMesh(float radius, float height, int slices) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    float h = height * 0.5f;
    // Side: two rings with outward normals.
    for (int i = 0; i <= slices; ++i) {
        float a = 2 * kPi * float(i) / float(slices);
        Vec3 d{std::cos(a), 0, std::sin(a)};
        v.push_back(d * radius + Vec3(0, -h, 0));
        v.push_back(d * radius + Vec3(0, h, 0));
        n.push_back(d);
        n.push_back(d);
        uv.push_back({float(i) / float(slices), 0});
        uv.push_back({float(i) / float(slices), 1});
    }
    for (int i = 0; i < slices; ++i) {
        // Side vertices alternate bottom and top, so segment 3 uses 6 and 7 with 8 and 9.
        auto b0 = uint32_t(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        for (uint32_t k : {b0, t0, b1, b1, t0, t1}) t.push_back(k);
    }
    // Caps: a centre and a ring each.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? h : -h;
        Vec3 normal{0, cap ? 1.0f : -1.0f, 0};
        auto centre = uint32_t(v.size());
        v.push_back({0, y, 0});
        n.push_back(normal);
        uv.push_back({0.5f, 0.5f});
        for (int i = 0; i <= slices; ++i) {
            float a = 2 * kPi * float(i) / float(slices);
            v.push_back({std::cos(a) * radius, y, std::sin(a) * radius});
            n.push_back(normal);
            uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < slices; ++i) {
            uint32_t r0 = centre + 1 + uint32_t(i), r1 = r0 + 1;
            // The ring runs the same way round on both caps, so the top one swaps r0 and r1 to
            // face up.
            if (cap)
                for (uint32_t k : {centre, r1, r0}) t.push_back(k);
            else
                for (uint32_t k : {centre, r0, r1}) t.push_back(k);
        }
    }
    m->closed = true;
    return Filled(std::move(m), std::move(v), std::move(n), std::move(uv), std::move(t));
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
    // Fewer slices or stacks would not enclose a volume.
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    auto m = SphereMesh(radius, slices, stacks);
    int s = slices, t = stacks;
    for (float below : {kLodHalfPixels, kLodCoarsePixels}) {
        const int ns = below == kLodHalfPixels ? std::max(kLodMinSlices, s / 2) : kLodMinSlices;
        // An even count of stacks keeps a ring at the equator, so the outline stays as wide.
        const int nt =
            below == kLodHalfPixels ? std::max(kLodMinStacks, (t / 2 + 1) / 2 * 2) : kLodMinStacks;
        if (ns >= s && nt >= t) continue;
        s = std::min(s, ns);
        t = std::min(t, nt);
        m->lods_.push_back({SphereMesh(radius, s, t), below});
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int slices) {
    slices = std::max(slices, 3);
    auto m = CylinderMesh(radius, height, slices);
    int s = slices;
    for (float below : {kLodHalfPixels, kLodCoarsePixels}) {
        const int ns = below == kLodHalfPixels ? std::max(kLodMinSlices, s / 2) : kLodMinSlices;
        // A step that would not reduce the slices is skipped: 24 gives 12 and 6, but 8 gives only
        // 6, used below 40 pixels.
        if (ns >= s) continue;
        s = ns;
        m->lods_.push_back({CylinderMesh(radius, height, s), below});
    }
    return m;
}

}  // namespace sl
