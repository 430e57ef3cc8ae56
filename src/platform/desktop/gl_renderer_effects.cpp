// Particles as camera-facing billboards, lens flares as screen sprites, and the final pass
// (a copy to the window, or the blur behind the pause panels).
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/gl_scene.h"
#include "platform/render/camera.h"
#include "platform/render/camera_effects.h"
#include "platform/render/lens_flare.h"
#include "platform/render/particle_system.h"

namespace sl {

namespace {
void PushQuad(std::vector<float>& out, const Vec3 corners[4], const Color& c) {
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i : {0, 1, 2, 0, 2, 3})
        out.insert(out.end(), {corners[i].x, corners[i].y, corners[i].z, uv[i].x, uv[i].y, c.r, c.g,
                               c.b, c.a});
}
}  // namespace

void GlRenderer::DrawParticles(Scene& scene, const Camera& cam, const Mat4& viewProj) {
    if (scene.particles.empty()) return;
    Vec3 right = cam.transform().Right(), up = cam.transform().Up();
    sprite_.Use();
    glUniformMatrix4fv(sprite_.Uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniform1i(sprite_.Uniform("uTex"), 0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    for (const ParticleSystem* ps : scene.particles) {
        if (!(cam.cullingMask & (1 << ps->gameObject().layer()))) continue;
        spriteData_.clear();
        Color tint = ps->material ? ps->material->color() : Color::White();
        for (const Particle& p : ps->particles()) {
            Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                               p.position - r + u};
            Color c{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
            PushQuad(spriteData_, corners, c);
        }
        bool additive = ps->material && ps->material->shader.find("Additive") != std::string::npos;
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        auto tex = ps->material ? ps->material->mainTexture() : nullptr;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Upload(tex));
        glUniform1i(sprite_.Uniform("uHasTex"), tex ? 1 : 0);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteData_.size() * sizeof(float)),
                     spriteData_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(spriteData_.size() / 9));
        ++stats_.drawCalls;
        stats_.particles += ps->particleCount();
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// A flare shows only as much as the scene leaves of it uncovered. Each flare draws a small
// probe square at its place into an occlusion query (no colour, no depth written); the share of
// the probe's pixels that passed the depth test, read a frame later so that the GPU is never
// waited for, is what the flare fades towards at its own fade speed. A flare on a lamp sits
// inside the lamp's mesh, so the probe is pulled a little towards the camera.
float GlRenderer::ProbeFlare(const LensFlare& f, const Vec3& ndc, bool onScreen, float aspect) {
    constexpr float kProbeHalf = 0.008f;  // clip units: about 6 pixels a side at 720 lines
    FlareProbe& p = flareProbes_[&f];
    if (p.seen < frame_ - 1) p.visible = 0;  // not drawn last frame: comes in fading
    p.seen = frame_;
    if (!p.query) glGenQueries(1, &p.query);
    if (p.pending) {
        GLint ready = 0;
        glGetQueryObjectiv(p.query, GL_QUERY_RESULT_AVAILABLE, &ready);
        if (ready) {
            GLint samples = 0;
            glGetQueryObjectiv(p.query, GL_QUERY_RESULT, &samples);
            // The probe is kProbeHalf × the view's height pixels a side (its width in clip
            // units is divided by the aspect, which the view's width multiplies back).
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            const float side = kProbeHalf * float(viewport[3]);
            p.target = std::clamp(float(samples) / std::max(1.0f, side * side), 0.0f, 1.0f);
            p.pending = false;
        }
    }
    if (!onScreen) p.target = 0;
    if (onScreen && !p.pending) {
        const float z = std::min(ndc.z, 1.0f - 1e-6f);
        const Vec3 corners[4] = {{ndc.x - kProbeHalf / aspect, ndc.y - kProbeHalf, z},
                                 {ndc.x + kProbeHalf / aspect, ndc.y - kProbeHalf, z},
                                 {ndc.x + kProbeHalf / aspect, ndc.y + kProbeHalf, z},
                                 {ndc.x - kProbeHalf / aspect, ndc.y + kProbeHalf, z}};
        spriteData_.clear();
        PushQuad(spriteData_, corners, Color::White());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteData_.size() * sizeof(float)),
                     spriteData_.data(), GL_STREAM_DRAW);
        glBeginQuery(GL_SAMPLES_PASSED, p.query);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glEndQuery(GL_SAMPLES_PASSED);
        p.pending = true;
        ++stats_.drawCalls;
        ++stats_.flareProbes;
    }
    const float step = std::max(0.0f, f.fadeSpeed) * f.engine().time().unscaledDeltaTime;
    if (p.visible < p.target)
        p.visible = std::min(p.target, p.visible + step);
    else
        p.visible = std::max(p.target, p.visible - step);
    if (f.fadeSpeed <= 0) p.visible = p.target;
    return p.visible;
}

