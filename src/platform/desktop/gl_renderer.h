#pragma once
// The OpenGL 3.3 renderer. Each frame it walks the engine's objects and draws what it finds:
// cameras by depth, the sky or a clear colour, mesh renderers lit by the sun (with its shadow at
// medium and high graphics), the ambient light and up to eight point and spot lights, fog,
// projectors, particles as billboards, lens flares as screen sprites (faded out where the scene
// covers them), and the blur effect. Cameras with a target texture (a mirror, a map) are drawn
// into it first, small and with less detail (render_targets.cpp).
//
// A software GL pays for every draw call and for every pixel's shader, so it keeps both small:
// static scenery is merged per material into a few meshes when it first appears (and again when
// it changes), repeated meshes of one material are drawn as one instanced call, whatever lies
// outside a camera's view (or outside the sun's shadow box, for the shadow pass) is not drawn,
// closed meshes cull their back faces, and each draw runs a variant of the lit program with only
// the texture, lighting, shadow taps, lights and projectors that reach it (a light loop of a
// fixed length, so that a draw near two lamps does not run eight). A large draw that several
// lights reach is drawn in screen rectangles, each with the lights whose sphere shows there.
// Loose objects are grouped by the lights that reach them, so that a group away from every lamp
// runs no light loop. The scene is drawn straight into the window; only a blur goes through an
// off-screen picture. The GL is flushed every few dozen draws, so that a software GL's threads
// fill pixels while this thread is still handing over the rest of the frame.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math_types.h"
#include "platform/desktop/gl_program.h"
#include "platform/desktop/gl_shaders.h"
#include "platform/render/frustum.h"
#include "platform/render/mesh.h"

namespace sl {

class Engine;
class Camera;
class Light;
class MeshRenderer;
class MeshFilter;
class Material;
class ParticleSystem;
class LensFlare;
class Projector;
class Texture2D;
class CubeTexture;
class RenderSettings;

struct RenderStats {
    int drawCalls = 0;      // every pass: shadow map, sky, meshes, particles, flares, post
    int meshes = 0;         // objects drawn in the lit pass (each instance and batched part)
    int culled = 0;         // objects and batches the cameras' and the sun's views left out
    int staticBatches = 0;  // merged meshes the static scenery is drawn as
    int lights = 0;
    int particles = 0;
    int targets = 0;          // cameras drawn into target textures this frame
    int targetDrawCalls = 0;  // the draw calls of those (counted in drawCalls too)
    int flareProbes = 0;
};

struct RenderTexture;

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
    // The GL texture a camera last drew `target` into; 0 before its first picture.
    GLuint TargetTexture(const RenderTexture* target) const;
    // Fills window pixels [x, x + w) × [y, y + h) (GL's rows, from the bottom) with `rgba`
    // through the current blend state. Leaves its own program, vertex array and scissor bound.
    void FillRect(int x, int y, int w, int h, const float rgba[4]);

