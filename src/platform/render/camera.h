#pragma once
// A camera: what the renderer draws from. Plain state; the desktop renderer draws every enabled
// camera on an active object in order of `depth`.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

class Texture2D;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An off-screen target a camera renders into (mirrors, minimaps); the renderer keeps its pixels
// on the GPU, the size is state.
struct RenderTexture {
    int width = 256, height = 256;
    std::string name;
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height, world units
    float depth = 0;             // cameras draw lowest first
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int cullingMask = -1;                          // bit per layer
    Vec4 rect{0, 0, 1, 1};                         // normalised viewport: x, y, width, height
    std::shared_ptr<RenderTexture> targetTexture;  // null: the window

    // The first enabled camera tagged "MainCamera" on an active object, or null.
    static Camera* Main(Engine& engine);

    // Pixel size of what this camera draws into: the target texture, or its rect of the screen
    // (the input model's screen size).
    Vec2 PixelSize() const;
    float Aspect() const;

    // View (world → camera, with +z forward) and projection (camera → clip, OpenGL's −1..1
    // depth) matrices.
    Mat4 WorldToCameraMatrix() const;
    Mat4 ProjectionMatrix() const;

    // Screen points are in pixels from the bottom left of the screen; z is the distance in
    // world units in front of the camera. Viewport points run 0..1 over the camera's rect.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;

    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
