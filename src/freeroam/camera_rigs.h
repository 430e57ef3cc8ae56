#pragma once
// Small camera rigs placed on scene objects: an orbiting showcase camera, a fixed look-at
// camera, the minimap and rear-view mirror cameras (each switches the tint of the picture it
// feeds and follows an anchor), a mouse-orbit camera, and the screenshot key.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

class Material;

// Circles its target at a steady rate, looking at it.
class ArielCam : public Component {
  public:
    Ref<GameObject> Target;
    Vec3 Offset{0, 0, 0};
    float InitialAngle = 0;  // degrees
    float OrbitSpeed = 10;   // degrees per second
    float angle = 0;         // the orbit angle now, 0..360

    // One wrap into 0..360 by a single addition or subtraction of 360.
    static float Wrap(float degrees);
    void Start() override;
    void LateUpdate() override;
    void VisitFields(FieldVisitor& v) const override;
};

// Stays where it is and turns to watch its target.
class StaticCam : public Component {
  public:
    Ref<GameObject> target;
    bool TrackTarget = true;
    void LateUpdate() override;
};

// The minimap's camera: follows `mapTarget` (an anchor above the car looking down), and turns
// the map picture on (its material's "_Color" the on colour) while enabled, off while not.
class GpsCam : public Component {
  public:
    std::shared_ptr<Material> MiniMapMaterial;
    Color MiniMapOffColor{0, 0, 0, 1};
    Color MiniMapOnColor{0.5f, 0.5f, 0.5f, 1};
    Ref<GameObject> mapTarget;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

// The rear-view mirror's camera, as the minimap's with the mirror's picture and anchor. (A
// camera that stays enabled is drawn every frame anyway, so turning the mirror off needs no
// extra picture of it.)
class MirrorCam : public Component {
  public:
    std::shared_ptr<Material> RearViewMaterial;
    Color RearViewOffColor{0, 0, 0, 1};
    Color RearViewOnColor{0.5f, 0.5f, 0.5f, 1};
    Ref<GameObject> mirrorTarget;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

// Orbits its target while the mouse drags: sideways turns, up and down tilts within the limits.
class CFMMouseOrbit : public Component {
  public:
    Ref<GameObject> target;
    float distance = 10;
    Vec3 targetOffset{0, 0, 0};
    float xSpeed = 250, ySpeed = 120;
    float yMinLimit = -20, yMaxLimit = 80;  // pitch, degrees
    float x = 0, y = 0;                     // yaw and pitch, degrees
    // Mouse movement counts while this button is held ("mouse_left" or "mouse_right"; empty:
    // always, for a rig that is enabled only while its own control is held).
    std::string dragButton = "mouse_right";

    // The pitch after one wrap by ±360 (outside −360..360), clamped to the limits.
    static float ClampPitch(float degrees, float min, float max);
    // One frame of mouse axes: the yaw and pitch move, the pitch stays within the limits.
    void Turn(float mouseX, float mouseY);
    // Where the camera wants to be for the current angles.
    Quat GoalRotation() const;
    Vec3 GoalPosition() const;

    // Takes the angles from where the camera stands now (when it starts, and when a view
    // hands the camera to it again).
    void Begin();
    void Start() override;
    void LateUpdate() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    Vec2 last_{0, 0};
    bool dragging_ = false;
};

class VehicleCamera;

// The look round the car: while the "look" control is held (the right mouse button) in the
// chase view, the camera rig is the mouse orbit's, round the car; let go, and the chase view
// takes it back. A change of view meanwhile (the camera key) ends the look.
class OrbitLook : public Component {
  public:
    Ref<VehicleCamera> rig;
    Ref<CFMMouseOrbit> orbit;
    bool looking = false;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;
};

// F9 (the "screenshot" control): a picture of the screen into the save folder.
class TakeScreenshot : public Component {
  public:
    int32_t screenshotCount = 0;

    // "screenshot-<stamp>-<count>.png" in `folder`, the count raised first and then until the
    // name is free, so that no picture is ever written over.
    static std::filesystem::path NextFile(const std::filesystem::path& folder,
                                          const std::string& stamp, int32_t& count);
    // Today's date as the name's stamp ("20261225").
    static std::string Today();
    // Takes one now: false, with the reason logged, when there is no screen to take.
    bool Capture();
    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    bool held_ = false;
};

}  // namespace sl
