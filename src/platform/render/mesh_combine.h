#pragma once
// Many placed meshes as one: what the renderer draws for static objects that share a material.
// The combined mesh holds every part in world space, so it is drawn with no transform of its own.
#include <memory>
#include <vector>

#include "platform/core/math_types.h"
#include "platform/render/mesh.h"

namespace sl {

struct PlacedMesh {
    const Mesh* mesh = nullptr;
    Mat4 model{1};
};

// Positions go through each part's matrix and normals through its inverse transpose (not
// renormalised: the drawing normalises them per pixel, as it does for a single object). A part
// without normals or uvs gets the defaults a single object would draw with (up, 0). Parts whose
// matrix flattens them (no inverse) or is not finite, or that it places beyond what a float
// holds, draw nothing and are left out.
std::shared_ptr<Mesh> CombineMeshes(const std::vector<PlacedMesh>& parts);

}  // namespace sl
