/*
 * Draws a frame of the engine's scene with OpenGL. Render gathers the active objects into a Scene,
 * rebuilds the static batches if their signature changed, draws the target textures, then runs the
 * window's cameras in order of depth and blurs the result if one of them asks for it. For each
 * camera RenderCamera draws the sun's shadow map first, then the meshes, then particles and
 * flares. Members such as records_, viewport_ and passUnlit_ carry state from one step to the
 * next, so the order of the steps matters. Init must succeed before the first Render.
 */
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/gl_scene.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/desktop/gl_shaders.h"
#include "platform/render/camera.h"
#include "platform/render/camera_effects.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/projector.h"
#include "platform/render/render_settings.h"

namespace sl {

// The GL context must still be current here, since every name is given back through GL calls.
GlRenderer::~GlRenderer() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [k, o] : offscreen_) {
        if (o.target.fbo) glDeleteFramebuffers(1, &o.target.fbo);
        if (o.target.color) glDeleteTextures(1, &o.target.color);
        if (o.target.depth) glDeleteRenderbuffers(1, &o.target.depth);
    }
    for (auto& [k, f] : flareProbes_)
        if (f.query) glDeleteQueries(1, &f.query);
    for (Target* t : {&sceneTarget_, &blurA_, &blurB_}) {
        if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
        if (t->color) glDeleteTextures(1, &t->color);
        if (t->depth) glDeleteRenderbuffers(1, &t->depth);
    }
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (whiteTex_) glDeleteTextures(1, &whiteTex_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
    if (spriteVbo_) glDeleteBuffers(1, &spriteVbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

// Stops at the first program that fails and leaves its log in `error`; the buffers and the white
// texture are made only once all of these programs are built.
bool GlRenderer::Init(std::string& error) {
    using namespace GlShaders;
    // The variants with every light and projector now, so that a GL that cannot build the
    // program says so at once; the smaller ones when a draw first needs them.
    for (int f = 0; f < kLitFeatures; ++f) {
        if ((f & kLitReflect) && !(f & kLitLit)) continue;  // never drawn: not built
        if (!BuildLit(LitVariant(f, kMaxLights, true), error)) return false;
    }
    if (!shadow_.Build("shadow", kShadowVertex, kShadowFragment, error) ||
        !sky_.Build("sky", kSkyVertex, kSkyFragment, error) ||
        !sprite_.Build("sprite", kSpriteVertex, kSpriteFragment, error) ||
        !copy_.Build("copy", kPostVertex, kCopyFragment, error) ||
        !fill_.Build("fill", kPostVertex, kFillFragment, error) ||
        !blur_.Build("blur", kPostVertex, kBlurFragment, error))
        return false;
    // A core profile draws nothing without a bound vertex array, so the passes that use no vertex
    // data bind this empty one.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // A sprite vertex is 9 floats, 36 bytes: attribute 0 takes three from byte 0, attribute 1 two
    // from byte 12, attribute 2 four from byte 20. The code that fills spriteVbo_ must keep this
    // layout.
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter needs mipmaps; with this single level the texture would be
    // incomplete without this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// `variant` packs three choices, feature flags lowest, then the light bucket, then projectors.
// Were kLitFeatures 16 and kLightBuckets 3, variant 37 would mean flags 5 (37 % 16), bucket 2 (37
// / 16) and no projectors (37 / 48 = 0). LitVariant has to pack them the same way.
bool GlRenderer::BuildLit(int variant, std::string& error) {
    using namespace GlShaders;
    const int f = variant % kLitFeatures;
    const int lights = kLightBucketSize[(variant / kLitFeatures) % kLightBuckets];
    const bool projectors = variant / (kLitFeatures * kLightBuckets) != 0;
    // The #version line must come before any other code, so the defines go between it and the
    // shared source.
    const std::string fragment =
        std::string("#version 330 core\n#define LIT ") + ((f & kLitLit) ? "1" : "0") +
        "\n#define HAS_TEX " + ((f & kLitHasTex) ? "1" : "0") + "\n#define SHADOWS " +
        ((f & kLitShadows) ? "1" : "0") + "\n#define REFLECT " + ((f & kLitReflect) ? "1" : "0") +
        "\n#define LIGHTS " + std::to_string(lights) + "\n#define PROJECTORS " +
        (projectors ? "1" : "0") + "\n" + kLitFragment;
    const bool built = litVariants_[variant].Build("lit", kLitVertex, fragment.c_str(), error);
    // A failure is recorded as -1, distinct from the 1 of a finished build.
    litBuilt_[variant] = built ? 1 : -1;
    return built;
}

namespace {

// The queue number or the shader's name is enough by itself. Collect keeps transparent meshes out
// of the static batches, even those marked static.
bool IsTransparent(const Material& m) {
    return m.renderQueue >= 3000 || m.shader.find("Transparent") != std::string::npos ||
           m.shader.find("Particles") != std::string::npos;
}

// A running hash of what the static batches were built from.
void Mix(uint64_t& h, uint64_t v) {
    // The old hash goes in through shifts as well, so the same values in another order give
    // another result.
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}
// Compares by bits, not by value: a matrix entry going from 0.0 to -0.0 counts as a change.
void MixBytes(uint64_t& h, const void* data, size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    uint64_t f = 1469598103934665603ull;  // FNV-1a over the bytes
    for (size_t i = 0; i < size; ++i) f = (f ^ b[i]) * 1099511628211ull;
    Mix(h, f);
}

}  // namespace

// Sorts the live, active objects' components into the scene's lists and hashes the static meshes
// on the way. The scene holds raw pointers to components, so it must not outlive the frame it was
// made for.
void GlRenderer::Collect(Engine& engine, Scene& scene) {
    uint64_t signature = 0;
    for (GameObject* o : engine.AllObjects()) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        const MeshFilter* filter = nullptr;
        const MeshRenderer* renderer = nullptr;
        for (const auto& c : o->Components()) {
            Component* comp = c.get();
            if (comp->IsDestroyed()) continue;
            // The filter is taken before the enabled test below, so its own enabled flag has no
            // effect; for the renderer it decides.
            if (auto* f = dynamic_cast<MeshFilter*>(comp)) {
                filter = f;
            } else if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
                if (r->enabled()) renderer = r;
            } else if (!comp->enabled()) {
                continue;
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                scene.cameras.push_back(cam);
            } else if (auto* l = dynamic_cast<Light*>(comp)) {
                // The strongest directional light becomes the sun and the others are dropped. On a
                // tie the first found stays: of 0.5, 1.2 and 1.2 the second wins.
                if (l->type == LightType::Directional) {
                    if (!scene.sun || l->intensity > scene.sun->intensity) scene.sun = l;
                } else if (l->intensity > 0 && l->range > 0) {
                    scene.lights.push_back(l);
                }
            } else if (auto* p = dynamic_cast<ParticleSystem*>(comp)) {
                if (p->particleCount() > 0) scene.particles.push_back(p);
            } else if (auto* fl = dynamic_cast<LensFlare*>(comp)) {
                if (fl->brightness > 0) scene.flares.push_back(fl);
            } else if (auto* pr = dynamic_cast<Projector*>(comp)) {
                if (pr->material) scene.projectors.push_back(pr);
            }
        }
        // An object needs a mesh and a first material to be drawn; only that first material is
        // used.
        if (!filter || !renderer || !filter->sharedMesh || renderer->materials.empty() ||
            !renderer->materials.front())
            continue;
        const std::shared_ptr<Material>& mat = renderer->materials.front();
        Scene::MeshEntry e{renderer,
                           filter->sharedMesh,
                           mat,
                           o->transform().LocalToWorldMatrix(),
                           o->layer(),
                           IsTransparent(*mat),
                           renderer->shadowCastingMode != ShadowCasting::Off};
        // Everything hashed here forces a rebuild of the batches when it changes, so a static
        // object that moves costs one for each frame it moves in. The material counts by its
        // address alone: editing its properties leaves the signature as it was.
        if (renderer->isStatic && !e.transparent) {
            Mix(signature, reinterpret_cast<uintptr_t>(renderer));
            Mix(signature, reinterpret_cast<uintptr_t>(e.mesh.get()));
            Mix(signature, e.mesh->Version());
            Mix(signature, reinterpret_cast<uintptr_t>(mat.get()));
            // Doubling the layer leaves the lowest bit free for the shadow flag: layer 3 gives 7
            // when it casts and 6 when it does not.
            Mix(signature, uint64_t(e.layer) * 2 + (e.castShadows ? 1 : 0));
            MixBytes(signature, &e.model[0][0], sizeof(Mat4));
            scene.statics.push_back(std::move(e));
        } else {
            scene.meshes.push_back(std::move(e));
        }
    }
    Mix(signature, scene.statics.size());
    scene.staticSignature = signature;
    // Lower depths draw first and later cameras draw over them; equal depths keep the order in
    // which they were found.
    std::stable_sort(scene.cameras.begin(), scene.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

// With an empty window the frame still counts and the statistics are cleared, but nothing is
// collected or drawn.
void GlRenderer::Render(Engine& engine, int width, int height) {
    ++frame_;
    stats_ = {};
    drawsSinceFlush_ = 0;  // the last frame's swap flushed everything
    trianglesSinceFlush_ = 0;
    if (width <= 0 || height <= 0) return;
    Scene scene;
    Collect(engine, scene);
    // While the signature stays the same, the batches of an earlier frame are used again.
    if (scene.staticSignature != staticSignature_) {
        RebuildStaticBatches(scene);
        staticSignature_ = scene.staticSignature;
    }
    stats_.lights = int(scene.lights.size()) + (scene.sun ? 1 : 0);
    stats_.staticBatches = int(staticBatches_.size());

    // Our meshes wind clockwise seen from outside (left-handed world), and the left-handed
    // projection keeps that on screen: clockwise is the front. Back faces are culled only for
    // closed meshes (see DrawRecords): other content may be open or two-sided.
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    // Mirrors and maps first, so that the UI drawn after the scene shows this frame's picture.
    RenderTargets(engine, scene);
    // The scene goes straight into the window unless a camera blurs it this frame: a software
    // GL would otherwise finish the whole picture off-screen, then shade every pixel once more
    // to copy it over.
    for (Camera* cam : scene.cameras) {
        // A later camera overwrites the choice, so the blur of the one with the greatest depth is
        // used, for the whole picture.
        if (cam->targetTexture) continue;
        if (const BlurEffect* b = cam->GetComponent<BlurEffect>();
            b && b->enabled() && b->blurSize > 0)
            scene.blur = b;
    }
    GLuint fbo = 0;
    if (scene.blur) {
        EnsureTarget(sceneTarget_, width, height, true);
        fbo = sceneTarget_.fbo;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor, so a rectangle left over from an earlier pass would limit the
    // clear to itself.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* cam : scene.cameras) {
        if (cam->targetTexture) continue;  // drawn into its texture above
        RenderCamera(engine, scene, *cam, fbo, width, height, PassDetail{});
    }
    // The blur works on the finished picture, so it has to follow the last camera. Framebuffer 0
    // is bound after it so that what is drawn next lands in the window.
    if (scene.blur) PostProcess(scene, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (frame_ % 120 == 0) CollectGarbage();
}

// Draws one camera into `fbo`, whose size is `width` by `height`. It leaves the scissor test off,
// and `fbo` need not be bound beforehand.
void GlRenderer::RenderCamera(Engine& engine, Scene& scene, Camera& cam, GLuint fbo, int width,
                              int height, const PassDetail& detail) {
    RenderSettings& rs = RenderSettings::Of(engine);
    // A target texture is drawn whole; the window by the camera's rectangle of it.
    const Vec4 rect = cam.targetTexture ? Vec4(0, 0, 1, 1) : cam.rect;
    // In a window of 1280 x 720 the rectangle (0.5, 0, 0.5, 1) gives vx = 640, vw = 640 and vh =
    // 720. The lower limit of 1 keeps a tiny rectangle from becoming an empty viewport.
    int vx = int(rect.x * float(width)), vy = int(rect.y * float(height));
    int vw = std::max(1, int(rect.z * float(width))), vh = std::max(1, int(rect.w * float(height)));
    // Pixels that one metre covers on screen, for a perspective camera at a distance of one metre.
    // With vh = 720, an orthographic size of 5 gives 720 / 10 = 72, and a 60 degree field of view
    // gives about 624. The limits keep the divisor above zero.
    const float perMetre =
        cam.orthographic
            ? float(vh) / (2 * std::max(1e-3f, cam.orthographicSize))
            : float(vh) / (2 * std::tan(std::max(1.0f, cam.fieldOfView) * 0.5f * kDeg2Rad));
    lodView_ = {cam.transform().Position(), perMetre, cam.orthographic};

    Mat4 shadowVP(1);
    bool shadowOn = detail.shadows && scene.sun && scene.sun->shadows != LightShadows::None &&
                    rs.graphicsLevel != GraphicsLevel::Low;
    if (shadowOn) RenderShadowMap(scene, cam, shadowVP);

    // RenderShadowMap binds its own framebuffer and viewport, so both are set only after it.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // Held as edges, not as a size: the right half of a 1280 x 720 window is {640, 0, 1280, 720}.
    viewport_ = {vx, vy, vx + vw, vy + vh};
    Mat4 view = cam.WorldToCameraMatrix();
    Mat4 proj = cam.ProjectionMatrix();
    Mat4 viewProj = proj * view;
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
            // The sky is drawn behind the opaque meshes, after them (see DrawMeshes).
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    // Both settings hold for this camera's meshes only and are reset after DrawMeshes, so the next
    // camera does not inherit them.
    passUnlit_ = detail.unlit;
    smallCull_ = {};
    if (detail.minObjectPixels > 0) {
        smallCull_.minPixels = detail.minObjectPixels;
        smallCull_.orthographic = cam.orthographic;
        smallCull_.perMetre = perMetre;
    }
    DrawMeshes(scene, cam, viewProj, shadowVP, shadowOn, rs,
               cam.clearFlags == CameraClearFlags::Skybox);
    passUnlit_ = false;
    smallCull_ = {};
    if (detail.effects) {
        DrawParticles(scene, cam, viewProj);
        DrawFlares(scene, cam, viewProj);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Fills the shadow map for one camera and returns its matrix in `shadowVP`. It overwrites records_
// and instanceData_ and leaves the shadow framebuffer bound, so it must run before the camera's
// own draw list is built.
void GlRenderer::RenderShadowMap(Scene& scene, const Camera& cam, Mat4& shadowVP) {
    int size = RenderSettings::Of(cam.engine()).graphicsLevel == GraphicsLevel::High ? 2048 : 1024;
    EnsureShadowMap(size);
    // The sun's shadow covers a square of 2 × kExtent around a point ahead of the camera, seen
    // from the sun; only what lies in that box is drawn into the map, and surfaces outside it
    // are lit unshadowed.
    constexpr float kExtent = 60, kAhead = 30, kBack = 150, kDepth = 300;
    Vec3 focus = cam.transform().Position() + cam.transform().Forward() * kAhead;
    Vec3 dir = scene.sun->transform().Forward();
    // lookAt needs an up vector that is not parallel to the view direction; with the sun almost
    // straight overhead, kVecUp would be.
    Vec3 up = std::abs(dir.y) > 0.99f ? kVecForward : kVecUp;
    // Move the box in whole shadow-map texels, so that its edges do not crawl over the ground
    // as the camera moves.
    Mat4 turn = glm::lookAtLH(Vec3(0), dir, up);
    Vec3 f = Vec3(turn * Vec4(focus, 1));
    // At size 2048 a texel is 120 / 2048, about 0.0586 m, so f.x = 10.03 snaps down to 171 texels,
    // about 10.02.
    const float texel = 2 * kExtent / float(size);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    // Puts the focus 150 in front of the sun's eye point, the middle of the depth range of 1 to
    // 300, so casters both before and behind it fit.
    Mat4 lightView = glm::translate(Mat4(1), Vec3(-f.x, -f.y, -f.z + kBack)) * turn;
    Mat4 lightProj = glm::orthoLH_NO(-kExtent, kExtent, -kExtent, kExtent, 1.0f, kDepth);
    shadowVP = lightProj * lightView;

    // `dir` is the way the light travels, so a negative y means a sun above the horizon. A nearly
    // level one, with y = -0.005, does not count.
    sunAbove_ = dir.y < -0.01f;
    BuildDrawList(scene, shadowVP, focus - dir * kBack, cam.cullingMask, true, records_,
                  instanceData_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Pushes the stored depths slightly away from the sun, so that a lit surface does not shadow
    // itself through rounding. It is switched off again below, or later passes would be shifted
    // too.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    shadow_.Use();
    glUniformMatrix4fv(shadow_.Uniform("uViewProj"), 1, GL_FALSE, &shadowVP[0][0]);
    DrawRecords(records_, 0, records_.size(), instanceData_, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Takes pixels from the bottom left, as glScissor does. The scissor test stays on with this
// rectangle, so a caller that had its own must set it again; blending is whatever the caller left.
void GlRenderer::FillRect(int x, int y, int w, int h, const float rgba[4]) {
    if (w <= 0 || h <= 0) return;
    // The full-screen triangle of the post passes, cut to the rectangle by the scissor.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    fill_.Use();
    glUniform4f(fill_.Uniform("uColor"), rgba[0], rgba[1], rgba[2], rgba[3]);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::DrawSky(const Mat4& viewProj, const Vec3& camPos, const RenderSettings& rs,
                         const Scene& scene) {
    // At the far end of the depth range, so it fills only the pixels no opaque mesh covered:
    // drawn after them, it shades no pixel twice.
    glEnable(GL_DEPTH_TEST);
    // The cleared depth is the far end itself, so the sky has to pass on equal; GL_LESS would
    // reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    sky_.Use();
    // The inverse leads from clip space back to the world.
    Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(sky_.Uniform("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    glUniform3f(sky_.Uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
    glUniform3f(sky_.Uniform("uTop"), rs.skyColorTop.r, rs.skyColorTop.g, rs.skyColorTop.b);
    glUniform3f(sky_.Uniform("uHorizon"), rs.skyColorHorizon.r, rs.skyColorHorizon.g,
                rs.skyColorHorizon.b);
    // Without a sun the shader gets a black one shining straight down.
    Vec3 sunDir = scene.sun ? scene.sun->transform().Forward() : Vec3(0, -1, 0);
    Vec3 sunCol = scene.sun ? scene.sun->Radiance() : Vec3(0);
    glUniform3f(sky_.Uniform("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(sky_.Uniform("uSunColor"), sunCol.x, sunCol.y, sunCol.z);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    // glClear obeys the depth mask: left off, the next camera's depth clear would do nothing.
    glDepthMask(GL_TRUE);
}

}  // namespace sl
