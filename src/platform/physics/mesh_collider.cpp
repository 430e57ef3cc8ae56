/*
 * Turns a shared mesh into a Bullet shape: a convex hull, or a triangle shape that carries its own
 * scaled copy of the data. SetSharedMesh checks the indices up front, and BuildShape later relies
 * on that when it hands them to Bullet. Setters only mark the shape as changed.
 */
#include "platform/physics/mesh_collider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace sl {
namespace {

// Bullet's triangle-mesh shape reads its triangles in place; this one owns them.
struct TriangleStore {
    // Must stay declared before `arrays`, which is built from pointers into both vectors.
    std::vector<float> vertices;  // x, y, z per vertex, scale applied
    std::vector<int> indices;
    btTriangleIndexVertexArray arrays;
    TriangleStore(std::vector<float> v, std::vector<int> i)
        : vertices(std::move(v)),
          indices(std::move(i)),
          arrays(int(indices.size() / 3), indices.data(), int(3 * sizeof(int)),
                 int(vertices.size() / 3), vertices.data(), int(3 * sizeof(float))) {}
};
// The store is the first base, so the triangles exist before Bullet's constructor builds its tree
// from them and are freed after that shape is destroyed.
class OwningMeshShape : private TriangleStore, public btBvhTriangleMeshShape {
  public:
    OwningMeshShape(std::vector<float> v, std::vector<int> i)
        : TriangleStore(std::move(v), std::move(i)),
          btBvhTriangleMeshShape(&static_cast<TriangleStore&>(*this).arrays, true) {}
};

}  // namespace

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
    if (mesh) {
        const auto& tris = mesh->triangles();
        if (tris.size() % 3 != 0)
            throw std::invalid_argument("MeshCollider mesh '" + mesh->name + "' has " +
                                        std::to_string(tris.size()) +
                                        " triangle indices, not a multiple of 3");
        for (uint32_t i : tris)
            if (i >= mesh->vertices().size())
                throw std::invalid_argument("MeshCollider mesh '" + mesh->name + "' names vertex " +
                                            std::to_string(i) + " of " +
                                            std::to_string(mesh->vertices().size()));
    }
    // Reached only after the checks, so a refused mesh leaves the old one in place. There is no
    // shortcut for an unchanged pointer, since a mesh edited in place is set again to rebuild.
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool on) {
    if (convex_ == on) return;
    convex_ = on;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale, bool onBody) const {
    // An empty shape stands in for missing geometry, so the caller still gets a valid pointer.
    if (!mesh_ || mesh_->vertices().empty()) return std::make_unique<btEmptyShape>();
    const auto& verts = mesh_->vertices();
    if (convex_ || onBody) {
        auto hull = std::make_unique<btConvexHullShape>();
        // `false` puts off recomputing the bounds for each point; the single recalcLocalAabb
        // afterwards is therefore required.
        for (const Vec3& v : verts)
            hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
        hull->recalcLocalAabb();
        return hull;
    }
    if (mesh_->triangles().empty()) return std::make_unique<btEmptyShape>();
    std::vector<float> v;
    v.reserve(verts.size() * 3);
    for (const Vec3& p : verts) {
        v.push_back(p.x * scale.x);
        v.push_back(p.y * scale.y);
        v.push_back(p.z * scale.z);
    }
    std::vector<int> idx(mesh_->triangles().begin(), mesh_->triangles().end());
    return std::make_unique<OwningMeshShape>(std::move(v), std::move(idx));
}

}  // namespace sl
