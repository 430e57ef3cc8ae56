/*
 * Small components that show, fade or size popups and backgrounds. The in-game popup is switched
 * by activation and its animator, the two faders move a value each frame by deltaTime / duration
 * and pass it to a FadedWidget, and the scaler acts once at its start.
 */
#include "ui/popup_faders.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace sl {

void AnimPopUpInGameCtrl::Awake() {
    if (!anim) anim = gameObject().GetComponent<Animator>();
}

void AnimPopUpInGameCtrl::Open() {
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void AnimPopUpInGameCtrl::Close() {
    // The object stays active while "Close" plays; Desable() switches it off afterwards.
    if (Animator* a = anim.get()) a->Play("Close");
}

void AnimPopUpInGameCtrl::Desable() {
    gameObject().SetActive(false);
}

void AnimPopUpInGameCtrl::DescribeActions(ActionList& a) const {
    a.Add("Open", &AnimPopUpInGameCtrl::Open);
    a.Add("Close", &AnimPopUpInGameCtrl::Close);
    a.Add("Desable", &AnimPopUpInGameCtrl::Desable);
}

void FadedWidget::Bind(GameObject& obj) {
    group_ = obj.GetComponent<AlphaGroup>();
    graphic_ = obj.GetComponent<Graphic>();
}

void FadedWidget::SetAlpha(float a) {
    // With a group present the graphic is left untouched; with neither, the call does nothing.
    if (AlphaGroup* g = group_.get())
        g->alpha = a;
    else if (Graphic* gr = graphic_.get())
        gr->SetAlpha(a);
}

void AlphaFaderClose::Awake() {
    widget_.Bind(gameObject());
    value = 0;
}

void AlphaFaderClose::Update() {
    // With a duration of 0.5, a frame of 0.1 s adds 0.2, so five such frames reach 1.
    value = std::min(1.0f, value + engine().time().deltaTime / duration);
    widget_.SetAlpha(value);
}

void AlphaFaderClose::VisitFields(FieldVisitor& v) const {
    v("value", value);
    v("duration", duration);
}

void StartAlphaFaderUpdate::Awake() {
    widget_.Bind(gameObject());
    value = 1;
}

void StartAlphaFaderUpdate::Update() {
    // Left unclamped on purpose of the test below: the value has to drop under 0 before the object
    // is destroyed, while the widget gets 0 at the lowest.
    value -= engine().time().deltaTime / duration;
    widget_.SetAlpha(std::max(0.0f, value));
    if (value < 0) engine().Destroy(gameObject());
}

void StartAlphaFaderUpdate::VisitFields(FieldVisitor& v) const {
    v("value", value);
    v("duration", duration);
}

void ScalerBG::Start() {
    Vec2 screen = engine().input().screenSize;
    if (screen.x <= 0 || screen.y <= 0) return;
    // 0.5625 is 9/16. A 1024x768 screen gives 0.75 / 0.5625 = 1.33, a wider one gives less than 1
    // and keeps its scale.
    float x = (screen.y / screen.x) / 0.5625f;
    if (x > 1) transform().SetLocalScale({x, x, 1});
}

}  // namespace sl
