/*
 * Turns a pointer position into a bar fill and passes the result on. Pointer events only record
 * the position and the drag state; ApplyPointer() converts it, on the press and then in each
 * Update() of the drag, and sets the fill, label and thumb before RunAction() notifies the owner.
 * UpdateLabel() goes the other way, from a fill set by other code to the label and thumb, and also
 * ends in RunAction(). The fill is the only copy of the value, so it has to be set before either
 * path reports it.
 */
#include "ui/slider_percentage.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace sl {

// These strings have to match the names that the controller registers in its DescribeActions(),
// because RunAction() finds the setter by name at run time.
std::string_view SliderPercentage::SetterName(typeOfSlider type) {
    switch (type) {
        case typeOfSlider::viewDistance:
            return "SetCameraViewDistance";
        case typeOfSlider::soundFx:
            return "SetSoundFxVolume";
        case typeOfSlider::music:
            return "SetAudioVolume";
        case typeOfSlider::arrow:
            return "SetArrowSensitivity";
        case typeOfSlider::steeringWheel:
            return "SetSteeringWheelSensitivity";
        case typeOfSlider::Tilt:
            return "SetTiltSensitivity";
        default:
            return "";
    }
}

SliderPercentage& AttachSliderPercentage(GameObject& group, typeOfSlider type, Component* owner) {
    GameObject& bar = FindWidgetObject(group, "Bar");
    SliderPercentage* s = bar.GetComponent<SliderPercentage>();
    // A component already on the bar is reused, so attaching again rebinds it and does not add a
    // second one.
    if (!s) s = &bar.AddComponent<SliderPercentage>();
    s->_typeOfSlider = type;
    BindWidget(group, "Bar", s->slider);
    BindWidget(group, "Bar/Start", s->startPos);
    BindWidget(group, "Bar/End", s->endPos);
    BindWidget(group, "Bar/Thumb", s->thumb);
    BindWidget(group, "Value", s->label);
    // RunAction() reads just one of the two owner references, chosen by the same pair of types, so
    // the owner must go into the matching field.
    if (type == typeOfSlider::Softness || type == typeOfSlider::Tint)
        s->tuningColorSetter = owner;
    else
        s->menuController = owner;
    return *s;
}

void SliderPercentage::Awake() {
    if (!slider) slider = gameObject().GetComponent<Image>();
}

float SliderPercentage::value() const {
    const Image* bar = slider.get();
    return bar ? bar->fillAmount() : 0;
}

void SliderPercentage::OnPointerDown(const PointerData& e) {
    pointerCanvas_ = e.position;
    // OnEventDown() is also an action that can be called without a pointer event. Until a position
    // has been recorded, this flag makes ApplyPointer() return early.
    havePointer_ = true;
    OnEventDown();
}

void SliderPercentage::OnDrag(const PointerData& e) {
    pointerCanvas_ = e.position;
    havePointer_ = true;
}

void SliderPercentage::OnPointerUp(const PointerData&) {
    OnEventUp();
}

void SliderPercentage::OnEventDown() {
    isDragging = true;
    // The press puts the thumb at the pointer's unclamped place; the next Update() of the drag
    // brings it back between the ends.
    ApplyPointer(false);
    if (_typeOfSlider == typeOfSlider::Softness || _typeOfSlider == typeOfSlider::Tint) {
        // The colour changed: it now has to be bought.
        if (GameObject* o = installButton.get()) o->SetActive(true);
        if (GameObject* o = customizationCostParent.get()) o->SetActive(true);
        if (GameObject* o = installedSprite.get()) o->SetActive(false);
    }
}

void SliderPercentage::OnEventUp() {
    isDragging = false;
}

void SliderPercentage::Update() {
    // Runs in every frame of a drag, even when the pointer rests, so the owner's setter is called
    // once a frame as well.
    if (isDragging) ApplyPointer(true);
}

