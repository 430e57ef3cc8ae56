#pragma once
// Keeps a wheel's visuals on its wheel collider: the wheel anchor takes the whole pose (travel,
// steer, camber, spin); a brake caliper takes the travel and steer but never spins.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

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
};

}  // namespace sl
