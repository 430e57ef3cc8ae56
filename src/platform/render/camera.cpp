/*
 * Finds the main camera, builds its view and projection matrices and converts points between
 * world, viewport and screen space. World to screen goes through the matrices; the way back, rays
 * included, runs through ViewportToWorldPoint, which uses the lens fields and the transform
 * directly. A change to ProjectionMatrix therefore needs its counterpart there, or the two
 * directions stop agreeing. Nothing is cached, so results follow the current fields, transform and
 * screen size.
 */
#include "platform/render/camera.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace sl {

Camera* Camera::Main(Engine& engine) {
    for (GameObject* o : engine.FindGameObjectsWithTag("MainCamera"))
        for (Camera* c : o->GetComponents<Camera>())
            if (c->enabled()) return c;
    return nullptr;
}

Vec2 Camera::PixelSize() const {
    if (targetTexture)
        return {float(targetTexture->PixelWidth()), float(targetTexture->PixelHeight())};
    Vec2 screen = gameObject().engine().input().screenSize;
    return {screen.x * rect.z, screen.y * rect.w};
}

float Camera::Aspect() const {
    Vec2 s = PixelSize();
    // A height of 0 gives a square aspect instead of a division by zero.
    return s.y > 0 ? s.x / s.y : 1.0f;
}

// Only position and rotation enter, so the object's scale never distorts the view;
// ViewportToWorldPoint leaves it out too.
Mat4 Camera::WorldToCameraMatrix() const {
    // Camera space keeps the world's handedness: x right, y up, z forward.
    return glm::inverse(glm::translate(Mat4(1), transform().Position()) *
                        glm::mat4_cast(transform().Rotation()));
}

Mat4 Camera::ProjectionMatrix() const {
    // Left-handed camera space (z forward) to OpenGL clip space.
    float a = Aspect();
    if (orthographic) {
        float h = orthographicSize, w = h * a;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, a, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 cam = WorldToCameraMatrix() * Vec4(world, 1);
    Vec4 clip = ProjectionMatrix() * cam;
    // In perspective clip.w equals cam.z, which is 0 for a point level with the camera. The
    // returned z is that distance, not clip depth, so a negative one means behind the camera.
    float w = clip.w != 0 ? clip.w : 1e-6f;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, cam.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& vp) const {
    // A point at distance vp.z along the camera's forward axis, under viewport (x, y).
    float x = vp.x * 2 - 1, y = vp.y * 2 - 1;
    Vec3 local;
    if (orthographic) {
        local = {x * orthographicSize * Aspect(), y * orthographicSize, vp.z};
    } else {
        // Half the view height at distance 1. At 60 degrees t is about 0.577, so with aspect 2 and
        // vp (1, 0.5, 10) local is about (11.5, 0, 10).
        float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
        local = {x * t * Aspect() * vp.z, y * t * vp.z, vp.z};
    }
    return transform().Position() + transform().Rotation() * local;
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    Vec2 screen = gameObject().engine().input().screenSize;
    Vec2 size = PixelSize();
    // A target texture is filled whole: rect is ignored here, as in PixelSize.
    Vec2 origin = targetTexture ? Vec2(0) : Vec2(rect.x * screen.x, rect.y * screen.y);
    return {(s.x - origin.x) / size.x, (s.y - origin.y) / size.y, s.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    Vec2 screen = gameObject().engine().input().screenSize;
    Vec2 size = PixelSize();
    Vec2 origin = targetTexture ? Vec2(0) : Vec2(rect.x * screen.x, rect.y * screen.y);
    return {origin.x + v.x * size.x, origin.y + v.y * size.y, v.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vec2& vp) const {
    Vec3 nearP = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    // Two depths one unit apart give the direction in both projections: spreading rays in
    // perspective, parallel ones in orthographic.
    Vec3 farP = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane + 1});
    return {nearP, glm::normalize(farP - nearP)};
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    Vec3 vp = ScreenToViewportPoint({screen.x, screen.y, 0});
    return ViewportPointToRay({vp.x, vp.y});
}

void Camera::VisitFields(FieldVisitor& v) const {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("depth", depth);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("enabled", enabled());
}

}  // namespace sl
