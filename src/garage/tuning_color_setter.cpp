/*
 * Keeps one picker colour in hue, saturation and brightness and paints it live onto the shared car
 * materials that paintingType selects. Pointer input on the bar or the square updates that colour,
 * drops the exact starting colour, moves the thumbs and ends in ApplyColor. SetThumpPositions
 * works the other way: it loads colorToSet into the picker and paints nothing. The softness and
 * transparency setters only store their value, so a change shows at the next ApplyColor.
 */
#include "garage/tuning_color_setter.h"

#include <algorithm>

#include "garage/main_garage_manager.h"
#include "platform/render/material.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"

namespace sl {

using M = TheManager;

void ApplyFinish(Material& m, float softness, float metallic, bool isRim) {
    m.SetFloat("_Glossiness", isRim ? softness : M::softnessMultiplier * softness);
    m.SetFloat("_ReflectionGlossiness", softness);
    m.SetFloat("_Metallic", metallic);
}

Color TuningColorSetter::PickerColor() const {
    // Converting to HSB and back can shift a colour slightly, so the given RGB is returned
    // untouched while exactValid_ holds. Alpha still comes from the picker, which lets
    // transparency change without losing the exact colour.
    if (exactValid_) return Color(exact_.r, exact_.g, exact_.b, color.a);
    return HsbToRgb(color);
}

void TuningColorSetter::ApplyColor() {
    const Color rgb = PickerColor();
    auto body = {M::carMainMaterial, M::hoodMat, M::roofMat, M::spoilerMat};
    auto bodyFinish = [&] {
        for (const auto& m : body)
            if (m) ApplyFinish(*m, softness, metallic, false);
    };
    auto singleFinish = [&] {
        // A rim is recognised by being the same material object as M::rimMat, not by paintingType.
        if (materialToSet)
            ApplyFinish(*materialToSet, softness, metallic, materialToSet == M::rimMat);
    };
    if (paintingType == "fullBody") {
        for (const auto& m : body)
            if (m) m->SetColor(Color(rgb.r, rgb.g, rgb.b, 1));
        bodyFinish();
    } else if (paintingType == "singlePart") {
        if (materialToSet) materialToSet->SetColor(Color(rgb.r, rgb.g, rgb.b, 1));
        singleFinish();
    } else if (paintingType == "windows") {
        // This must come before the second PickerColor call, which reads its alpha from color.a;
        // rgb above was taken with the old alpha.
        color.a = transparency;
        const Color c = PickerColor();
        if (M::windowMat) M::windowMat->SetColor(c);
        if (M::sideBackWindowMat) M::sideBackWindowMat->SetColor(c);
    } else if (paintingType == "vinyl") {
        color.a = transparency;
        const Color c = PickerColor();
        // Only the overlay colour changes, so the base paint under the vinyl stays, and the
        // spoiler is left out.
        for (const auto& m : {M::carMainMaterial, M::hoodMat, M::roofMat})
            if (m) m->SetColor("_OverlayColor", c);
    } else if (paintingType == "metallicFull") {
        // The metal modes paint colorToSet rather than the picker colour, so moving a thumb does
        // not alter the paint while one of them is active.
        for (const auto& m : body)
            if (m) m->SetColor(colorToSet);
        bodyFinish();
    } else if (paintingType == "metallicSingle") {
        if (materialToSet) materialToSet->SetColor(colorToSet);
        singleFinish();
    } else if (paintingType == "carLed") {
        if (materialToSet) materialToSet->SetColor(rgb);
    }
}

void TuningColorSetter::SetHue(float hue) {
    exactValid_ = false;
    color.h = std::clamp(hue, 0.0f, 1.0f);
    PlaceThumbs();
    TintSquare();
    ApplyColor();
}

void TuningColorSetter::SetSaturationBrightness(Vec2 sb) {
    exactValid_ = false;
    color.s = std::clamp(sb.x, 0.0f, 1.0f);
    color.b = std::clamp(sb.y, 0.0f, 1.0f);
    // The square's tint depends on hue alone, so it needs no refresh here.
    PlaceThumbs();
    ApplyColor();
}

void TuningColorSetter::SetThumpPositions() {
    color = RgbToHsb(colorToSet);
    exact_ = colorToSet;
    exactValid_ = true;
    PlaceThumbs();
    TintSquare();
}

// The thumbs are children of the bar and the square, anchored at their centres.
void TuningColorSetter::PlaceThumbs() {
    // Hue 0 to 1 maps to minus half to plus half of the bar's width: 0.75 on a bar 200 wide puts
    // the thumb at +50.
    if (RectTransform* bar = hueBar.get())
        if (RectTransform* t = hueThumb.get())
            t->SetAnchoredPosition({(color.h - 0.5f) * bar->rect().width, t->anchoredPosition().y});
    if (RectTransform* sq = saturationSquare.get())
        if (RectTransform* t = saturationThumb.get()) {
            const UiRect r = sq->rect();
            t->SetAnchoredPosition({(color.s - 0.5f) * r.width, (color.b - 0.5f) * r.height});
        }
}

void TuningColorSetter::TintSquare() {
    if (Image* bg = squareBackground.get()) bg->color = HsbToRgb({color.h, 1, 1, 1});
}

void TuningColorSetter::HueAt(Vec2 p) {
    RectTransform* bar = hueBar.get();
    if (!bar) return;
    exactValid_ = false;
    const Vec2 local = bar->CanvasToLocal(p);
    const UiRect r = bar->rect();
    // With r.x = -100 and a width of 200, a local x of 50 gives 150 / 200 = 0.75. The clamp holds
    // a drag past either end at that end, and a bar without width gives 0 instead of a division by
    // zero.
    color.h = r.width > 0 ? std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f) : 0;
    PlaceThumbs();
    TintSquare();
    ApplyColor();
}

