// Mesh and texture uploads, render targets, and the lit mesh pass.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/gl_scene.h"
#include "platform/desktop/gl_shaders.h"
#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/projector.h"
#include "platform/render/render_settings.h"

namespace sl {

namespace {
// Sorts a material by its shader name: 1 for unlit ones, 2 for self-lit ones, 0 for the rest.
// rfind with start 0 can match only at the front, so it tests a prefix: "Unlit/Texture" gives 1,
// while "Car Unlit" gives 0. DrawMeshes drops all lighting for 1, and BindMaterial sets uSelfIllum
// for 2.
int ModeOf(const Material& m) {
    if (m.shader.rfind("Unlit", 0) == 0 || m.shader == "Sky") return 1;
    if (m.shader.rfind("SelfIllumin", 0) == 0) return 2;
    return 0;
}
}  // namespace

// Returns the GPU copy of a mesh, filling it only when the mesh is new here or its Version has
// moved on. The result points into meshes_, so it must not be kept past a CollectGarbage that
// drops the entry.
GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    // The map is keyed by raw address, which the heap may hand out again, so the weak pointer
    // decides whether the entry still belongs to this mesh. A fresh entry has an empty one and
    // also comes through here.
    if (g.source.lock() != mesh) {  // a new mesh at a freed one's address
        if (g.vao) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
        g = GpuMesh{};
        g.source = mesh;
    }
    if (g.vao && g.version == mesh->Version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        // The vertex array records the attribute layout and the index buffer binding, so this
        // setup runs once per mesh and later uploads only replace the buffers' contents.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // One vertex is 8 floats, 32 bytes: position at byte 0, normal at 12, texture coordinate
        // at 24. The order must match the insert that fills the data below.
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(6 * sizeof(float)));
        // The per-instance transforms: where they start in the instance buffer is set per draw.
        for (int i = 0; i < 7; ++i) {
            glEnableVertexAttribArray(GLuint(GlShaders::kInstanceModelLocation + i));
            // A divisor of 1 moves these attributes on once per instance instead of once per
            // vertex.
            glVertexAttribDivisor(GLuint(GlShaders::kInstanceModelLocation + i), 1);
        }
    }
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uv();
    std::vector<float> data;
    data.reserve(v.size() * 8);
    for (size_t i = 0; i < v.size(); ++i) {
        // Normals and texture coordinates may be fewer than the vertices. The gaps get an up
        // normal and a zero coordinate, so every vertex still fills its 8 floats and the stride
        // holds.
        Vec3 nn = i < n.size() ? n[i] : Vec3(0, 1, 0);
        Vec2 tt = i < uv.size() ? uv[i] : Vec2(0);
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y});
    }
    // Bound before the index buffer, because GL_ELEMENT_ARRAY_BUFFER is part of the vertex array's
    // state and would otherwise be set on whichever array was bound last.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const auto& t = mesh->triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(t.size() * sizeof(uint32_t)), t.data(),
                 GL_STATIC_DRAW);
    g.indexCount = GLsizei(t.size());
    g.version = mesh->Version();
    // Read along with the vertex data, so a change to this flag reaches the renderer only together
    // with a new Version.
    g.closed = mesh->closed;
    // Culling trusts only the vertices uploaded, not bounds the mesh's owner may not have kept.
    if (v.empty()) {
        g.bounds = {};
    } else {
        Vec3 lo = v.front(), hi = v.front();
        for (const Vec3& p : v) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // Stored as centre and half size: corners at 0 and 4 along an axis give centre 2 and
        // extent 2. SphereReaches relies on the extents being halves.
        g.bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    // Unbound so that a later index buffer binding elsewhere cannot change this mesh's vertex
    // array.
    glBindVertexArray(0);
    return &g;
}

