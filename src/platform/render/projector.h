#pragma once
// A projector casts its material down its forward axis onto what lies below (the car's blob
// shadow and its underglow).
#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace sl {

class Projector : public Component {
  public:
    bool orthographic = true;
    float orthographicSize = 1.5f;  // half the projected square, world units
    float fieldOfView = 30;         // degrees, when not orthographic
    float aspectRatio = 1;
    float nearClipPlane = 0.1f;
    float farClipPlane = 10;
    std::shared_ptr<Material> material;

    void VisitFields(FieldVisitor& v) const override {
        v("orthographicSize", orthographicSize);
        v("material", material ? material->name : std::string());
        v("enabled", enabled());
    }
};

}  // namespace sl
