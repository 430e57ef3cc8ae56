#pragma once
// Things a canvas draws: images (sprite, colour, fill) and texts. Every graphic can be a pointer
// target (`raycastTarget`); the topmost one under a pointer receives it.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

struct Sprite;

class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplied into `color` when drawn; buttons and toggles set it for their state.
    Color tint = Color::White();

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // The colour as drawn: colour × tint × the alpha of every group above.
    Color DrawColor() const;

    // A graphic is laid out by a RectTransform; one is added when the object has none.
    void Awake() override;

    void VisitFields(FieldVisitor& v) const override;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  public:
    std::shared_ptr<Sprite> sprite;  // null: a plain rectangle of `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from
    // the top. Radial: 0 starts at the bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;

    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1 (the HUD's nitrous gauges rely on that); NaN reads as 0.
    void SetFillAmount(float f);

    void VisitFields(FieldVisitor& v) const override;

  private:
    float fillAmount_ = 1;
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 32;  // canvas units
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = false;

    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
