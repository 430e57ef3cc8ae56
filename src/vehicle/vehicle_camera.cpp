// The chase camera's follow, field of view and hit kick.
#include "vehicle/vehicle_camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/render/camera.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
// Moves the chase camera once per late update from the car's body reading, wheels and pedals.
// Follow finds the car's controller and smooths speed, field of view and acceleration, then
// FollowTPS places the rig behind the car and eases the pivot. Collision works on the same state
// between updates: it sets an offset, a rotation and a narrower view, which later updates let
// fade. Positions are checked for finite values before they are written, because the next update
// starts from them.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// The weight falls to zero as the contact normal lines up with carUp, so landing flat on the
// ground does not count while a wall counts in full. Driving straight into a wall at 10 m/s gives
// strength 10; meeting it at 60 degrees from its normal gives 5. Bad or tiny input returns early
// with the rest of the result as constructed.
HitStrength MeasureHit(const Vec3& relativeVelocity, const Vec3& normal, const Vec3& carUp) {
    HitStrength h;
    if (!Finite(relativeVelocity) || !Finite(normal) || !Finite(carUp)) return h;
    h.weighed = relativeVelocity * (1 - std::fabs(glm::dot(carUp, normal)));
    const float len = glm::length(h.weighed);
    if (!(len > 1e-6f)) return h;
    h.c = std::fabs(glm::dot(normal, h.weighed / len));
    h.strength = len * h.c;
    return h;
}

void VehicleCamera::SetPlayerCar(GameObject& car) {
    playerCar = car;
    cameraMode = CameraMode::TPS;
    yaw_ = car.transform().EulerAngles().y;
    // Makes the next FollowTPS take its yaw and height directly instead of easing over from the
    // previous car.
    placed_ = false;
}

void VehicleCamera::SetBoostFieldOfView(bool boosting) {
    // A second call with true would otherwise store the widened pair as the base. From 50 and 60
    // the first call gives 57 and 69, and false brings 50 and 60 back.
    if (boosting == boosted_) return;
    if (boosting) {
        baseMinFOV_ = TPSMinimumFOV;
        baseMaxFOV_ = TPSMaximumFOV;
        TPSMinimumFOV = baseMinFOV_ + 7;
        TPSMaximumFOV = baseMaxFOV_ + 9;
    } else {
        TPSMinimumFOV = baseMinFOV_;
        TPSMaximumFOV = baseMaxFOV_;
    }
    boosted_ = boosting;
}

void VehicleCamera::Collision(const CollisionHit& hit) {
    if (!enabled() || cameraMode != CameraMode::TPS || hit.contacts.empty()) return;
    const Vec3 up = transform().Up();
    const HitStrength h = MeasureHit(hit.relativeVelocity, hit.contacts.front().normal, up);
    if (h.strength < 5) return;
    // Turned into the camera's own axes and scaled down: 15 m/s along local z becomes 0.5, which
    // moves the position target by -2.5 and sets the rotation target to -25 about x. Offsets from
    // several hits add up, while the rotation is replaced.
    collisionVector = glm::inverse(transform().Rotation()) * h.weighed / 30.0f;
    collisionPos += collisionVector * -5.0f;
    const Vec3 x = collisionVector;
    collisionRot = EulerToQuat(Vec3(-50 * x.z, -50 * x.y, -50 * x.x));
    const float r = glm::length(hit.relativeVelocity);
    if (Camera* c = cam.get()) targetFieldOfView = c->fieldOfView - std::fmin(r, 15.0f);
    index_ = std::fmin(r, 10.0f);
}

void VehicleCamera::LateUpdate() {
    Follow(engine().time().deltaTime);
}

void VehicleCamera::Follow(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    GameObject* car = playerCar.get();
    // The lookup is repeated when the car changes, and also while the remembered component is
    // missing or gone.
    if (car != vcOf_ || (car && !vc_)) {
        vc_ = car ? car->GetComponent<VehicleController>() : nullptr;
        vcOf_ = car;
    }
    VehicleController* vc = vc_.get();
    if (!car || !vc) {
        // Without a usable car the scene's vehicle is adopted and this update ends; following
        // starts with the next one.
        if (VehicleController* found = TheManager::vehicleController.get())
            SetPlayerCar(found->gameObject());
        return;
    }
    const BodyReading& body = vc->bodyReading;
    const float v = body.forwardSpeed;
    // Converts m/s to km/h and closes 6% of the gap at a dt of 0.02. The clamp keeps a long frame
    // from overshooting.
    if (std::isfinite(v)) speed += (v * 3.6f - speed) * Mathf::Clamp01(dt * 3);
    if (index_ > 0) index_ -= dt * 5;
    if (Camera* c = cam.get()) {
        const float f =
            c->fieldOfView + (targetFieldOfView - c->fieldOfView) * Mathf::Clamp01(dt * 5);
        if (std::isfinite(f)) c->fieldOfView = f;
    }
    acceleration = std::isfinite(vc->acceleration) ? vc->acceleration : 0.0f;
    // A leaking sum: under a steady acceleration a, at a dt of 0.02, it settles at 49 times a.
    totalAcceleration = (totalAcceleration + acceleration) * (1 - Mathf::Clamp01(dt));
    const float vy = std::isfinite(body.velocity.y) ? body.velocity.y : 0.0f;
    accelerationVertical = vy - lastVelocityVertical;
    lastVelocityVertical = vy;
    totalAccelerationVertical =
        (totalAccelerationVertical + accelerationVertical) * (1 - Mathf::Clamp01(dt));
    if (car->activeInHierarchy() && cameraMode == CameraMode::TPS) FollowTPS(*car, *vc, dt);
}

