#pragma once
// A lens flare: a glow drawn over the picture where its object is on screen (car lights, the
// sun). Hidden flares (the object inactive or the component disabled) draw nothing.
#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

class LensFlare : public Component {
  public:
    float brightness = 1;
    Color color = Color::White();
    float fadeSpeed = 3;  // per second
    // True for the sun's flare: it sits far along the sun direction, not at the object.
    bool directional = false;

    void VisitFields(FieldVisitor& v) const override {
        v("brightness", brightness);
        v("color", color);
        v("enabled", enabled());
    }
};

}  // namespace sl
