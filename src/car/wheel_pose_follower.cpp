#include "car/wheel_pose_follower.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace sl {
namespace {

bool Finite(const Vec3& p, const Quat& q) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.w) &&
           std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

constexpr int kMaxChain = 16;  // transforms between the body and the object's parent

}  // namespace

void WheelPoseFollower::Apply() {
    WheelCollider* w = wheel.get();
    if (!w || !follow) return;
    if (ApplyUnderBody(*w)) return;
    placed_.valid = false;
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    if (!spin) {
        const Rigidbody* body = w->attachedRigidbody();
        const Quat bodyRot = body ? body->rotation() : w->transform().Rotation();
        q = bodyRot * AngleAxis(w->steerAngle(), kVecUp);
    }
    // The transform refuses values that are not numbers; a broken pose keeps the last one.
    if (!Finite(p, q)) return;
    transform().SetPositionAndRotation(p, q);
}

bool WheelPoseFollower::MeasureChain(const Transform& body, const Transform& parent) {
    const Transform* chain[kMaxChain];
    int n = 0;
    for (const Transform* t = &parent; t != &body; t = t->Parent()) {
        if (n == kMaxChain) return false;
        chain[n++] = t;
    }
    // The body frame carries no scale; the body's own scale stretches what hangs below it.
    Mat4 m = glm::scale(Mat4(1.0f), body.LocalScale());
    Quat r = QuatIdentity();
    for (int i = n - 1; i >= 0; --i) {
        const Transform& t = *chain[i];
        m = m * glm::translate(Mat4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
            glm::scale(Mat4(1.0f), t.LocalScale());
        r = r * t.LocalRotation();
    }
    const float det = glm::determinant(m);
    if (!(std::fabs(det) > 1e-12f)) return false;  // a zero scale: no way back
    bodyToParent_ = glm::inverse(m);
    parentFromBody_ = glm::inverse(glm::normalize(r));
    return true;
}

bool WheelPoseFollower::ApplyUnderBody(const WheelCollider& w) {
    const Rigidbody* rb = w.attachedRigidbody();
    Transform& self = transform();
    const Transform* parent = self.Parent();
    if (!rb || !parent) return false;
    const Transform& body = rb->transform();
    // A body under a parent of its own may be scaled or sheared from above: the world path
    // handles that.
    if (body.Parent()) return false;
    const std::optional<uint64_t> chainVersion = parent->VersionBelow(body);
    if (!chainVersion) return false;
    Vec3 p;
    Quat q;
    if (!w.GetBodyPose(p, q, spin) || !Finite(p, q)) return false;

    const bool sameChain = placed_.valid && placed_.body == &body && placed_.parent == parent &&
                           placed_.chainVersion == *chainVersion &&
                           placed_.bodyScale == body.LocalScale();
    if (!sameChain) {
        chainValid_ = MeasureChain(body, *parent);
        placed_.valid = false;
    }
    if (!chainValid_) return false;
    const uint64_t own = *self.VersionBelow(*parent);
    // Nothing moved under the body since the last placing (a parked car, a caliper between
    // steering moves): the object is where it should be.
    if (sameChain && placed_.ownVersion == own && placed_.position == p && placed_.rotation == q)
        return true;
    self.SetLocalPositionAndRotation(Vec3(bodyToParent_ * Vec4(p, 1.0f)), parentFromBody_ * q);
    placed_.valid = true;
    placed_.body = &body;
    placed_.parent = parent;
    placed_.chainVersion = *chainVersion;
    placed_.ownVersion = *self.VersionBelow(*parent);
    placed_.bodyScale = body.LocalScale();
    placed_.position = p;
    placed_.rotation = q;
    return true;
}

}  // namespace sl
