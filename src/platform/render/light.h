#pragma once
// A light. Directional lights shine along the object's forward axis; point and spot lights
// reach `range` world units from the object's position.
#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
  public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;      // world units (point and spot)
    float spotAngle = 30;  // full cone angle, degrees (spot)
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;

    // Colour times intensity, what the renderer adds per lit surface.
    Vec3 Radiance() const { return Vec3(color.r, color.g, color.b) * intensity; }

    void VisitFields(FieldVisitor& v) const override {
        v("type", type);
        v("color", color);
        v("intensity", intensity);
        v("range", range);
        v("spotAngle", spotAngle);
        v("shadows", shadows);
        v("enabled", enabled());
    }
};

}  // namespace sl