  private:
    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        Bounds bounds;  // from the uploaded vertices, in the mesh's own axes
        bool closed = false;
    };
    struct GpuTexture {
        std::weak_ptr<Texture2D> source;
        uint64_t version = 0;
        GLuint id = 0;
    };
    struct GpuCube {
        std::weak_ptr<CubeTexture> source;
        uint64_t version = 0;
        GLuint id = 0;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    // Static renderers of one material, layer and shadow mode in one patch of ground, merged.
    struct StaticBatch {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        int layer = 0;
        bool castShadows = true;
        bool cullBack = false;  // every part closed and not mirrored
        int parts = 0;
    };
    // One draw: `instanceCount` copies of a mesh whose transforms start at `firstInstance` in
    // the pass's instance data (a batch has one, the identity).
    struct DrawRecord {
        GpuMesh* mesh;
        const Material* material;
        int firstInstance;
        int instanceCount;
        float distance;  // from the camera to the nearest part, for the draw order
        bool transparent;
        bool cullBack;    // closed, opaque and not mirrored: its back faces cannot be seen
        Bounds bounds;    // of everything the draw covers, in world space
        int variant = 0;  // features of the lit program (GlShaders::kLit... bits)
        // The lights (bit i: the pass's light i, nearest the camera first) and projectors (bit
        // kReachProjectorBit + j) that reach some part of the draw; all ones: not worked out,
        // take whatever reaches `bounds`.
        uint64_t reach = ~uint64_t(0);
    };
    // Bits of DrawRecord::reach: the first kReachLights lights, then the projectors.
    static constexpr int kReachLights = 60, kReachProjectorBit = 60;
    // What every lit variant is given once per camera, and what each was last given.
    struct SceneUniforms {
        Mat4 viewProj{1}, shadowVP{1};
        Vec3 camPos{0}, ambient{0}, sunDir{0, -1, 0}, sunColor{0}, fogColor{0};
        bool hasSun = false, fog = false;
        Vec2 fog2{0};
    };
    struct LitState {
        int64_t pass = -1;  // the camera pass whose scene uniforms it holds
        const Material* material = nullptr;
        std::vector<int> lights{-1}, projectors{-1};  // {-1}: unknown
    };
    struct LightData {
        Vec4 posRange, color, spot;  // as the lit program takes them
    };
    // Pixels [x0, x1) × [y0, y1) of the window.
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Overlaps(const PixelRect& o) const {
            return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
    };
    // Part of a draw: a scissor rectangle (or the whole view) and the lights and projectors
    // that can reach a pixel in it.
    struct DrawPiece {
        bool scissor = false;
        PixelRect rect;
        std::vector<int> lights, projectors;
    };
    struct ProjectorData {
        Mat4 viewProj{1};
        Frustum reach;
        PixelRect screen;  // where its box can show in the current view
        Color color;
        bool additive = false, hasTexture = false;
        int unit = 0;
    };
    struct Scene;  // what this frame found in the engine
    // A camera's target texture on the GPU, with the texture it was made for.
    struct Offscreen {
        std::weak_ptr<RenderTexture> source;
        Target target;
    };
    // A lens flare's occlusion query: how much of a small probe at the flare passed the depth
    // test last time, read a frame later so the GPU never stalls, and the visibility it fades.
    struct FlareProbe {
        GLuint query = 0;
        bool pending = false;
        float target = 1, visible = 0;
        int64_t seen = 0;  // the frame it was last drawn in
    };
    // What a camera pass draws: the main view everything, an off-screen one less.
    struct PassDetail {
        bool shadows = true, effects = true, unlit = false;
        float minObjectPixels = 0;  // 0: every object, however small
    };
    // How the current pass leaves out small loose objects: an object `size` metres across at
    // `distance` covers size × perMetre pixels (orthographic) or size × perMetre / distance.
    struct SmallCull {
        float minPixels = 0, perMetre = 0;
        bool orthographic = false;
    };

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    GLuint Upload(const std::shared_ptr<Texture2D>& tex);
    GLuint UploadCube(const std::shared_ptr<CubeTexture>& cube);
    void EnsureTarget(Target& t, int w, int h, bool withDepth);
    void EnsureShadowMap(int size);
    void Collect(Engine& engine, Scene& scene);
    void RebuildStaticBatches(Scene& scene);
    // Fills `records` and `instances` with what `viewProj` sees of the scene: static batches and
    // instanced groups of the same mesh and material, culled, opaque ones front to back and
    // transparent ones back to front. The shadow pass groups by mesh alone and keeps casters.
    void BuildDrawList(Scene& scene, const Mat4& viewProj, const Vec3& eye, int cullingMask,
                       bool shadowPass, std::vector<DrawRecord>& records,
                       std::vector<float>& instances);
    // Leaves out of a shadow pass's records the flat casters nothing in the box lies below.
    void DropBaseCasters(std::vector<DrawRecord>& records, float lowestNonCaster) const;
    // Draws records [begin, end) of what BuildDrawList made; the instance data is uploaded
    // when `begin` is 0.
    void DrawRecords(const std::vector<DrawRecord>& records, size_t begin, size_t end,
                     const std::vector<float>& instances, bool withMaterials);
    void RenderCamera(Engine& engine, Scene& scene, Camera& cam, GLuint fbo, int width, int height,
                      const PassDetail& detail);
    void RenderTargets(Engine& engine, Scene& scene);
    void RenderShadowMap(Scene& scene, const Camera& cam, Mat4& shadowVP);
    void DrawSky(const Mat4& viewProj, const Vec3& camPos, const RenderSettings& rs,
                 const Scene& scene);
    // Opaque meshes, then the sky where nothing covers it (when `sky`), then blended meshes.
    void DrawMeshes(Scene& scene, const Camera& cam, const Mat4& viewProj, const Mat4& shadowVP,
                    bool shadowOn, const RenderSettings& rs, bool sky);
    void SetSceneUniforms(Scene& scene, const Camera& cam, const Mat4& viewProj,
                          const Mat4& shadowVP, bool shadowOn, const RenderSettings& rs);
    void BindMaterial(const Material* m);
    // Hands the lit program the lights and projectors ChooseLocal found.
    void SetLocalLights();
    // Compiles and links a variant of the lit program (GlShaders::LitVariant).
    bool BuildLit(int variant, std::string& error);
    // Makes `variant` the current lit program, with this camera pass's scene uniforms.
    void UseLit(int variant);
    // The lights and projectors that reach `bounds`, into localLights_ and localProjectors_.
    void ChooseLocal(const Bounds& bounds, uint64_t reach);
    // The lights and projectors of this pass that reach `bounds` (DrawRecord::reach).
    uint64_t ReachOf(const Bounds& bounds) const;
    // Cuts a large draw reached by several lights or projectors into screen rectangles, each
    // with only those whose reach shows there (pieces_); one piece for the whole view when
    // that gains nothing. Uses what ChooseLocal found for the draw.
    void SplitByReach(const DrawRecord& r);
    // Where the box of `corners` can show in the current view (all of it when it reaches
    // behind the camera).
    PixelRect ScreenRect(const Vec3 corners[8]) const;
    void DrawParticles(Scene& scene, const Camera& cam, const Mat4& viewProj);
    void DrawFlares(Scene& scene, const Camera& cam, const Mat4& viewProj);
    // Issues the occlusion probe of a flare at `ndc` and returns how visible it is now.
    float ProbeFlare(const LensFlare& flare, const Vec3& ndc, bool onScreen, float aspect);
    // The blurred picture (behind the pause panels) from the off-screen scene into the window.
    void PostProcess(Scene& scene, int width, int height);
    void CollectGarbage();

    GlProgram litVariants_[GlShaders::kLitVariants];
    int litBuilt_[GlShaders::kLitVariants] = {};  // 1 built, -1 failed, 0 not yet tried
    LitState litState_[GlShaders::kLitVariants];
    GlProgram* lit_ = nullptr;  // the current variant
    LitState* litNow_ = nullptr;
    int litVariant_ = -1;
    SceneUniforms sceneUniforms_;
    int64_t pass_ = 0;
    GlProgram shadow_, sky_, sprite_, copy_, blur_, fill_;
    GLuint emptyVao_ = 0, spriteVao_ = 0, spriteVbo_ = 0, instanceVbo_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    GLuint whiteTex_ = 0;
    GLuint boundTexture_ = 0;  // on unit 0 during a mesh pass, to skip rebinding it
    Target sceneTarget_, blurA_, blurB_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture2D*, GpuTexture> textures_;
    std::unordered_map<const CubeTexture*, GpuCube> cubes_;
    GLuint boundCube_ = 0;  // on unit 2 during a mesh pass
    std::unordered_map<const RenderTexture*, Offscreen> offscreen_;
    std::unordered_map<const LensFlare*, FlareProbe> flareProbes_;
    bool passUnlit_ = false;  // the current camera pass draws flat colours
    bool sunAbove_ = false;   // the sun of the shadow pass shines downwards
    SmallCull smallCull_;
    // The camera being drawn, for choosing the coarser stand-ins of small or far meshes: its
    // position and pixels per metre at a metre's distance (or per metre, orthographic). The
    // shadow pass chooses by the same camera, so a far object's shadow is as coarse as it is.
    struct LodView {
        Vec3 eye{0};
        float perMetre = 0;
        bool orthographic = false;
    };
    LodView lodView_;
    std::vector<StaticBatch> staticBatches_;
    uint64_t staticSignature_ = 0;
    std::vector<float> spriteData_;
    std::vector<DrawRecord> records_;
    std::vector<float> instanceData_;
    std::vector<LightData> sceneLights_;
    std::vector<ProjectorData> sceneProjectors_;
    std::vector<int> localLights_, localProjectors_;  // indices into the two above
    std::vector<PixelRect> lightScreen_;              // of each of sceneLights_
    std::vector<DrawPiece> pieces_;
    PixelRect viewport_;  // of the current camera pass
    Mat4 passViewProj_{1};
    RenderStats stats_;
    // What was handed to the GL since it was last flushed (DrawRecords flushes past these).
    static constexpr int kFlushDraws = 96;
    static constexpr long kFlushTriangles = 48000;
    int drawsSinceFlush_ = 0;
    long trianglesSinceFlush_ = 0;
    int64_t frame_ = 0;
};

}  // namespace sl
