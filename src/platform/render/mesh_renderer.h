#pragma once
// A mesh on an object (MeshFilter) and how it is drawn (MeshRenderer, with shared materials:
// one per sub-mesh, the first for a mesh without sub-meshes).
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace sl {

class MeshFilter : public Component {
  public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> m) : sharedMesh(std::move(m)) {}

    // The mesh, possibly shared with other objects (primitives are).
    std::shared_ptr<Mesh> sharedMesh;

    // A mesh of this object's own: the first call copies a shared mesh, so deforming it leaves
    // every other object that used the same mesh alone. Null when there is no mesh.
    Mesh* mesh() {
        if (!sharedMesh) return nullptr;
        if (!ownsMesh_) {
            sharedMesh = std::make_shared<Mesh>(*sharedMesh);
            ownsMesh_ = true;
        }
        return sharedMesh.get();
    }

  private:
    bool ownsMesh_ = false;
};

enum class ShadowCasting { Off, On };

class MeshRenderer : public Component {
  public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Material> m) { materials.push_back(std::move(m)); }

    std::vector<std::shared_ptr<Material>> materials;
    ShadowCasting shadowCastingMode = ShadowCasting::On;
    bool receiveShadows = true;
    // Scenery that never moves and keeps its mesh (roads, walls, buildings): the renderer merges
    // the static renderers that share a material into a few large meshes and draws those. A
    // static object that moves, changes mesh or material, or is switched off still draws right,
    // but costs a rebuild of the merged meshes each time.
    bool isStatic = false;

    // The first material (what most objects have), or null.
    std::shared_ptr<Material> sharedMaterial() const {
        return materials.empty() ? nullptr : materials.front();
    }
    void SetSharedMaterial(std::shared_ptr<Material> m) {
        if (materials.empty())
            materials.push_back(std::move(m));
        else
            materials.front() = std::move(m);
    }
    // A material of this renderer's own: the first call clones the shared one.
    Material* material() {
        if (materials.empty()) return nullptr;
        if (!ownsMaterial_) {
            materials.front() = materials.front()->Clone();
            ownsMaterial_ = true;
        }
        return materials.front().get();
    }

    void VisitFields(FieldVisitor& v) const override {
        v("enabled", enabled());
        v("material", materials.empty() ? std::string() : materials.front()->name);
    }

  private:
    bool ownsMaterial_ = false;
};

}  // namespace sl
