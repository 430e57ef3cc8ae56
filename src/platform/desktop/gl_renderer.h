#pragma once
// The OpenGL 3.3 renderer. Each frame it walks the engine's objects and draws what it finds:
// cameras by depth, the sky or a clear colour, mesh renderers lit by the sun (with its shadow at
// medium and high graphics), the ambient light and up to eight point and spot lights, fog,
// projectors, particles as billboards, lens flares as screen sprites, and the blur effect.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math_types.h"
#include "platform/desktop/gl_program.h"

namespace sl {

class Engine;
class Camera;
class Light;
class Mesh;
class MeshRenderer;
class MeshFilter;
class Material;
class ParticleSystem;
class LensFlare;
class Projector;
class Texture2D;
class RenderSettings;

struct RenderStats {
    int drawCalls = 0;
    int meshes = 0;
    int lights = 0;
    int particles = 0;
};

class GlRenderer {
  public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the programs; false with the reason when the GL cannot.
    bool Init(std::string& error);
    // Draws the whole scene into the window's back buffer (width × height pixels).
    void Render(Engine& engine, int width, int height);
    const RenderStats& stats() const { return stats_; }

  private:
    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture2D> source;
        uint64_t version = 0;
        GLuint id = 0;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    struct DrawItem {
        const MeshRenderer* renderer;
        GpuMesh* mesh;
        Mat4 model;
        float distance;
        bool transparent;
    };
    struct Scene;  // what this frame found in the engine

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    GLuint Upload(const std::shared_ptr<Texture2D>& tex);
    void EnsureTarget(Target& t, int w, int h, bool withDepth);
    void EnsureShadowMap(int size);
    void Collect(Engine& engine, Scene& scene);
    void RenderCamera(Engine& engine, Scene& scene, Camera& cam, int width, int height);
    void RenderShadowMap(Scene& scene, const Camera& cam, Mat4& shadowVP);
    void DrawSky(const Mat4& viewProj, const Vec3& camPos, const RenderSettings& rs,
                 const Scene& scene);
    void DrawMeshes(Scene& scene, const Camera& cam, const Mat4& viewProj, const Mat4& shadowVP,
                    bool shadowOn, const RenderSettings& rs);
    void BindMaterial(const Material* m);
    void DrawParticles(Scene& scene, const Camera& cam, const Mat4& viewProj);
    void DrawFlares(Scene& scene, const Camera& cam, const Mat4& viewProj);
    void PostProcess(Scene& scene, int width, int height);
    void CollectGarbage();

    GlProgram lit_, shadow_, sky_, sprite_, copy_, blur_;
    GLuint emptyVao_ = 0, spriteVao_ = 0, spriteVbo_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    GLuint whiteTex_ = 0;
    Target sceneTarget_, blurA_, blurB_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture2D*, GpuTexture> textures_;
    std::vector<float> spriteData_;
    RenderStats stats_;
    int64_t frame_ = 0;
};

}  // namespace sl
