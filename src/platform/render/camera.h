#pragma once
// A camera: what the renderer draws from. Plain state; the desktop renderer draws every enabled
// camera on an active object in order of `depth`.
#include <cstdint>
#include <memory>
#include <string>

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
// on the GPU, the size is state. A UI `RawImage` shows it. The renderer draws every camera with
// a target before the cameras that draw into the window, at the target's size and with less
// detail than the main view, so that a mirror and a map cost little.
struct RenderTexture {
    static constexpr int kMaxSize = 2048;
    int width = 256, height = 256;
    std::string name;
    bool shadows = false;  // the sun's shadow map: off, the main view pays for it already
    bool effects = false;  // particles and lens flares
    // Flat colours without lighting or fog: a map reads the same by day and by night.
    bool unlit = false;
    int updateInterval = 1;  // drawn every this many frames (1: every frame)
    int updateOffset = 0;    // which of those frames: two targets at 2 can take turns
    // Loose objects that would cover fewer pixels than this across are left out (a pickup or a
    // wheel is a speck in a map); merged static scenery is always drawn.
    float minObjectPixels = 2;
    // Frames the renderer has drawn into it; 0 until the first (headless: always 0).
    int64_t framesDrawn = 0;

    // The size the renderer allocates: each side within 1..kMaxSize (a size of 0, a negative
    // one or a huge one from content must not reach the GPU).
    static int ClampSide(int side) { return side < 1 ? 1 : side > kMaxSize ? kMaxSize : side; }
    int PixelWidth() const { return ClampSide(width); }
    int PixelHeight() const { return ClampSide(height); }
    // Whether frame number `frame` redraws it (an interval below 1 counts as 1).
    bool DueAt(int64_t frame) const {
        return updateInterval <= 1 || framesDrawn == 0 ||
               (frame + updateOffset) % updateInterval == 0;
    }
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
