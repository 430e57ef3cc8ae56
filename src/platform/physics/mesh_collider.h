#pragma once
// A triangle mesh collider: the exact triangles for static geometry, or the convex hull of the
// vertices on a moving body (moving triangle soups do not collide reliably) or when `convex`
// is set.
#include <memory>

#include "platform/physics/collider.h"
#include "platform/render/mesh.h"

namespace sl {

class MeshCollider : public Collider {
  public:
    const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_; }
    // The triangles are read when the shape is built; change the mesh and set it again to
    // rebuild. A mesh whose triangles name missing vertices is refused.
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool on);

    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool onBody) const override;

  private:
    std::shared_ptr<const Mesh> mesh_;
    bool convex_ = false;
};

}  // namespace sl
