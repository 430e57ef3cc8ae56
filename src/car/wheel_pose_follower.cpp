#include "car/wheel_pose_follower.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace sl {

void WheelPoseFollower::Apply() {
    WheelCollider* w = wheel.get();
    if (!w || !follow) return;
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    if (!spin) {
        const Rigidbody* body = w->attachedRigidbody();
        const Quat bodyRot = body ? body->rotation() : w->transform().Rotation();
        q = bodyRot * AngleAxis(w->steerAngle(), kVecUp);
    }
    // The transform refuses values that are not numbers; a broken pose keeps the last one.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(q.w))
        return;
    transform().SetPositionAndRotation(p, q);
}

}  // namespace sl
