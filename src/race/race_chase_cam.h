#pragma once
// The race's chase view: stays behind and above the player's car, swinging round with its heading
// at a rate that does not depend on the frame rate, and looks just over the car's roof.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class GameObject;

class RaceChaseCam : public Component {
  public:
    Ref<GameObject> target;
    float distance = 7.5f;    // m behind the car
    float height = 2.6f;      // m above it
    float lookHeight = 1.0f;  // m above the car's origin where the camera looks
    float followRate = 6;     // 1/s: how fast the camera closes on its place

    void OnEnable() override;
    void LateUpdate() override;
    // One frame of `frameSeconds` game time (0 jumps straight to the place).
    void Follow(float frameSeconds);
};

}  // namespace sl
