#pragma once
// Keeps a wheel's visuals on its wheel collider: the wheel anchor takes the whole pose (travel,
// steer, camber, spin); a brake caliper takes the travel and steer but never spins.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"

namespace sl {

class Transform;
class WheelCollider;

class WheelPoseFollower : public Component {
  public:
    Ref<WheelCollider> wheel;
    bool spin = true;     // false for a caliper
    bool isLeft = false;  // the caliper sits on the left side of the car
    bool follow = true;   // caliper following on

    // Moves the object onto the wheel's pose now.
    void Apply();
    void LateUpdate() override { Apply(); }

  private:
    // Under its wheel's body the object is placed from the wheel's pose in the body's frame,
    // through the hierarchy between the body and the object's parent (which stands still
    // relative to the body: it is measured again only when one of its transforms changes).
    bool ApplyUnderBody(const WheelCollider& w);
    bool MeasureChain(const Transform& body, const Transform& parent);

    struct Placed {
        bool valid = false;
        const Transform* body = nullptr;
        const Transform* parent = nullptr;
        uint64_t chainVersion = 0;  // the parent's VersionBelow(body) when measured
        uint64_t ownVersion = 0;    // this object's own changes, after the last placing
        Vec3 bodyScale{1, 1, 1};
        Vec3 position{0, 0, 0};  // the wheel's pose in the body frame last placed from
        Quat rotation{1, 0, 0, 0};
    };
    Placed placed_;
    bool chainValid_ = false;
    Mat4 bodyToParent_{1.0f};          // a point in the body frame to the parent's local frame
    Quat parentFromBody_{1, 0, 0, 0};  // a rotation in the body frame to the parent's
};

}  // namespace sl