void TuningColorSetter::SaturationAt(Vec2 p) {
    RectTransform* sq = saturationSquare.get();
    if (!sq) return;
    exactValid_ = false;
    const Vec2 local = sq->CanvasToLocal(p);
    const UiRect r = sq->rect();
    color.s = r.width > 0 ? std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f) : 0;
    color.b = r.height > 0 ? std::clamp((local.y - r.y) / r.height, 0.0f, 1.0f) : 0;
    PlaceThumbs();
    ApplyColor();
}

void TuningColorSetter::OnSetHueDown(Vec2 p) {
    // Drags count only after a press that began on the bar, so one that started elsewhere cannot
    // change the hue.
    isSetuppingHue = true;
    if (MainGarageManager* m = mainGarageManager.get()) m->ShowInstallButton();
    HueAt(p);
}
void TuningColorSetter::OnSetHueDrag(Vec2 p) {
    if (isSetuppingHue) HueAt(p);
}
void TuningColorSetter::OnSetHueUp() {
    isSetuppingHue = false;
}

void TuningColorSetter::OnSetSaturationBrightnessDown(Vec2 p) {
    isSetuppingSaturationBrightness = true;
    if (MainGarageManager* m = mainGarageManager.get()) m->ShowInstallButton();
    SaturationAt(p);
}
void TuningColorSetter::OnSetSaturationBrightnessDrag(Vec2 p) {
    if (isSetuppingSaturationBrightness) SaturationAt(p);
}
void TuningColorSetter::OnSetSaturationBrightnessUp() {
    isSetuppingSaturationBrightness = false;
}

void TuningColorSetter::VisitFields(FieldVisitor& v) const {
    v("paintingType", paintingType);
    v("hue", color.h);
    v("saturation", color.s);
    v("brightness", color.b);
    v("alpha", color.a);
    v("softness", softness);
    v("metallic", metallic);
    v("transparency", transparency);
}

void TuningColorSetter::DescribeActions(ActionList& a) const {
    a.Add("ApplyColor", &TuningColorSetter::ApplyColor);
}

}  // namespace sl
