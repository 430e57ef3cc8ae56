#pragma once
// The chase camera rig of the player's car: trails the car with a speed-dependent lag, widens
// the field of view with speed, pulls back under acceleration, swings round when reversing, and
// kicks on hard hits. It runs in the late update, after the car has moved.
#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "vehicle/collision_hit.h"

namespace sl {

class Camera;
class VehicleController;

enum class CameraMode : int {
    TPS = 0,
    FPS = 1,
    WHEEL = 2,
    FIXED = 3,
    CINEMATIC = 4,
    TOP = 5,
    ORBIT = 6
};

class VehicleCamera : public Component {
  public:
    Ref<GameObject> playerCar;
    Ref<Camera> cam;
    Ref<GameObject> pivot;
    CameraMode cameraMode = CameraMode::TPS;
    float TPSDistance = 6, TPSHeight = 1.5f;  // m
    float TPSHeightDamping = 5;
    float TPSRotationDamping = 3;
    float TPSMinimumFOV = 50, TPSMaximumFOV = 60;  // degrees, at rest and from 150 km/h
    float targetFieldOfView = 60;
    float hoodCameraFOV = 65, wheelCameraFOV = 60;
    float speed = 0;  // km/h, smoothed forward speed (negative reversing)
    Vec3 collisionVector{0, 0, 0}, collisionPos{0, 0, 0};
    Quat collisionRot = QuatIdentity();
    float index_ = 0;
    float acceleration = 0, totalAcceleration = 0;
    float accelerationVertical = 0, lastVelocityVertical = 0, totalAccelerationVertical = 0;
    // The drift shake: the pivot's offset target and whether it runs.
    Vec3 cameraShakeOffset{0, 0, 0};
    bool cameraShakeOn = false;
    float cameraShakeOffroadMultiplier = 1;

    // Follow `car`, switch to the chase view and place the camera behind it.
    void SetPlayerCar(GameObject& car);
    // The nitrous widening: +7 and +9 on the field-of-view pair, and back to the pair it had.
    void SetBoostFieldOfView(bool boosting);
    // A hit of the followed car; nothing below a strength of 5.
    void Collision(const CollisionHit& hit);

    // One late update of `frameSeconds`; a frame of zero (or less, or not a number) does nothing.
    void Follow(float frameSeconds);
    float yaw() const { return yaw_; }

    void LateUpdate() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void FollowTPS(GameObject& car, VehicleController& vc, float dt);
    // The followed car's vehicle component, looked up again only when `playerCar` changes.
    Ref<VehicleController> vc_;
    const GameObject* vcOf_ = nullptr;
    float yaw_ = 0;  // degrees
    bool placed_ = false;
    bool boosted_ = false;
    float baseMinFOV_ = 50, baseMaxFOV_ = 60;
};

}  // namespace sl
