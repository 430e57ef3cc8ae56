// Particles as camera-facing billboards, lens flares as screen sprites, and the final pass
// (a copy to the window, or the blur behind the pause panels).
#include <algorithm>
#include <cmath>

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

void GlRenderer::DrawFlares(Scene& scene, const Camera& cam, const Mat4& viewProj) {
    if (scene.flares.empty()) return;
    spriteData_.clear();
    float aspect = cam.Aspect();
    Vec3 camPos = cam.transform().Position();
    for (const LensFlare* f : scene.flares) {
        Vec3 world = f->directional ? camPos - f->transform().Forward() * 1000.0f
                                    : f->transform().Position();
        Vec4 clip = viewProj * Vec4(world, 1);
        if (clip.w <= 0) continue;  // behind the camera
        Vec3 ndc = Vec3(clip) / clip.w;
        if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f) continue;
        // A glow of constant screen size scaled by brightness, and a faint ghost mirrored
        // through the centre, as a camera lens makes.
        float s = 0.08f * std::min(f->brightness, 4.0f);
        Color c{f->color.r, f->color.g, f->color.b, std::min(1.0f, 0.8f * f->brightness)};
        auto quad = [&](Vec2 centre, float size, Color col) {
            Vec3 corners[4] = {{centre.x - size / aspect, centre.y - size, 0},
                               {centre.x + size / aspect, centre.y - size, 0},
                               {centre.x + size / aspect, centre.y + size, 0},
                               {centre.x - size / aspect, centre.y + size, 0}};
            PushQuad(spriteData_, corners, col);
        };
        quad({ndc.x, ndc.y}, s, c);
        quad({-ndc.x * 0.4f, -ndc.y * 0.4f}, s * 0.5f, Color{c.r, c.g, c.b, c.a * 0.25f});
    }
    if (spriteData_.empty()) return;
    sprite_.Use();
    Mat4 identity(1);
    glUniformMatrix4fv(sprite_.Uniform("uViewProj"), 1, GL_FALSE, &identity[0][0]);
    glUniform1i(sprite_.Uniform("uHasTex"), 0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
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
