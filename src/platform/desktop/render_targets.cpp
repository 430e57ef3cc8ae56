// Cameras that draw into a target texture: the minimap, the rear-view mirror. They are drawn
// before the main view each frame they are due, at their texture's own (small) size, and with
// less than the main view: no shadow map, no particles or flares, and flat colours where the
// texture asks for them. A texture is made on the GPU when a camera first draws into it, and
// let go when nothing holds it any more.
#include <algorithm>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/gl_scene.h"
#include "platform/render/camera.h"

namespace sl {

GLuint GlRenderer::TargetTexture(const RenderTexture* target) const {
    if (!target) return 0;
    auto it = offscreen_.find(target);
    if (it == offscreen_.end() || it->second.source.expired()) return 0;
    return it->second.target.color;
}

void GlRenderer::RenderTargets(Engine& engine, Scene& scene) {
    for (Camera* cam : scene.cameras) {
        const std::shared_ptr<RenderTexture>& tex = cam->targetTexture;
        if (!tex || !tex->DueAt(frame_)) continue;
        Offscreen& o = offscreen_[tex.get()];
        if (o.source.lock() != tex) {  // a new texture at a freed one's address
            Target& old = o.target;
            if (old.fbo) glDeleteFramebuffers(1, &old.fbo);
            if (old.color) glDeleteTextures(1, &old.color);
            if (old.depth) glDeleteRenderbuffers(1, &old.depth);
            o = Offscreen{};
            o.source = tex;
        }
        const int w = tex->PixelWidth(), h = tex->PixelHeight();
        EnsureTarget(o.target, w, h, true);
        glBindFramebuffer(GL_FRAMEBUFFER, o.target.fbo);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        PassDetail detail;
        detail.shadows = tex->shadows;
        detail.effects = tex->effects;
        detail.unlit = tex->unlit;
        detail.minObjectPixels = tex->minObjectPixels;
        const int before = stats_.drawCalls;
        RenderCamera(engine, scene, *cam, o.target.fbo, w, h, detail);
        stats_.targetDrawCalls += stats_.drawCalls - before;
        ++tex->framesDrawn;
        ++stats_.targets;
    }
}

}  // namespace sl
