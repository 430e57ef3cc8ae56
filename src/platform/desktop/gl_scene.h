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
        Mat4 model;
        int layer;
    };
    std::vector<Camera*> cameras;
    std::vector<const Light*> lights;
    const Light* sun = nullptr;
    std::vector<MeshEntry> meshes;
    std::vector<const ParticleSystem*> particles;
    std::vector<const LensFlare*> flares;
    std::vector<const Projector*> projectors;
    const BlurEffect* blur = nullptr;
};

}  // namespace sl