// Works like the mesh upload, with the same address and Version checks. A null texture gives
// whiteTex_, so callers can bind the result without a test. It binds on the active texture unit,
// so the caller must choose the unit first.
GLuint GlRenderer::Upload(const std::shared_ptr<Texture2D>& tex) {
    if (!tex) return whiteTex_;
    GpuTexture& g = textures_[tex.get()];
    if (g.source.lock() != tex) {
        if (g.id) glDeleteTextures(1, &g.id);
        g = GpuTexture{};
        g.source = tex;
    }
    // Filter and wrap modes are applied only during an upload, so changing them has no effect here
    // until the Version changes too. On this early return nothing has been bound.
    if (g.id && g.version == tex->Version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Pixel store settings belong to the context, not the texture. If an alignment of 8 were left
    // from elsewhere, a row 3 pixels wide (12 bytes) would be read as 16; with 1 the rows are
    // taken as tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, tex->Pixels().data());
    bool point = tex->filterMode == FilterMode::Point;
    glGenerateMipmap(GL_TEXTURE_2D);
    // The trilinear filter needs the full mipmap chain made just above, or the texture is
    // incomplete. GL_NEAREST reads only the base level, which keeps point-filtered textures sharp
    // at any distance.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    GLint wrap = tex->wrapMode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = tex->Version();
    return g.id;
}

GLuint GlRenderer::UploadCube(const std::shared_ptr<CubeTexture>& cube) {
    if (!cube) return 0;
    GpuCube& g = cubes_[cube.get()];
    if (g.source.lock() != cube) {
        if (g.id) glDeleteTextures(1, &g.id);
        g = GpuCube{};
        g.source = cube;
    }
    if (g.id && g.version == cube->Version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The six face targets are consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so Face(f)
    // has to use that order as well.
    for (int f = 0; f < 6; ++f)
        glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA8, cube->size(),
                     cube->size(), 0, GL_RGBA, GL_UNSIGNED_BYTE, cube->Face(f).Pixels().data());
    // No mipmaps are made for cubes. GL's default minifying filter expects them and would leave
    // the texture incomplete, so a plain linear filter must be set.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_CUBE_MAP, w, GL_CLAMP_TO_EDGE);
    g.version = cube->Version();
    return g.id;
}

// Frees the GL objects of resources whose owners have let go of them. The maps hold just GL names
// and weak pointers, so the names have to be deleted before the entry is erased. It needs the GL
// context to be current.
void GlRenderer::CollectGarbage() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase returns the next entry, so the iterator moves on either here or in the else
            // branch, never in both.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = cubes_.begin(); it != cubes_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = cubes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = offscreen_.begin(); it != offscreen_.end();) {
        if (it->second.source.expired()) {
            Target& t = it->second.target;
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteTextures(1, &t.color);
            // Only targets made with depth own a renderbuffer; see EnsureTarget.
            if (t.depth) glDeleteRenderbuffers(1, &t.depth);
            it = offscreen_.erase(it);
        } else {
            ++it;
        }
    }
    // Probes of flares that were not drawn for a while (gone, hidden, or off the screen).
    for (auto it = flareProbes_.begin(); it != flareProbes_.end();) {
        // A probe last seen in frame 1000 is kept through frame 1120 and dropped at 1121, so a
        // flare that blinks out briefly keeps its query.
        if (frame_ - it->second.seen > 120) {
            if (it->second.query) glDeleteQueries(1, &it->second.query);
            it = flareProbes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes the target or resizes it. On a resize the GL names stay and only their storage is
// replaced, so the old picture is lost. A rebuild leaves t.fbo bound while the early return binds
// nothing, so callers must bind the framebuffer themselves.
void GlRenderer::EnsureTarget(Target& t, int w, int h, bool withDepth) {
    if (t.fbo && t.width == w && t.height == h) return;
    if (!t.fbo) glGenFramebuffers(1, &t.fbo);
    if (!t.color) glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    // A null pointer reserves storage without filling it; the contents are undefined until
    // something is cleared or drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (withDepth) {
        if (!t.depth) glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // Given the same size as the colour texture, because drawing is limited to the area that
        // all attachments share.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  t.depth);
    }
    t.width = w;
    t.height = h;
}

// Makes the square, depth-only map for the sun's shadows, or resizes it. As in EnsureTarget, a
// rebuild leaves its framebuffer bound and the early return does not.
void GlRenderer::EnsureShadowMap(int size) {
    if (shadowFbo_ && shadowSize_ == size) return;
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    if (!shadowTex_) glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Beyond the map's edge the far depth: what lies outside the shadow box is lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float farDepth[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farDepth);
    // With this mode a lookup returns the result of a depth comparison, not the stored depth, so
    // the shader must read the map through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A point passes when it is no farther than the stored depth: 0.4 against a stored 0.6 is lit,
    // 0.7 is in shadow. The border depth of 1 therefore passes everything up to the far plane.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, and some GL versions call the framebuffer incomplete unless
    // drawing and reading colour are both turned off. The setting is kept by the framebuffer, so
    // once is enough.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowSize_ = size;
}

// Writes the material's values into the current lit program, so UseLit must have run first.
// Uniforms keep their last values, which is why the neutral ones are written too: otherwise a
// plain material would inherit the overlay or glow of the one before it.
void GlRenderer::BindMaterial(const Material* m) {
    Color c = m->color();
    glUniform4f(lit_->Uniform("uColor"), c.r, c.g, c.b, c.a);
    const int mode = ModeOf(*m);
    glUniform1f(lit_->Uniform("uGloss"), m->GetFloat("_Glossiness"));
    glUniform1f(lit_->Uniform("uMetal"), m->GetFloat("_Metallic"));
    // The car paint's vinyl: its overlay colour tints the texture laid over the paint.
    const bool overlay = m->HasProperty("_OverlayColor");
    const Color o = overlay ? m->GetColor("_OverlayColor") : Color::White();
    glUniform4f(lit_->Uniform("uOverlay"), o.r, o.g, o.b, o.a);
    glUniform1f(lit_->Uniform("uOverlayOn"), overlay ? 1.0f : 0.0f);
    glUniform1f(lit_->Uniform("uReflect"), m->GetFloat("_ReflectStrength1"));
    glUniform1f(lit_->Uniform("uReflectGloss"), m->GetFloat("_ReflectionGlossiness"));
    // Lamps and brake lights: the emission colour (or the main colour) times "_Intensity".
    Vec3 emission(0);
    if (m->HasProperty("_Intensity") || m->HasProperty("_EmissionColor")) {
        Color e = m->HasProperty("_EmissionColor") ? m->GetColor("_EmissionColor") : c;
        float k = m->HasProperty("_Intensity") ? m->GetFloat("_Intensity") : 1.0f;
        // An emission colour of (1, 0.2, 0) with an intensity of 3 gives (3, 0.6, 0). With only
        // one of the two properties, the main colour or a factor of 1 takes the other's place;
        // with neither, the emission stays black.
        emission = Vec3(e.r, e.g, e.b) * k;
    }
    glUniform3f(lit_->Uniform("uEmission"), emission.x, emission.y, emission.z);
    glUniform1f(lit_->Uniform("uSelfIllum"), mode == 2 ? 0.8f : 0.0f);
}

// Gathers what the whole pass shares: scene values, lights, projectors and their screen
// rectangles. It must run before UseLit, ReachOf, ChooseLocal and ScreenRect, which all read what
// it leaves behind, and viewport_ must already be set because ScreenRect clips to it.
void GlRenderer::SetSceneUniforms(Scene& scene, const Camera& cam, const Mat4& viewProj,
                                  const Mat4& shadowVP, bool shadowOn, const RenderSettings& rs) {
    Vec3 camPos = cam.transform().Position();
    // Handed to each lit variant when it is first used in this pass (UseLit).
    ++pass_;
    SceneUniforms& u = sceneUniforms_;
    u.viewProj = viewProj;
    // Into the map's coordinates (−1..1 to 0..1) here, once, rather than per pixel.
    u.shadowVP = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f)) * shadowVP;
    u.camPos = camPos;
    u.ambient = Vec3(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
    // Without a sun the direction and colour keep their old values, so this flag has to be checked
    // before they are used.
    u.hasSun = scene.sun != nullptr;
    if (scene.sun) {
        u.sunDir = scene.sun->transform().Forward();
        u.sunColor = scene.sun->Radiance();
    }
    u.fog = rs.fog && !passUnlit_;
    u.fogColor = Vec3(rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    u.fog2 = Vec2(rs.fogStartDistance, rs.fogEndDistance);
    glActiveTexture(GL_TEXTURE1);
    // Unit 1 is the one UseLit gives to uShadowMap. With shadows off it is left empty, and
    // DrawMeshes then asks for no variant with kLitShadows.
    glBindTexture(GL_TEXTURE_2D, shadowOn ? shadowTex_ : 0);

    // Every point and spot light, nearest the camera first; each draw takes the first few that
    // reach it (a software GL pays for every light in the loop, reached or not).
    std::vector<const Light*> lights = scene.lights;
    // Sorted by the distance to the edge of the light's sphere, not to its centre: a light 30 away
    // with range 25 scores 5 and comes before one 10 away with range 2, which scores 8. A camera
    // inside a sphere gives a negative score.
    std::sort(lights.begin(), lights.end(), [&](const Light* a, const Light* b) {
        return glm::length(a->transform().Position() - camPos) - a->range <
               glm::length(b->transform().Position() - camPos) - b->range;
    });
    // Set before the loops below, since ScreenRect projects with it.
    passViewProj_ = viewProj;
    sceneLights_.clear();
    lightScreen_.clear();
    for (const Light* lp : lights) {
        const Light& l = *lp;
        Vec3 p = l.transform().Position(), rad = l.Radiance(), f = l.transform().Forward();
        // The spot's w is the cosine of half the cone angle: 60 degrees gives cos 30, about 0.87.
        // Other lights get -2, which is below any cosine and so cannot be mistaken for a real
        // cone.
        sceneLights_.push_back({Vec4(p, l.range), Vec4(rad, 1.0f / l.range),
                                l.type == LightType::Spot
                                    ? Vec4(f, std::cos(l.spotAngle * 0.5f * kDeg2Rad))
                                    : Vec4(0, 0, 0, -2)});
        // The corners of the cube around the light's sphere; the three bits of c pick the signs,
        // so c = 5 gives (+, -, +). The cube holds the whole sphere, so its rectangle may be too
        // large but not too small.
        Vec3 corners[8];
        for (int c = 0; c < 8; ++c)
            corners[c] = p + l.range * Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
        // Pushed in step with sceneLights_, so one index serves both lists.
        lightScreen_.push_back(ScreenRect(corners));
    }

    // Projectors: their view-projection, colour, and whether they add light (underglow). Their
    // textures stay bound for the whole pass; each draw gets those whose box reaches it.
    sceneProjectors_.clear();
    // Projectors past the limit are left out, in the order the scene lists them.
    int projCount = std::min(int(scene.projectors.size()), GlShaders::kMaxProjectors);
    for (int i = 0; i < projCount; ++i) {
        const Projector& p = *scene.projectors[size_t(i)];
        // The view matrix undoes the projector's position and rotation; its scale plays no part.
        Mat4 view = glm::inverse(glm::translate(Mat4(1), p.transform().Position()) *
                                 glm::mat4_cast(p.transform().Rotation()));
        // orthographicSize is half the height: size 2 with aspect 1.5 covers -3 to 3 across and -2
        // to 2 up. Both forms map depth to -1..1, which the corner loop below counts on.
        Mat4 proj = p.orthographic
                        ? glm::orthoLH_NO(-p.orthographicSize * p.aspectRatio,
                                          p.orthographicSize * p.aspectRatio, -p.orthographicSize,
                                          p.orthographicSize, p.nearClipPlane, p.farClipPlane)
                        : glm::perspectiveLH_NO(p.fieldOfView * kDeg2Rad, p.aspectRatio,
                                                p.nearClipPlane, p.farClipPlane);
        ProjectorData d;
        d.viewProj = proj * view;
        d.reach = Frustum::FromViewProjection(d.viewProj);
        const Mat4 inv = glm::inverse(d.viewProj);
        Vec3 corners[8];
        for (int c = 0; c < 8; ++c) {
            // Takes the corners of the clip cube back to world space. The division by w is needed
            // for perspective projectors, whose w differs between the near and far corners.
            const Vec4 w = inv * Vec4(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1, 1);
            corners[c] = Vec3(w) / w.w;
        }
        d.screen = ScreenRect(corners);
        d.color = p.material->color();
        d.additive = p.material->shader.find("Additive") != std::string::npos ||
                     p.material->shader.find("Light") != std::string::npos;
        auto tex = p.material->mainTexture();
        d.hasTexture = tex != nullptr;
        // Must match the unit activated below. SetLocalLights later passes this number to the
        // shader instead of binding the texture again.
        d.unit = 4 + i;
        glActiveTexture(GLenum(GL_TEXTURE4 + i));
        glBindTexture(GL_TEXTURE_2D, Upload(tex));
        sceneProjectors_.push_back(d);
    }
    // Back to unit 0, so that later texture uploads do not replace a projector's texture on its
    // own unit.
    glActiveTexture(GL_TEXTURE0);
    // Makes the next UseLit do its full work. Otherwise a variant still current from the last pass
    // would return early and keep that pass's uniforms.
    litVariant_ = -1;
}

// Makes a variant of the lit program current and, on its first use in a pass, gives it the scene's
// uniforms. Programs keep their uniforms while others are in use, so coming back to a variant
// within the same pass costs only the switch.
void GlRenderer::UseLit(int variant) {
    if (variant == litVariant_) return;
    // 0 means the variant has not been built yet, so variants are compiled when first needed; a
    // negative value means the build failed.
    if (litBuilt_[variant] == 0) {
        std::string error;
        if (!BuildLit(variant, error)) Log::Error("renderer: " + error);
    }
    // Init built the same source with every light and projector, so this one should build
    // too; if the GL disagrees, the draw takes the full variant rather than not being drawn.
    if (litBuilt_[variant] < 0) {
        // Keeps the feature part of the number and raises the rest to the largest light count with
        // projectors. That full variant may already be the current one, hence the second check.
        variant =
            GlShaders::LitVariant(variant % GlShaders::kLitFeatures, GlShaders::kMaxLights, true);
        if (variant == litVariant_) return;
    }
    litVariant_ = variant;
    lit_ = &litVariants_[variant];
    litNow_ = &litState_[variant];
    lit_->Use();
    if (litNow_->pass == pass_) return;
    // First use in this pass: the scene's uniforms, and nothing known of what it holds.
    litNow_->pass = pass_;
    litNow_->material = nullptr;
    // A list holding just -1 equals no real list, not even an empty one. The first SetLocalLights
    // therefore sends its counts even when they are zero; an empty list here would leave the last
    // pass's lights switched on.
    litNow_->lights.assign(1, -1);
    litNow_->projectors.assign(1, -1);
    const SceneUniforms& u = sceneUniforms_;
    glUniformMatrix4fv(lit_->Uniform("uViewProj"), 1, GL_FALSE, &u.viewProj[0][0]);
    glUniformMatrix4fv(lit_->Uniform("uShadowVP"), 1, GL_FALSE, &u.shadowVP[0][0]);
    glUniform3f(lit_->Uniform("uCamPos"), u.camPos.x, u.camPos.y, u.camPos.z);
    glUniform3f(lit_->Uniform("uAmbient"), u.ambient.x, u.ambient.y, u.ambient.z);
    glUniform1i(lit_->Uniform("uHasSun"), u.hasSun ? 1 : 0);
    glUniform3f(lit_->Uniform("uSunDir"), u.sunDir.x, u.sunDir.y, u.sunDir.z);
    glUniform3f(lit_->Uniform("uSunColor"), u.sunColor.x, u.sunColor.y, u.sunColor.z);
    glUniform1i(lit_->Uniform("uFogOn"), u.fog ? 1 : 0);
    glUniform3f(lit_->Uniform("uFogColor"), u.fogColor.x, u.fogColor.y, u.fogColor.z);
    glUniform2f(lit_->Uniform("uFog"), u.fog2.x, u.fog2.y);
    // Fixed texture units: 0 for the material, 1 for the shadow map, 2 for the cube, and from 4 on
    // for projectors. Samplers of different types must not share a unit in one draw.
    glUniform1i(lit_->Uniform("uTex"), 0);
    glUniform1i(lit_->Uniform("uShadowMap"), 1);
    glUniform1i(lit_->Uniform("uCube"), 2);
}

namespace {
// Measures from the light to the nearest point of the box, axis by axis, with 0 where the light is
// within the box's span. For a light at x = 10 and a box of extent 5 around 0 the gap is 5: range
// 4 misses, range 5 just touches. Comparing squares saves the root.
bool SphereReaches(const Vec4& posRange, const Bounds& bounds) {
    const Vec3 d = glm::max(glm::abs(Vec3(posRange) - bounds.center) - bounds.extents, Vec3(0));
    return glm::dot(d, d) <= posRange.w * posRange.w;
}
}  // namespace

// Packs what reaches a box into one number: light i sets bit i, and projector i sets bit
// kReachProjectorBit + i. Lights past kReachLights have no bit, so ChooseLocal must test those by
// itself. The bits hold only for the current pass's lists.
uint64_t GlRenderer::ReachOf(const Bounds& bounds) const {
    uint64_t reach = 0;
    const size_t lights = std::min(sceneLights_.size(), size_t(kReachLights));
    for (size_t i = 0; i < lights; ++i)
        if (SphereReaches(sceneLights_[i].posRange, bounds)) reach |= uint64_t(1) << i;
    for (size_t i = 0; i < sceneProjectors_.size(); ++i)
        if (sceneProjectors_[i].reach.Intersects(bounds))
            reach |= uint64_t(1) << (kReachProjectorBit + int(i));
    return reach;
}

// Fills localLights_ and localProjectors_ with indices into the scene lists, for SplitByReach and
// SetLocalLights to use. As the lights are sorted, when too many reach the box it is the ones
// nearest the camera that stay.
void GlRenderer::ChooseLocal(const Bounds& bounds, uint64_t reach) {
    // Point and spot lights whose sphere reaches the box, at most kMaxLights of them; of the
    // first kReachLights, only those the draw's parts were found to be reached by.
    localLights_.clear();
    localProjectors_.clear();
    for (size_t i = 0; i < sceneLights_.size() && int(localLights_.size()) < GlShaders::kMaxLights;
         ++i) {
        // The index is checked first because later lights have no bit to look up, and shifting by
        // 64 or more would be undefined.
        if (i < size_t(kReachLights) && !(reach >> i & 1)) continue;
        if (SphereReaches(sceneLights_[i].posRange, bounds)) localLights_.push_back(int(i));
    }
    // Projectors whose box reaches it.
    for (size_t i = 0; i < sceneProjectors_.size(); ++i)
        if ((reach >> (kReachProjectorBit + int(i)) & 1) &&
            sceneProjectors_[i].reach.Intersects(bounds))
            localProjectors_.push_back(int(i));
}

// Finds the pixel rectangle that holds eight world points, clipped to the viewport, with x1 and y1
// exclusive. The result errs on the large side, since a rectangle that is too small would cut off
// light.
GlRenderer::PixelRect GlRenderer::ScreenRect(const Vec3 corners[8]) const {
    Vec2 lo(1e9f), hi(-1e9f);
    for (int c = 0; c < 8; ++c) {
        const Vec4 clip = passViewProj_ * Vec4(corners[c], 1);
        // Dividing by a w near or below zero would throw the point far off or mirror it, so a
        // single such corner makes the answer the whole viewport.
        if (clip.w <= 1e-3f) return viewport_;  // reaches behind the camera
        const Vec2 ndc = Vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    const float w = float(viewport_.x1 - viewport_.x0), h = float(viewport_.y1 - viewport_.y0);
    PixelRect r;
    // Rounded outward with one more pixel to spare: in a view 800 wide starting at 0, x from -0.5
    // to 0.5 maps to 200 and 600 and gives 199 to 601.
    r.x0 = std::max(viewport_.x0, viewport_.x0 + int(std::floor((lo.x * 0.5f + 0.5f) * w)) - 1);
    r.y0 = std::max(viewport_.y0, viewport_.y0 + int(std::floor((lo.y * 0.5f + 0.5f) * h)) - 1);
    r.x1 = std::min(viewport_.x1, viewport_.x0 + int(std::ceil((hi.x * 0.5f + 0.5f) * w)) + 1);
    r.y1 = std::min(viewport_.y1, viewport_.y0 + int(std::ceil((hi.y * 0.5f + 0.5f) * h)) + 1);
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return {};  // off the view
    return r;
}

// Cuts a draw into screen rectangles so that each one pays only for the lights and projectors that
// can touch it. It reads the lists ChooseLocal left and always leaves at least one piece in
// pieces_, the uncut draw if splitting does not help.
void GlRenderer::SplitByReach(const DrawRecord& r) {
    pieces_.clear();
    DrawPiece whole;
    whole.lights = localLights_;
    whole.projectors = localProjectors_;
    // Worth it only for a draw that several lights or projectors reach and that covers much
    // of the view; each piece draws the mesh again, so large meshes stay whole.
    constexpr int kColumns = 8, kRows = 6, kMaxPieces = 16;
    constexpr long kMaxIndices = 30000;
    const size_t reach = localLights_.size() + localProjectors_.size();
    // The index count is multiplied by the instances: 1000 copies of a 36-index cube make 36000
    // and stay whole.
    if (passUnlit_ || reach < 2 || long(r.mesh->indexCount) * r.instanceCount > kMaxIndices) {
        pieces_.push_back(std::move(whole));
        return;
    }
    Vec3 corners[8];
    for (int c = 0; c < 8; ++c)
        corners[c] = r.bounds.center +
                     r.bounds.extents * Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
    const PixelRect area = ScreenRect(corners);
    // Rounded up so that eight columns and six rows cover the view: 800 by 600 gives tiles of 100
    // by 100, and a width of 801 gives 101.
    const int tileW = std::max(1, (viewport_.x1 - viewport_.x0 + kColumns - 1) / kColumns);
    const int tileH = std::max(1, (viewport_.y1 - viewport_.y0 + kRows - 1) / kRows);
    // A draw smaller than four tiles is not cut: with tiles of 100 by 100, a rectangle of 150 by
    // 200 is 30000 pixels, under the 40000 needed.
    if ((area.x1 - area.x0) * (area.y1 - area.y0) < 4 * tileW * tileH) {
        pieces_.push_back(std::move(whole));
        return;
    }
    // The view's grid of tiles over the draw's rectangle: each tile keeps the lights and
    // projectors whose rectangle overlaps it; runs of tiles along a row with the same ones
    // make one piece, and a piece below another of the same columns and lights joins it.
    auto tileOf = [&](int x, int y) {
        DrawPiece p;
        p.scissor = true;
        p.rect = {std::max(area.x0, viewport_.x0 + x * tileW),
                  std::max(area.y0, viewport_.y0 + y * tileH),
                  std::min(area.x1, viewport_.x0 + (x + 1) * tileW),
                  std::min(area.y1, viewport_.y0 + (y + 1) * tileH)};
        // Walks the local list in its own order, so two tiles with the same lights have equal
        // vectors and can be compared directly.
        for (int i : localLights_)
            if (lightScreen_[size_t(i)].Overlaps(p.rect)) p.lights.push_back(i);
        for (int i : localProjectors_)
            if (sceneProjectors_[size_t(i)].screen.Overlaps(p.rect)) p.projectors.push_back(i);
        return p;
    };
    // x1 is exclusive, hence the -1: with tiles 100 wide, an area from 150 to 400 covers columns 1
    // to 3, and without it an empty column 4 would be added.
    const int cx0 = (area.x0 - viewport_.x0) / tileW, cx1 = (area.x1 - 1 - viewport_.x0) / tileW;
    const int cy0 = (area.y0 - viewport_.y0) / tileH, cy1 = (area.y1 - 1 - viewport_.y0) / tileH;
    for (int y = cy0; y <= cy1; ++y) {
        const size_t rowStart = pieces_.size();
        for (int x = cx0; x <= cx1; ++x) {
            DrawPiece t = tileOf(x, y);
            // Looks only at pieces of this row; the rowStart test stops the first tile from
            // stretching a piece of the row below. Tiles in a row share their y range, so moving
            // x1 is enough to join them.
            if (pieces_.size() > rowStart && pieces_.back().lights == t.lights &&
                pieces_.back().projectors == t.projectors)
                pieces_.back().rect.x1 = t.rect.x1;
            else
                pieces_.push_back(std::move(t));
        }
        // Join this row's pieces to the row below's where they match exactly.
        for (size_t i = rowStart; i < pieces_.size();) {
            bool joined = false;
            for (size_t j = 0; j < rowStart; ++j) {
                DrawPiece& below = pieces_[j];
                DrawPiece& p = pieces_[i];
                if (below.rect.x0 == p.rect.x0 && below.rect.x1 == p.rect.x1 &&
                    below.rect.y1 == p.rect.y0 && below.lights == p.lights &&
                    below.projectors == p.projectors) {
                    below.rect.y1 = p.rect.y1;
                    // Erasing ends the use of the reference p, so the loop is left at once. i
                    // stays put, because the next piece has moved into its place.
                    pieces_.erase(pieces_.begin() + long(i));
                    joined = true;
                    break;
                }
            }
            if (!joined) ++i;
        }
        // Stopping here leaves the upper rows without pieces. That does no harm, because the same
        // count makes the check below drop them all and draw the mesh whole.
        if (pieces_.size() > size_t(kMaxPieces)) break;
    }
    // Too many pieces, or every one as the whole: the draw stays whole.
    bool gains = pieces_.size() <= size_t(kMaxPieces);
    if (gains) {
        gains = false;
        // Splitting pays if at least one piece has fewer lights and projectors than the whole
        // draw.
        for (const DrawPiece& p : pieces_)
            if (p.lights.size() + p.projectors.size() < reach) gains = true;
    }
    if (!gains) {
        pieces_.clear();
        pieces_.push_back(std::move(whole));
    }
}

// Sends the chosen lights and projectors to the current variant, skipping a list it already holds.
// The lists are indices, which mean the same thing only within one pass; UseLit resets the
// remembered ones for each new pass.
void GlRenderer::SetLocalLights() {
    if (localLights_ != litNow_->lights) {
        litNow_->lights = localLights_;
        const int count = int(localLights_.size());
        // The arrays have room for kMaxLights, the limit ChooseLocal keeps to.
        Vec4 posRange[GlShaders::kMaxLights], color[GlShaders::kMaxLights],
            spot[GlShaders::kMaxLights];
        for (int k = 0; k < count; ++k) {
            const LightData& l = sceneLights_[size_t(localLights_[size_t(k)])];
            posRange[k] = l.posRange;
            color[k] = l.color;
            spot[k] = l.spot;
        }
        glUniform1i(lit_->Uniform("uLightCount"), count);
        if (count) {
            glUniform4fv(lit_->Uniform("uLightPosRange"), count, &posRange[0][0]);
            glUniform4fv(lit_->Uniform("uLightColor"), count, &color[0][0]);
            glUniform4fv(lit_->Uniform("uLightSpot"), count, &spot[0][0]);
        }
    }
    if (localProjectors_ != litNow_->projectors) {
        litNow_->projectors = localProjectors_;
        glUniform1i(lit_->Uniform("uProjCount"), int(localProjectors_.size()));
        for (size_t k = 0; k < localProjectors_.size(); ++k) {
            // k is the slot in the shader and the list gives the projector. Projector 2 may sit in
            // slot 0 and still reads its texture from unit 6, so no texture has to be bound per
            // draw.
            const ProjectorData& p = sceneProjectors_[size_t(localProjectors_[k])];
            const std::string idx = "[" + std::to_string(k) + "]";
            glUniformMatrix4fv(lit_->Uniform(("uProjVP" + idx).c_str()), 1, GL_FALSE,
                               &p.viewProj[0][0]);
            glUniform4f(lit_->Uniform(("uProjColor" + idx).c_str()), p.color.r, p.color.g,
                        p.color.b, p.color.a);
            glUniform1i(lit_->Uniform(("uProjAdd" + idx).c_str()), p.additive ? 1 : 0);
            glUniform1i(lit_->Uniform(("uProjTex" + idx).c_str()), p.unit);
            glUniform1i(lit_->Uniform(("uProjHasTex" + idx).c_str()), p.hasTexture ? 1 : 0);
        }
    }
}

// Draws the pass in three steps: opaque meshes, then the sky if asked for, then transparent
// meshes. The sky goes in the middle so that it can be hidden by the opaque meshes and show
// through the transparent ones.
void GlRenderer::DrawMeshes(Scene& scene, const Camera& cam, const Mat4& viewProj,
                            const Mat4& shadowVP, bool shadowOn, const RenderSettings& rs,
                            bool sky) {
    // The pass's lights first: the draw list groups objects by the lights that reach them.
    SetSceneUniforms(scene, cam, viewProj, shadowVP, shadowOn, rs);
    BuildDrawList(scene, viewProj, cam.transform().Position(), cam.cullingMask, false, records_,
                  instanceData_);
    // The index of the first transparent record, or the list's size if there is none. The split
    // relies on the list having its opaque records first.
    const size_t opaque = size_t(std::find_if(records_.begin(), records_.end(),
                                              [](const DrawRecord& r) { return r.transparent; }) -
                                 records_.begin());
    // Each draw gets the smallest variant of the lit program that does what it needs: no
    // texture lookups without a texture, no lighting for unlit materials, no shadow-map taps
    // outside the sun's shadow box.
    const Frustum shadowBox = Frustum::FromViewProjection(shadowVP);
    for (DrawRecord& r : records_) {
        const bool lit = !passUnlit_ && ModeOf(*r.material) != 1;
        // Shadow and reflection bits are set only along with lighting, so unlit materials differ
        // just by having a texture or not.
        r.variant =
            (lit ? GlShaders::kLitLit : 0) |
            (r.material->mainTexture() ? GlShaders::kLitHasTex : 0) |
            (lit && shadowOn && shadowBox.Intersects(r.bounds) ? GlShaders::kLitShadows : 0) |
            (lit && r.material->GetCubeTexture("_Cube") ? GlShaders::kLitReflect : 0);
    }
    // The opaque draws by variant, so that programs change rarely, and nearest first within it.
    std::stable_sort(
        records_.begin(), records_.begin() + long(opaque),
        [](const DrawRecord& a, const DrawRecord& b) { return a.variant < b.variant; });
    glEnable(GL_DEPTH_TEST);
    // Lets equal depths pass, so a surface drawn again at the same depth is not rejected.
    glDepthFunc(GL_LEQUAL);
    litVariant_ = -1;
    DrawRecords(records_, 0, opaque, instanceData_, true);
    if (sky) {
        DrawSky(viewProj, cam.transform().Position(), rs, scene);
        litVariant_ = -1;  // the sky's program is current now
        // Set again because drawing the sky may leave other depth settings behind.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    DrawRecords(records_, opaque, records_.size(), instanceData_, true);
    // Turned back on because glClear obeys the depth mask: with writes off, the next depth clear
    // would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace sl
