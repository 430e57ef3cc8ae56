#pragma once
// What the renderer found in the engine this frame (shared by the renderer's source files).
#include <memory>
#include <vector>

#include "platform/desktop/gl_renderer.h"

namespace sl {

class BlurEffect;

struct GlRenderer::Scene {
    struct MeshEntry {
        const MeshRenderer* renderer;
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;  // the renderer's first
        Mat4 model;
        int layer;
        bool transparent;
        bool castShadows;
    };
    std::vector<Camera*> cameras;
    std::vector<const Light*> lights;
    const Light* sun = nullptr;
    std::vector<MeshEntry> meshes;   // drawn one by one or instanced
    std::vector<MeshEntry> statics;  // opaque static renderers, drawn merged
    uint64_t staticSignature = 0;    // changes whenever anything about `statics` does
    std::vector<const ParticleSystem*> particles;
    std::vector<const LensFlare*> flares;
    std::vector<const Projector*> projectors;
    const BlurEffect* blur = nullptr;
};

}  // namespace sl
