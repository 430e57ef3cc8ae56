#pragma once
// The boot scene's progress fill: full after 8 s of game time.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class Image;
class GameObject;

class Splash : public Component {
  public:
    Ref<Image> fillImage;
    float temp = 0;          // the fill value
    Ref<GameObject> native;  // where a ready native ad is shown

    void Start() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
