/*
 * Moves three cameras by writing their own transforms each frame or physics step. The dolly closes
 * in on a point fixed in its target's axes, then tells the UiManager and switches its own object
 * off. The driver view takes its target's position directly but eases towards its rotation, while
 * the fly-by camera builds its pose from mouse and keys.
 */
#include "race/race_cameras.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/mathf.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "race/car_engine.h"
#include "race/ui_manager.h"

namespace sl {

void StartingGridDollyCam::Awake() {
    resetPosition = transform().Position();
    resetRotation = transform().Rotation();
}

// Rewinds to the pose saved in Awake, so enabling the object again replays the whole flight, with
// the look-at latch cleared.
void StartingGridDollyCam::OnEnable() {
    transform().SetPosition(resetPosition);
    transform().SetRotation(resetRotation);
    lookAtTarget = false;
}

void StartingGridDollyCam::LateUpdate() {
    Advance(engine().time().deltaTime);
}

void StartingGridDollyCam::Advance(float frameSeconds) {
    GameObject* t = target.get();
    if (!t) return;
    const Transform& tt = t->transform();
    const Vec3 goal = tt.Position() + tt.Rotation() * targetOffSet;
    // MoveTowards stops at the goal instead of passing it. Clamping the time at zero keeps a
    // negative frame time from driving the camera backwards.
    const Vec3 position =
        Mathf::MoveTowards(transform().Position(), goal, speed * std::max(frameSeconds, 0.0f));
    transform().SetPosition(position);
    const float remaining = glm::length(goal - position);
    if (remaining < lookDistance) lookAtTarget = true;
    // Looking at a point the camera already occupies has no direction, so the last rotation is
    // kept there.
    if (lookAtTarget && glm::length(tt.Position() - position) > 1e-4f)
        transform().LookAt(tt.Position());
    // The distance is the one left after this frame's move, so arrival is acted on at once.
    // Deactivating comes last and keeps the start from being announced again on the next frame.
    if (remaining < stopDistance) {
        if (UiManager* ui = camManager.get()) ui->IniciaStartGird();
        gameObject().SetActive(false);
    }
}

void DriverCam::Start() {
    if (!cam.get()) cam = gameObject().GetComponent<Camera>();
    if (GameObject* t = target.get()) transform().SetPosition(t->transform().Position());
    if (Camera* c = cam.get()) defaultFOV = c->fieldOfView;
}

void DriverCam::FixedUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    // Share of the remaining turn taken per step: 15 * 1 * 0.02 = 0.3 at a 0.02 s step. The clamp
    // stops a long step from overshooting the target's rotation.
    const float factor =
        Mathf::Clamp01(rotationalDamping * virtualSensitivy * engine().time().deltaTime);
    transform().SetRotation(QuatSlerp(transform().Rotation(), t->transform().Rotation(), factor));
    if (Camera* c = cam.get()) {
        const float speedReading = car.get() ? car->CurrentSpeed() : 0.0f;
        c->fieldOfView = std::min(defaultFOV + speedReading, 50.0f);
    }
}

// The position is copied without smoothing, after the frame's updates, so the view does not trail
// behind the car.
void DriverCam::LateUpdate() {
    if (GameObject* t = target.get()) transform().SetPosition(t->transform().Position());
}

void Camera_Flyby::Update() {
    const InputState& in = engine().input();
    const float dt = engine().time().deltaTime;
    rotationX += in.GetAxis("mouse_x") * cameraSensitivity * dt;
    rotationY += in.GetAxis("mouse_y") * cameraSensitivity * dt;
    rotationY = Mathf::Clamp(rotationY, -90.0f, 90.0f);
    // Pitch is applied first and yaw then turns the result about the world's vertical, which keeps
    // the horizon level. The negated right axis makes a positive rotationY look up.
    transform().SetRotation(AngleAxis(rotationX, kVecUp) * AngleAxis(rotationY, -kVecRight));

    auto axis = [&in](const char* plus, const char* plusAlt, const char* minus,
                      const char* minusAlt) {
        // Opposite keys cancel to 0, and holding both keys for one direction still gives 1.
        return (in.GetKey(plus) || in.GetKey(plusAlt) ? 1.0f : 0.0f) -
               (in.GetKey(minus) || in.GetKey(minusAlt) ? 1.0f : 0.0f);
    };
    const float vertical = axis("w", "up", "s", "down");
    const float horizontal = axis("d", "right", "a", "left");
    float factor = 1;
    // Shift wins when both modifiers are held. The factor scales only the w/s and a/d movement,
    // not the climb on e and q.
    if (in.GetKey("left_shift") || in.GetKey("right_shift"))
        factor = fastMoveFactor;
    else if (in.GetKey("left_ctrl") || in.GetKey("right_ctrl"))
        factor = slowMoveFactor;
    Vec3 p = transform().Position();
    p += transform().Forward() * (normalMoveSpeed * factor * vertical * dt);
    p += transform().Right() * (normalMoveSpeed * factor * horizontal * dt);
    if (in.GetKey("e")) p += kVecUp * (climbSpeed * dt);
    if (in.GetKey("q")) p -= kVecUp * (climbSpeed * dt);
    transform().SetPosition(p);
}

}  // namespace sl
