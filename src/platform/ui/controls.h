#pragma once
// Interactive widgets: buttons, toggles, sliders and free pointer hooks.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace sl {

class RectTransform;

// The common part of controls: interactable, and a target graphic tinted for the state.
class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};  // a mouse resting on it (desktop)
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, enabled, active, and no alpha group above says otherwise.
    bool IsInteractable() const;
    bool IsPressed() const { return pressCount_ > 0; }
    bool IsHovered() const { return hovered_; }
    void SetHovered(bool on);

    void Awake() override;
    void LateUpdate() override { RefreshTint(); }
    void RefreshTint();

    uint32_t HandledPointerEvents() const override {
        return kPointerDown | kPointerUp | kPointerClick;
    }
    void OnPointerDown(const PointerData&) override;
    void OnPointerUp(const PointerData&) override;
    void OnDisable() override;

    void VisitFields(FieldVisitor& v) const override;

  private:
    int pressCount_ = 0;  // several fingers may hold one control
    bool hovered_ = false;
};

class Button : public Selectable {
  public:
    std::vector<std::function<void()>> onClick;
    std::string onClickAction;  // "Type.Action" from a layout; empty when none

    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    // Runs the click when interactable; returns whether it ran.
    bool Click();
    void OnPointerClick(const PointerData&) override { Click(); }
};

class ToggleGroup;

class Toggle : public Selectable {
  public:
    Ref<Graphic> graphic;  // the check mark, shown while on
    // The group this toggle is one option of; set with SetGroup.
    const Ref<ToggleGroup>& group() const { return group_; }
    void SetGroup(ToggleGroup* group);
    std::vector<std::function<void(bool)>> onValueChanged;
    std::string onValueChangedAction;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    // Changes the state without telling the listeners (restoring a stored setting).
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(const PointerData&) override;
    void Awake() override;

    void OnDestroy() override;

  private:
    void Show();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

// A choice among toggles: turning one on turns the others of the group off. Unless
// `allowSwitchOff`, a click on the chosen one leaves it on, so one option stays chosen.
class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;

    // The group's toggles in the order they joined; destroyed ones are left out.
    std::vector<Toggle*> Toggles() const;
    Toggle* ActiveToggle() const;  // the first one on; null when none is
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    // Turns every toggle off, telling their listeners (allowed whatever `allowSwitchOff`).
    void SetAllTogglesOff();

    // Called by Toggle.
    void Register(Toggle& t);
    void Unregister(const Toggle& t);
    void NotifyToggleOn(const Toggle& t);

  private:
    std::vector<Ref<Toggle>> toggles_;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
  public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    std::vector<std::function<void(float)>> onValueChanged;
    std::vector<std::function<void()>> onPointerUp;
    std::string onValueChangedAction, onPointerUpAction;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    // The normalised value a canvas point stands for (limited to 0..1).
    float NormalizedAt(Vec2 canvasPoint) const;

    uint32_t HandledPointerEvents() const override {
        return kPointerDown | kPointerUp | kDragEvents;
    }
    bool UseDragThreshold() const override { return false; }
    void OnPointerDown(const PointerData& e) override;
    void OnPointerUp(const PointerData& e) override;
    void OnDrag(const PointerData& e) override;
    void Awake() override {
        Selectable::Awake();
        UpdateVisuals();
    }

    void VisitFields(FieldVisitor& v) const override;

  private:
    float Clean(float v) const;
    void UpdateVisuals();
    float value_ = 0;
};

// Pointer hooks for any object: lists of callbacks and "Type.Action" names per event.
class EventTrigger : public Component, public PointerHandler {
  public:
    using Fn = std::function<void(const PointerData&)>;
    std::vector<Fn> down, up, click, beginDrag, drag, endDrag;
    std::string downAction, upAction, clickAction, beginDragAction, dragAction, endDragAction;

    uint32_t HandledPointerEvents() const override;
    void OnPointerDown(const PointerData& e) override { Fire(down, downAction, e); }
    void OnPointerUp(const PointerData& e) override { Fire(up, upAction, e); }
    void OnPointerClick(const PointerData& e) override { Fire(click, clickAction, e); }
    void OnBeginDrag(const PointerData& e) override { Fire(beginDrag, beginDragAction, e); }
    void OnDrag(const PointerData& e) override { Fire(drag, dragAction, e); }
    void OnEndDrag(const PointerData& e) override { Fire(endDrag, endDragAction, e); }

  private:
    void Fire(const std::vector<Fn>& fns, const std::string& action, const PointerData& e);
};

}  // namespace sl
