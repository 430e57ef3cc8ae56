/*
 * Turns pointer events into control state: presses, hovering and interactability pick a tint,
 * clicks run buttons and flip toggles, and drags move sliders. Changes that notify store the new
 * state and update the visuals first, then call a copy of the listeners, and last run the action
 * configured by name. The WithoutNotify setters stop after the visuals. Toggle groups hold
 * references to their members and keep the choice exclusive by switching the others off.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/canvas.h"
#include "platform/ui/named_action.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

// An empty name means no action is configured; a failed call is logged with the object's path and
// does not reach the caller.
void RunAction(GameObject& obj, const std::string& action) {
    if (action.empty()) return;
    std::string err = CallNamedAction(obj, action);
    if (!err.empty()) Log::Error(ObjectPath(obj) + ": " + err);
}

}  // namespace

// ---- Selectable ----

void Selectable::Awake() {
    // A target assigned beforehand wins over the graphic on the control's own object.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    RefreshTint();
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

// The order of the tests is the priority: disabled hides pressed, and pressed hides hovered. A
// control locked by a group above it therefore shows the disabled colour even while held.
void Selectable::RefreshTint() {
    // A graphic added after the control still becomes its target.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    Graphic* g = targetGraphic.get();
    if (!g) return;
    if (!IsInteractable())
        g->tint = disabledColor;
    else if (IsPressed())
        g->tint = pressedColor;
    else if (hovered_)
        g->tint = highlightedColor;
    else
        g->tint = normalColor;
}

void Selectable::OnPointerDown(const PointerData&) {
    // Presses are counted, so with two pointers down the first release still leaves one press
    // held.
    ++pressCount_;
    RefreshTint();
}

void Selectable::OnPointerUp(const PointerData&) {
    // The floor at zero matters when OnDisable has cleared the count during a press: a late
    // release would otherwise make it -1 and swallow the next press.
    pressCount_ = std::max(0, pressCount_ - 1);
    RefreshTint();
}

void Selectable::SetHovered(bool on) {
    hovered_ = on;
    RefreshTint();
}

void Selectable::OnDisable() {
    pressCount_ = 0;
    hovered_ = false;
    RefreshTint();
}

void Selectable::VisitFields(FieldVisitor& v) const {
    v("interactable", interactable);
    v("pressed", IsPressed());
}

// ---- Button ----

namespace {
// A pressed control clicks on its canvas; the sound is started before the listeners run, as
// they may load another scene or destroy the control.
void ClickSound(GameObject& control) {
    if (Canvas* c = control.GetComponentInParent<Canvas>()) c->PlayClick();
}
}  // namespace

// Returns whether the click was accepted, so it is true even if a listener then destroyed the
// button. In that case the named action is skipped, because it needs the button's object.
bool Button::Click() {
    if (!IsInteractable()) return false;
    ClickSound(gameObject());
    Ref<Button> self(this);
    // A listener may destroy or hide the button; the copy keeps the iteration safe.
    auto listeners = onClick;
    for (auto& fn : listeners) fn();
    if (self) RunAction(gameObject(), onClickAction);
    return true;
}

// ---- Toggle ----

void Toggle::Awake() {
    Selectable::Awake();
    Show();
}

void Toggle::Show() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    Show();
    // Restoring a stored choice still keeps the group to one option.
    if (on)
        if (ToggleGroup* g = group_.get())
            for (Toggle* t : g->Toggles())
                if (t != this) {
                    // Written directly, not through SetIsOn, so the toggles switched off here stay
                    // as silent as this one.
                    t->isOn_ = false;
                    t->Show();
                }
}

void Toggle::SetIsOn(bool on) {
    // Repeating the present value notifies nobody. Since isOn_ is stored before the group is told,
    // a listener that sets this toggle on again ends here. Switching B on while A is on runs A's
    // listeners with false, then B's with true.
    if (on == isOn_) return;
    isOn_ = on;
    Show();
    // The others go off first, so a listener of this one sees the group as it now is.
    if (on)
        if (ToggleGroup* g = group_.get()) g->NotifyToggleOn(*this);
    auto listeners = onValueChanged;
    for (auto& fn : listeners) fn(on);
    RunAction(gameObject(), onValueChangedAction);
}

void Toggle::OnPointerClick(const PointerData&) {
    if (!IsInteractable()) return;
    ClickSound(gameObject());
    // In a group that must keep a choice, clicking the chosen toggle still makes the sound but
    // changes nothing.
    if (isOn_)
        if (ToggleGroup* g = group_.get(); g && !g->allowSwitchOff) return;
    SetIsOn(!isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
    // The old group is left first, so the toggle is not listed in two groups; passing null just
    // leaves.
    if (ToggleGroup* old = group_.get()) old->Unregister(*this);
    group_ = Ref<ToggleGroup>(group);
    if (!group) return;
    group->Register(*this);
    // Joining a group that already has its choice: this one comes in off.
    if (isOn_)
        for (Toggle* t : group->Toggles())
            if (t != this && t->isOn()) {
                SetIsOnWithoutNotify(false);
                break;
            }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

// ---- ToggleGroup ----

std::vector<Toggle*> ToggleGroup::Toggles() const {
    // A fresh list of the live members, so callers can run listeners that register or remove
    // toggles without disturbing their own loop.
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& r : toggles_)
        if (Toggle* t = r.get(); t && !t->IsDestroyed()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : Toggles())
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    // Goes through SetIsOn, so listeners of toggles that were on are called; allowSwitchOff is not
    // consulted here.
    for (Toggle* t : Toggles()) t->SetIsOn(false);
}

void ToggleGroup::Register(Toggle& t) {
    for (const Ref<Toggle>& r : toggles_)
        if (r.get() == &t) return;
    toggles_.emplace_back(&t);
}

void ToggleGroup::Unregister(const Toggle& t) {
    // Also sweeps out references whose toggle is already gone.
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r.get() || r.get() == &t; });
}

void ToggleGroup::NotifyToggleOn(const Toggle& on) {
    // Members already off return at once from SetIsOn, so only those that really change notify.
    for (Toggle* t : Toggles())
        if (t != &on) t->SetIsOn(false);
}

// ---- Slider ----

float Slider::Clean(float v) const {
    // NaN would pass through the clamp unchanged, so it becomes the minimum first.
    if (std::isnan(v)) v = minValue;
    // The bounds may be given in reverse, as in 10 down to 0; std::clamp needs them in ascending
    // order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clean(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compared after cleaning, so small drags on a whole-number slider stay quiet: at 3, a request
    // for 3.2 rounds back to 3 and no listener runs.
    if (value_ == before) return;
    auto listeners = onValueChanged;
    for (auto& fn : listeners) fn(value_);
    RunAction(gameObject(), onValueChangedAction);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. A reversed range works as it is: from 10 to 0, the value
    // 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    // `n` may lie outside 0 to 1, since SetValue clamps the result: 1.5 on a range of 0 to 10 asks
    // for 15 and stores 10.
    SetValue(minValue + (maxValue - minValue) * n);
}

float Slider::NormalizedAt(Vec2 canvasPoint) const {
    const RectTransform* rt = GetComponent<RectTransform>();
    // Without a usable rectangle the current position is returned, so a press or drag leaves the
    // value where it was.
    if (!rt) return normalizedValue();
    UiRect r = rt->rect();
    Vec2 local = rt->CanvasToLocal(canvasPoint);
    bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    float extent = vertical ? r.height : r.width;
    if (extent <= 0) return normalizedValue();
    // Measured from the rectangle's low edge: with x = -100 and width 200, a local x of -50 gives
    // 0.25, or 0.75 when the direction runs right to left.
    float t = vertical ? (local.y - r.y) / extent : (local.x - r.x) / extent;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        t = 1 - t;
    return std::clamp(t, 0.0f, 1.0f);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    // Moves only the anchors along the slider's axis. At 0.25 the fill spans 0 to 0.25, or 0.75 to
    // 1 when reversed, and the handle's two anchors meet at the moving edge.
    if (RectTransform* fill = fillRect.get()) {
        Vec2 mn = fill->anchorMin(), mx = fill->anchorMax();
        mn[axis] = reversed ? 1 - n : 0;
        mx[axis] = reversed ? 1 : n;
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vec2 mn = handle->anchorMin(), mx = handle->anchorMax();
        mn[axis] = mx[axis] = reversed ? 1 - n : n;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::OnPointerDown(const PointerData& e) {
    Selectable::OnPointerDown(e);
    // The value jumps to the pointer at the press itself, without waiting for a drag.
    if (IsInteractable()) SetNormalizedValue(NormalizedAt(e.position));
}

void Slider::OnDrag(const PointerData& e) {
    if (IsInteractable()) SetNormalizedValue(NormalizedAt(e.position));
}

void Slider::OnPointerUp(const PointerData& e) {
    Selectable::OnPointerUp(e);
    // Release listeners run whether or not the value changed or the slider is still interactable,
    // so they can close an interaction begun by a press.
    Ref<Slider> self(this);
    auto listeners = onPointerUp;
    for (auto& fn : listeners) fn();
    if (self) RunAction(gameObject(), onPointerUpAction);
}

void Slider::VisitFields(FieldVisitor& v) const {
    Selectable::VisitFields(v);
    v("value", value_);
    v("minValue", minValue);
    v("maxValue", maxValue);
}

// ---- EventTrigger ----

uint32_t EventTrigger::HandledPointerEvents() const {
    // Builds a bit mask from the handlers present at the time of the call; a listener or a named
    // action alone is enough to claim an event.
    uint32_t k = 0;
    if (!down.empty() || !downAction.empty()) k |= kPointerDown;
    if (!up.empty() || !upAction.empty()) k |= kPointerUp;
    if (!click.empty() || !clickAction.empty()) k |= kPointerClick;
    if (!beginDrag.empty() || !beginDragAction.empty()) k |= kBeginDrag;
    if (!drag.empty() || !dragAction.empty()) k |= kDrag;
    if (!endDrag.empty() || !endDragAction.empty()) k |= kEndDrag;
    return k;
}

void EventTrigger::Fire(const std::vector<Fn>& fns, const std::string& action,
                        const PointerData& e) {
    // A listener may destroy the trigger or edit the list being run, hence the reference and the
    // copy; the named action runs last, if the trigger survives.
    Ref<EventTrigger> self(this);
    auto copy = fns;
    for (auto& fn : copy) fn(e);
    if (self) RunAction(gameObject(), action);
}

}  // namespace sl