void GlRenderer::DrawFlares(Scene& scene, const Camera& cam, const Mat4& viewProj) {
    if (scene.flares.empty()) return;
    float aspect = cam.Aspect();
    Vec3 camPos = cam.transform().Position();
    // The probes first: against the depth of everything drawn, writing nothing.
    struct Seen {
        const LensFlare* flare;
        Vec3 ndc;
        float visible;
    };
    std::vector<Seen> seen;
    seen.reserve(scene.flares.size());
    sprite_.Use();
    Mat4 identity(1);
    glUniformMatrix4fv(sprite_.Uniform("uViewProj"), 1, GL_FALSE, &identity[0][0]);
    glUniform1i(sprite_.Uniform("uHasTex"), 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const LensFlare* f : scene.flares) {
        if (!(cam.cullingMask & (1 << f->gameObject().layer()))) continue;
        Vec3 world = f->directional ? camPos - f->transform().Forward() * 1000.0f
                                    : f->transform().Position();
        if (!f->directional) {
            // Out of the lamp's own mesh, towards the camera.
            const Vec3 toCam = camPos - world;
            const float d = glm::length(toCam);
            if (d > 1e-4f) world += toCam * (std::min(0.3f, d * 0.5f) / d);
        }
        Vec4 clip = viewProj * Vec4(world, 1);
        Vec3 ndc = clip.w > 0 ? Vec3(clip) / clip.w : Vec3(0);
        if (f->directional && clip.w > 0) ndc.z = 1.0f - 1e-6f;  // at the sky, behind all
        const bool onScreen = clip.w > 0 && std::abs(ndc.x) <= 1.0f && std::abs(ndc.y) <= 1.0f;
        const float v = ProbeFlare(*f, ndc, onScreen, aspect);
        if (v > 0.01f && clip.w > 0 && std::abs(ndc.x) <= 1.2f && std::abs(ndc.y) <= 1.2f)
            seen.push_back({f, ndc, v});
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);

    spriteData_.clear();
    for (const Seen& s : seen) {
        const LensFlare* f = s.flare;
        const Vec3 ndc = s.ndc;
        // A glow of constant screen size scaled by brightness, and a faint ghost mirrored
        // through the centre, as a camera lens makes.
        float s0 = 0.08f * std::min(f->brightness, 4.0f);
        Color c{f->color.r, f->color.g, f->color.b,
                std::min(1.0f, 0.8f * f->brightness) * s.visible};
        auto quad = [&](Vec2 centre, float size, Color col) {
            Vec3 corners[4] = {{centre.x - size / aspect, centre.y - size, 0},
                               {centre.x + size / aspect, centre.y - size, 0},
                               {centre.x + size / aspect, centre.y + size, 0},
                               {centre.x - size / aspect, centre.y + size, 0}};
            PushQuad(spriteData_, corners, col);
        };
        quad({ndc.x, ndc.y}, s0, c);
        quad({-ndc.x * 0.4f, -ndc.y * 0.4f}, s0 * 0.5f, Color{c.r, c.g, c.b, c.a * 0.25f});
    }
    if (spriteData_.empty()) return;
    glUniform1i(sprite_.Uniform("uHasTex"), 0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteData_.size() * sizeof(float)),
                 spriteData_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(spriteData_.size() / 9));
    ++stats_.drawCalls;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void GlRenderer::PostProcess(Scene& scene, int width, int height) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(emptyVao_);
    glActiveTexture(GL_TEXTURE0);
    GLuint source = sceneTarget_.color;
    if (scene.blur && scene.blur->blurSize > 0) {
        // Separable blur at half size, `iterations` times, spreading by blurSize pixels of a
        // 720-line picture.
        int w = std::max(1, width / 2), h = std::max(1, height / 2);
        EnsureTarget(blurA_, w, h, false);
        EnsureTarget(blurB_, w, h, false);
        blur_.Use();
        glUniform1i(blur_.Uniform("uTex"), 0);
        glViewport(0, 0, w, h);
        float spread = scene.blur->blurSize * float(height) / 720.0f * 0.5f;
        int iterations = std::clamp(scene.blur->iterations, 1, 8);
        for (int i = 0; i < iterations; ++i) {
            glBindFramebuffer(GL_FRAMEBUFFER, blurA_.fbo);
            glBindTexture(GL_TEXTURE_2D, source);
            glUniform2f(blur_.Uniform("uStep"), spread / float(w) * 0.5f, 0);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindFramebuffer(GL_FRAMEBUFFER, blurB_.fbo);
            glBindTexture(GL_TEXTURE_2D, blurA_.color);
            glUniform2f(blur_.Uniform("uStep"), 0, spread / float(h) * 0.5f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            source = blurB_.color;
            stats_.drawCalls += 2;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    copy_.Use();
    glUniform1i(copy_.Uniform("uTex"), 0);
    glBindTexture(GL_TEXTURE_2D, source);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glBindVertexArray(0);
}

}  // namespace sl
