#pragma once
// The garage's colour tool: a hue bar and a saturation-brightness square, both pressed and
// dragged with the pointer, and the softness and tint sliders. It previews its colour live on
// the shared car materials according to `paintingType`; the checkout stores what it holds.
#include <memory>
#include <string>

#include "garage/garage_rules.h"
#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"
#include "platform/ui/pointer.h"
#include "ui/slider_percentage.h"

namespace sl {

class Material;
class Image;
class RectTransform;
class MainGarageManager;

class TuningColorSetter : public Component, public ColorTuningTarget {
  public:
    Ref<MainGarageManager> mainGarageManager;
    Color colorToSet = Color::White();  // the starting colour, or the metal preset's colour
    // "fullBody", "singlePart", "windows", "vinyl", "metallicFull", "metallicSingle", "carLed"
    std::string paintingType = "fullBody";
    std::shared_ptr<Material> materialToSet;
    Hsb color;  // the picker colour
    float transparency = 1;
    float softness = 0.97f;
    float metallic = 0;
    // The hue bar and the square: the thumbs move inside these rectangles.
    Ref<RectTransform> hueBar, hueThumb, saturationSquare, saturationThumb;
    Ref<Image> squareBackground;  // tinted with the hue at full saturation and brightness
    bool isSetuppingHue = false, isSetuppingSaturationBrightness = false;

    // The picker colour as RGBA. Until the player moves a thumb it is exactly the colour the
    // picker was given, so a purchase without a change stores the colour the car had.
    Color PickerColor() const;

    void ApplyColor() override;
    void SetSoftness(float s) override { softness = s; }
    void SetTransparency(float t) override { transparency = t; }
    void SetHue(float hue);
    void SetSaturationBrightness(Vec2 sb);
    // The picker takes `colorToSet` and the thumbs move to it.
    void SetThumpPositions();

    // Pointer on the bar or the square (canvas units).
    void OnSetHueDown(Vec2 canvasPoint);
    void OnSetHueDrag(Vec2 canvasPoint);
    void OnSetHueUp();
    void OnSetSaturationBrightnessDown(Vec2 canvasPoint);
    void OnSetSaturationBrightnessDrag(Vec2 canvasPoint);
    void OnSetSaturationBrightnessUp();

    void VisitFields(FieldVisitor& v) const override;
    void DescribeActions(ActionList& a) const override;

  private:
    Color exact_ = Color::White();
    bool exactValid_ = false;
    void HueAt(Vec2 p);
    void SaturationAt(Vec2 p);
    void PlaceThumbs();
    void TintSquare();
};

// The finish of a painted zone as both the preview and the stored look show it: gloss is the
// softness × the game's softness factor on paint, but the softness itself on rims (whose stored
// finish is drawn without the factor).
void ApplyFinish(Material& m, float softness, float metallic, bool isRim);

}  // namespace sl
