#pragma once
// Things a canvas draws: images (sprite, colour, fill) and texts. Every graphic can be a pointer
// target (`raycastTarget`); the topmost one under a pointer receives it.
#include <memory>
#include <string>
#include <vector>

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
    // Whether a pointer at this canvas point, already inside the rectangle, hits the graphic.
    virtual bool IsRaycastLocationValid(Vec2 canvasPoint) const {
        (void)canvasPoint;
        return true;
    }

    void VisitFields(FieldVisitor& v) const override;
};

// Simple stretches the sprite over the rectangle; Filled shows a part of it (`fillAmount`);
// Sliced keeps the sprite's border at its size in the corners and stretches the edges and the
// centre, so one small sprite frames panels and buttons of any size.
enum class ImageType { Simple, Filled, Sliced };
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

    // Sliced: canvas units per border pixel of the sprite; the centre is drawn unless cleared.
    float pixelsPerUnitMultiplier = 1;
    bool fillCenter = true;
    // Above 0, a pointer hits the image only where the sprite's alpha is above this (round
    // buttons, cut-out shapes); 0 takes the whole rectangle. A sprite whose pixels cannot be
    // read takes the whole rectangle too.
    float alphaHitTestMinimumThreshold = 0;

    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1 (the HUD's nitrous gauges rely on that); NaN reads as 0.
    void SetFillAmount(float f);

    bool IsRaycastLocationValid(Vec2 canvasPoint) const override;
    // The sprite's uv (texture coordinates) at a point of the rectangle given in its own 0..1
    // coordinates, through the slicing when the image is sliced; false outside the drawn part.
    bool UvAt(Vec2 local01, Vec2 rectSize, Vec2& uv) const;

    void VisitFields(FieldVisitor& v) const override;

  private:
    float fillAmount_ = 1;
};

// One patch of a sliced image: where it lies in the rectangle (0..1 of its width and height)
// and the part of the texture it shows (u0, v0, u1, v1).
struct SlicedPatch {
    Vec4 rect;
    Vec4 uv;
};
// The up to nine patches of `sprite` sliced over a rectangle of `size` canvas units, `scale`
// canvas units a border pixel. Borders that do not fit shrink in proportion, so opposite
// corners meet but never overlap; empty rows and columns are left out.
std::vector<SlicedPatch> SlicedPatches(const Sprite& sprite, Vec2 size, float scale,
                                       bool fillCenter);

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

// A referenced label's text; nothing when the label is gone.
inline void SetText(const Ref<Text>& t, const std::string& s) {
    if (Text* x = t.get()) x->text = s;
}

}  // namespace sl