void VehicleCamera::FollowTPS(GameObject& car, VehicleController& vc, float dt) {
    // Set after Follow has eased towards the old target, so the narrower view from a hit acts for
    // one update before this replaces it.
    targetFieldOfView =
        TPSMinimumFOV + (TPSMaximumFOV - TPSMinimumFOV) * std::fmin(std::fabs(speed) / 150, 1.0f);
    const Vec3 carPos = car.transform().Position();
    float wantedYaw = car.transform().EulerAngles().y;
    float h = carPos.y + TPSHeight;
    bool grounded = false;
    for (VehicleWheel* w : {vc.FrontLeftWheelCollider.get(), vc.FrontRightWheelCollider.get(),
                            vc.RearLeftWheelCollider.get(), vc.RearRightWheelCollider.get()})
        grounded = grounded || (w && w->isGrounded());
    float rate = 8;
    if (grounded) {
        VehicleWheel* rl = vc.RearLeftWheelCollider.get();
        VehicleWheel* fl = vc.FrontLeftWheelCollider.get();
        // A rear wheel 0.3 above the front one (nose down) raises the camera by 0.1; a direction
        // of -1 flips the sign.
        if (rl && fl) h += (rl->reading.center.y - fl->reading.center.y) / 3 * float(vc.direction);
        rate = 15;
    }
    // Zero at rest and 5 from 40 km/h, so the camera does not swing round a standing car.
    TPSRotationDamping = std::fmin(std::fabs(speed) / 40, 1.0f) * 5;

    if (TheManager::driftMode) {
        VehicleWheel* rl = vc.RearLeftWheelCollider.get();
        const float s = vc.speed;
        const float fs = rl ? rl->forwardSlip() : 0.0f, ss = rl ? rl->sidewaysSlip() : 0.0f;
        // Grows up to a speed of 10, stays at 1 until 60 and then falls off, to 0.5 at 120. The
        // test for s > 0 also avoids dividing by zero.
        float q = s > 0 ? Mathf::Clamp01(s / 10) * Mathf::Clamp01(60 / s) : 0.0f;
        q *= ((1 + fs) * (1 + ss) - 1) * (vc.gasInput + vc.handbrakeInput) *
             cameraShakeOffroadMultiplier;
        if (std::isfinite(q)) cameraShakeOffset = Vec3(0.05f * q, 0.04f * q, 0);
        cameraShakeOn = true;
    } else if (vc.offroadValue == 0) {
        cameraShakeOn = false;
    }

    if (speed < -10) wantedYaw += 180;
    if (!placed_) {
        yaw_ = wantedYaw;
    } else {
        // DeltaAngle takes the short way round: from 350 to 10 the camera turns 20 degrees
        // forward, not 340 back.
        yaw_ += Mathf::DeltaAngle(yaw_, wantedYaw) * Mathf::Clamp01(TPSRotationDamping / 1.5f * dt);
    }
    yaw_ = std::fmod(yaw_ + 360.0f, 360.0f);

    // The distance stays between 0.5 and 1.7 times TPSDistance, which is 3 to 10.2 m for the
    // default 6.
    const float f = 1 + Mathf::Clamp(totalAcceleration / 19, -0.5f, 0.7f);
    const Vec3 back = AngleAxis(yaw_, kVecUp) * kVecForward;
    Vec3 pos = carPos - back * (TPSDistance * f);
    const float prevY = placed_ ? transform().Position().y : h;
    // Only the height is eased; x and z follow the car directly through the yaw.
    pos.y = prevY + (h - prevY) * Mathf::Clamp01(rate * dt);
    if (Finite(pos)) {
        transform().SetPosition(pos);
        const Vec3 look = carPos + Vec3(0, 1, 0) - pos;
        if (glm::length(look) > 1e-4f) transform().LookAt(carPos + Vec3(0, 1, 0));
        placed_ = true;
    }

    const float k = Mathf::Clamp01(dt * 5);
    // The targets fade towards rest while the pivot below chases them, which gives the kick a soft
    // start and a soft end.
    collisionPos = collisionPos * (1 - k);
    collisionRot = QuatSlerp(collisionRot, QuatIdentity(), k);
    if (GameObject* p = pivot.get()) {
        Transform& t = p->transform();
        const Vec3 lp = t.LocalPosition() + (collisionPos - t.LocalPosition()) * k;
        if (Finite(lp)) t.SetLocalPosition(lp);
        t.SetLocalRotation(QuatSlerp(t.LocalRotation(), collisionRot, k));
    }
}

void VehicleCamera::VisitFields(FieldVisitor& v) const {
    v("TPSDistance", TPSDistance);
    v("TPSHeight", TPSHeight);
    v("TPSMinimumFOV", TPSMinimumFOV);
    v("TPSMaximumFOV", TPSMaximumFOV);
    v("targetFieldOfView", targetFieldOfView);
    v("speed", speed);
    v("cameraMode", int(cameraMode));
}

}  // namespace sl