void SliderPercentage::ApplyPointer(bool limitThumb) {
    if (!startPos || !endPos || !havePointer_) return;
    Transform* s = &startPos->transform();
    Transform* en = &endPos->transform();
    // The pointer in the space of the ends' parent.
    Vec2 p = pointerCanvas_;
    // Without a parent that has a RectTransform, the canvas position is used unconverted.
    if (Transform* parent = s->Parent()) {
        if (auto* rect = parent->gameObject().GetComponent<RectTransform>())
            p = rect->CanvasToLocal(pointerCanvas_);
    }
    tempMousePosition = p;
    float a = Axis(s->LocalPosition()), b = Axis(en->LocalPosition());
    float at = isVertical ? p.y : p.x;
    // With ends at -100 and 100, a pointer at 50 gives (50 + 100) / 200 = 0.75. Swapped ends work
    // too: (50 - 100) / (-200) = 0.25. Ends at the same place give 0 and avoid a division by zero.
    float v = b != a ? std::clamp((at - a) / (b - a), 0.0f, 1.0f) : 0.0f;
    if (Image* bar = slider.get()) bar->SetFillAmount(v);
    ShowLabel();
    if (thumb) {
        Transform* t = &thumb->transform();
        // The start may lie at the larger coordinate, and std::clamp needs its bounds in ascending
        // order.
        float placed = limitThumb ? std::clamp(at, std::min(a, b), std::max(a, b)) : at;
        Vec3 lp = t->LocalPosition();
        (isVertical ? lp.y : lp.x) = placed;
        t->SetLocalPosition(lp);
    }
    RunAction();
}

// To be called after the fill was set from outside. It places the thumb by the inverse of
// ApplyPointer(): with ends at -100 and 100, a fill of 0.75 puts it at 50. As it also runs the
// action, showing a stored setting calls that setting's setter.
void SliderPercentage::UpdateLabel() {
    ShowLabel();
    if (thumb && startPos && endPos) {
        Transform* t = &thumb->transform();
        float a = Axis(startPos->transform().LocalPosition()),
              b = Axis(endPos->transform().LocalPosition());
        Vec3 lp = t->LocalPosition();
        (isVertical ? lp.y : lp.x) = a + (b - a) * value();
        t->SetLocalPosition(lp);
    }
    RunAction();
}

void SliderPercentage::ShowLabel() {
    if (Text* t = label.get()) t->text = FormatNumber(value() * 100, "0") + "%";
}

void SliderPercentage::RunAction() {
    float v = value();
    switch (_typeOfSlider) {
        case typeOfSlider::Softness:
        case typeOfSlider::Tint: {
            // The owner is held as a plain Component, so the cast finds out whether it implements
            // the colour interface. An empty reference fails the same way and is logged.
            auto* target = dynamic_cast<ColorTuningTarget*>(tuningColorSetter.get());
            if (!target) {
                Log::Error("SliderPercentage on " + gameObject().name() +
                           ": no colour setter to preview");
                return;
            }
            // Softness spans 0.75..1 over the bar; tint keeps a little transparency at the top.
            if (_typeOfSlider == typeOfSlider::Softness)
                target->SetSoftness(0.75f + v * 0.25f);
            else
                target->SetTransparency(v / 1.1f);
            target->ApplyColor();
            return;
        }
        // The default type of a new slider: it moves its bar and label but notifies nobody, and
        // logs no error.
        case typeOfSlider::Tuning:
            return;
        default:
            break;
    }
    std::string_view setter = SetterName(_typeOfSlider);
    Component* controller = menuController.get();
    // No value is passed along: the setter has to read it from the slider itself. A missing
    // controller and an unknown action name end in the same log entry.
    if (!controller || !controller->CallAction(setter))
        Log::Error("SliderPercentage on " + gameObject().name() + ": no controller with " +
                   std::string(setter));
}

void SliderPercentage::DescribeActions(ActionList& a) const {
    a.Add("OnEventDown", &SliderPercentage::OnEventDown);
    a.Add("OnEventUp", &SliderPercentage::OnEventUp);
    a.Add("UpdateLabel", &SliderPercentage::UpdateLabel);
}

void SliderPercentage::VisitFields(FieldVisitor& v) const {
    v("_typeOfSlider", static_cast<int32_t>(_typeOfSlider));
    v("isVertical", isVertical);
    v("isDragging", isDragging);
    v("value", value());
    v("tempMousePosition", Vec3(tempMousePosition.x, tempMousePosition.y, 0));
}

}  // namespace sl
