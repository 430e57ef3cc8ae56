#pragma once
// The race's cameras: the dolly that flies to the start grid, the in-car driver view and a free
// flying camera for looking round the circuit.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class Camera;
class CarEngine;
class GameObject;
class UiManager;

// Flies to the grid at the start, then hands over to the race cameras.
class StartingGridDollyCam : public Component {
  public:
    Ref<GameObject> target;
    Vec3 targetOffSet{0, 0, 0};  // in the target's own axes
    float speed = 4;             // distance units per second of game time
    float stopDistance = 3;      // arrival distance
    float lookDistance = 10;     // from this close on, the camera looks at the target
    bool lookAtTarget = false;   // latched once within lookDistance
    Ref<UiManager> camManager;
    Vec3 resetPosition{0, 0, 0};
    Quat resetRotation = QuatIdentity();

    void Awake() override;
    void OnEnable() override;
    // After the cars have moved, so the goal is where the target is this frame.
    void LateUpdate() override;
    // One frame of `frameSeconds` game time; the distance covered depends on time, not frames.
    void Advance(float frameSeconds);
};

// The in-car view: follows the target's pose, widening with speed.
class DriverCam : public Component {
  public:
    Ref<GameObject> target;
    Ref<CarEngine> car;
    float rotationalDamping = 15;
    float virtualSensitivy = 1;
    float defaultFOV = 60;  // degrees, the camera's own at start
    Ref<Camera> cam;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
};

// A free-flying camera: mouse axes "mouse_x"/"mouse_y" turn it, w/s and a/d (or the arrows) move
// it, a Shift key speeds it up and a Control key slows it down, e and q climb and sink.
class Camera_Flyby : public Component {
  public:
    float cameraSensitivity = 400;  // degrees per second at full axis
    float climbSpeed = 100;         // units per second
    float normalMoveSpeed = 100;
    float slowMoveFactor = 0.25f;
    float fastMoveFactor = 4;
    float rotationX = 0, rotationY = 0;  // yaw and pitch, degrees

    void Update() override;
};

}  // namespace sl
