/*
 * Merges placed meshes by transforming their vertices into shared arrays and shifting their
 * indices to match. Unusable parts are skipped or rolled back before the result is filled, since
 * Mesh throws on a non-finite vertex and one bad part would lose the whole merge. With no usable
 * part the result is an empty mesh, not null.
 */
#include "platform/render/mesh_combine.h"

#include <cmath>

namespace sl {

namespace {
bool Usable(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    const float det = glm::determinant(glm::mat3(m));
    // A uniform scale of 0.001 has determinant 1e-9 and passes; 0.00001 gives 1e-15 and is
    // dropped.
    return std::isfinite(det) && std::abs(det) > 1e-12f;
}
}  // namespace

std::shared_ptr<Mesh> CombineMeshes(const std::vector<PlacedMesh>& parts) {
    size_t vertexCount = 0, indexCount = 0;
    for (const PlacedMesh& p : parts) {
        if (!p.mesh || !Usable(p.model)) continue;
        vertexCount += p.mesh->vertices().size();
        indexCount += p.mesh->triangles().size();
    }
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    v.reserve(vertexCount);
    n.reserve(vertexCount);
    uv.reserve(vertexCount);
    t.reserve(indexCount);
    for (const PlacedMesh& p : parts) {
        if (!p.mesh || !Usable(p.model)) continue;
        const Mesh& m = *p.mesh;
        // Under scale (2,1,1) the normal (1,1,0) becomes (0.5,1,0), still perpendicular to the
        // stretched surface.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(p.model)));
        const auto base = uint32_t(v.size());
        const auto& mv = m.vertices();
        const auto& mn = m.normals();
        const auto& muv = m.uv();
        bool finite = true;
        for (size_t i = 0; i < mv.size(); ++i) {
            const Vec3 w(p.model * Vec4(mv[i], 1));
            finite = finite && std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z);
            v.push_back(w);
            n.push_back(normalMat * (i < mn.size() ? mn[i] : Vec3(0, 1, 0)));
            uv.push_back(i < muv.size() ? muv[i] : Vec2(0));
        }
        if (!finite) {  // placed beyond what a float holds: it could not be drawn either
            // No indices were added yet, so trimming these arrays removes the part completely.
            v.resize(base);
            n.resize(base);
            uv.resize(base);
            continue;
        }
        // After a part of 24 vertices, index 3 becomes 27.
        for (uint32_t i : m.triangles()) t.push_back(base + i);
    }
    auto out = std::make_shared<Mesh>();
    out->name = "Combined";
    out->SetVertices(std::move(v));
    out->SetNormals(std::move(n));
    out->SetUv(std::move(uv));
    out->SetTriangles(std::move(t));
    out->RecalculateBounds();
    return out;
}

}  // namespace sl
