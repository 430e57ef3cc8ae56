/*
 * Builds box meshes with enough vertices inside each face to be dented. GridBox lays a grid over
 * six separate faces, and TaperedBox reshapes a finished GridBox. Faces share no vertices, so
 * edges can keep a separate normal on each side.
 */
#include "car/car_meshes.h"

#include <algorithm>
#include <vector>

#include "platform/render/mesh.h"

namespace sl {

std::shared_ptr<Mesh> GridBox(const Vec3& size, int segments) {
    // At least one segment, since the grid coordinates are divided by this.
    const int n = std::max(segments, 1);
    const Vec3 h = size * 0.5f;
    struct Face {
        Vec3 normal, u, v;
    };
    // u × v points along the normal, so the triangles face outwards.
    const Face faces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    std::vector<Vec3> verts, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> tris;
    for (const Face& f : faces) {
        const uint32_t base = uint32_t(verts.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                // Both run from -1 to 1 across the face: with 4 segments, i = 1 gives -0.5. The
                // point lies on a cube of half-size 1 until `h` scales it.
                const float a = float(i) / float(n) * 2 - 1, b = float(j) / float(n) * 2 - 1;
                const Vec3 p = f.normal + f.u * a + f.v * b;
                verts.push_back(p * h);
                normals.push_back(f.normal);
                uvs.push_back({float(i) / float(n), float(j) / float(n)});
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const uint32_t k = base + uint32_t(j * (n + 1) + i);
                const uint32_t row = uint32_t(n + 1);
                // Two triangles per quad, wound the same way. With 2 segments a row has 3
                // vertices, so the first quad is 0, 1, 3 and 1, 4, 3.
                tris.insert(tris.end(), {k, k + 1, k + row, k + 1, k + row + 1, k + row});
            }
    }
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(verts));
    m->SetNormals(std::move(normals));
    m->SetUv(std::move(uvs));
    m->SetTriangles(std::move(tris));
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

// The height must not be zero, because each vertex's height is divided by it.
std::shared_ptr<Mesh> TaperedBox(const Vec3& size, const Vec2& topScale, int segments) {
    auto m = GridBox(size, segments);
    std::vector<Vec3> v = m->vertices();
    const float h = size.y * 0.5f;
    for (Vec3& p : v) {
        // 0 at the bottom face, 1 at the top.
        const float t = (p.y + h) / size.y;
        // A top scale of 0.8 gives a factor of 0.9 halfway up.
        p.x *= 1 + (topScale.x - 1) * t;
        p.z *= 1 + (topScale.y - 1) * t;
    }
    m->SetVertices(std::move(v));
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

}  // namespace sl
