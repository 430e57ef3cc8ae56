#pragma once
// SliderPercentage: a drag bar for percentages (volumes, camera distance, steering
// sensitivities, paint softness and tint). Its value is the fill of the bar image; pressing and
// dragging sets it from the pointer's place between the bar's two ends, shows it as "NN%" and
// hands it to whoever owns the setting: the free-roam controller's setters (which store it) or
// the garage's colour setter (which previews it).
//
// The bar's ends (`startPos`, `endPos`) and the knob (`thumb`) are siblings under one parent;
// positions are compared in that parent's space.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace sl {

enum class typeOfSlider : int32_t {
    Softness = 0,
    Tint = 1,
    Tuning = 2,
    viewDistance = 3,
    soundFx = 4,
    music = 5,
    arrow = 6,
    steeringWheel = 7,
    Tilt = 8,
};

// What the paint sliders drive; the garage's colour setter implements it.
class ColorTuningTarget {
  public:
    virtual ~ColorTuningTarget() = default;
    virtual void SetSoftness(float softness) = 0;
    virtual void SetTransparency(float transparency) = 0;
    virtual void ApplyColor() = 0;
};

class SliderPercentage : public Component, public PointerHandler {
  public:
    typeOfSlider _typeOfSlider = typeOfSlider::Tuning;
    Ref<Component> tuningColorSetter;  // a ColorTuningTarget, for Softness and Tint
    Ref<Component> menuController;     // has the setter actions, for the settings sliders
    Ref<Image> slider;                 // the bar; its fill is the value
    Ref<GameObject> thumb;             // may be empty
    Ref<Text> label;
    bool isVertical = false;
    Ref<GameObject> startPos, endPos;
    bool isDragging = false;
    Vec2 tempMousePosition{0, 0};  // last pointer position, in the ends' parent space
    Ref<GameObject> installButton, installedSprite, customizationCostParent;

    void OnEventDown();
    void OnEventUp();
    void UpdateLabel();

    // The action a settings slider calls on `menuController` ("" for the others).
    static std::string_view SetterName(typeOfSlider type);
    float value() const;

    // Pointer hooks: a press on the bar starts a drag, the release ends it.
    uint32_t HandledPointerEvents() const override {
        return kPointerDown | kPointerUp | kDragEvents;
    }
    bool UseDragThreshold() const override { return false; }
    void OnPointerDown(const PointerData& e) override;
    void OnPointerUp(const PointerData& e) override;
    void OnDrag(const PointerData& e) override;

    void Awake() override;
    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void ApplyPointer(bool limitThumb);
    void ShowLabel();
    void RunAction();
    float Axis(Vec3 p) const { return isVertical ? p.y : p.x; }
    Vec2 pointerCanvas_{0, 0};  // canvas units
    bool havePointer_ = false;
};

// Puts a SliderPercentage on the "Bar" of a slider group built from a layout (the group's
// children "Bar", "Bar/Start", "Bar/End", "Bar/Thumb" and "Value") and binds it; `owner` is
// the controller with the type's setter (or the colour setter for the paint sliders). Throws
// UiBindError naming the layout and the missing widget.
SliderPercentage& AttachSliderPercentage(GameObject& group, typeOfSlider type, Component* owner);

}  // namespace sl
