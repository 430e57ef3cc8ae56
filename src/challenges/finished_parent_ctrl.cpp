/*
 * Drives the win and lose pages of the results screen. OpenWin or OpenLose comes first: it turns
 * on one page, opens its dashes and hides the controls, which the later Show calls and OpenPlus
 * then pop in one by one. Pop-ins share one pattern, an alpha and a scale tween on real time.
 * Close plays the dashes' closing animation and switches the whole object off half a second later.
 */
#include "challenges/finished_parent_ctrl.h"

#include <algorithm>
#include <cmath>

#include "ads/ads_control.h"
#include "ads/native_admob_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "ui/anim_dash.h"

namespace sl {

namespace {
// Adds the group on first use, so callers can fade an object that was laid out without one.
AlphaGroup& GroupOf(GameObject& obj) {
    AlphaGroup* g = obj.GetComponent<AlphaGroup>();
    return g ? *g : obj.AddComponent<AlphaGroup>();
}
// Leaves the object in the same state PopIn starts from: transparent, at double size, and inactive
// as well.
void Hidden(const Ref<GameObject>& o) {
    if (GameObject* g = o.get()) {
        GroupOf(*g).alpha = 0;
        g->transform().SetLocalScale({2, 2, 2});
        g->SetActive(false);
    }
}
void OpenDash(const Ref<AnimDash>& d) {
    if (AnimDash* a = d.get()) {
        a->gameObject().SetActive(true);
        a->OpenAnim();
    }
}
// A dash under an inactive parent is skipped, so no closing animation is started on something that
// is not shown.
void CloseDash(const Ref<AnimDash>& d) {
    if (AnimDash* a = d.get())
        if (a->gameObject().activeInHierarchy()) a->CloseAnim();
}
}  // namespace

void FinishedParentCtrl::PopIn(GameObject& obj, float seconds, float delay) {
    obj.SetActive(true);
    TweenEngine& tw = TweenEngine::Of(engine());
    AlphaGroup& g = GroupOf(obj);
    // The start state is set at once, not after the delay, so during the delay the object is
    // active but invisible.
    g.alpha = 0;
    obj.transform().SetLocalScale({2, 2, 2});
    tw.Scale(obj, {1, 1, 1}, seconds).SetDelay(delay).SetRealTime();
    tw.Alpha(g, 1, seconds).SetDelay(delay).SetRealTime();
}

void FinishedParentCtrl::OpenWin() {
    gameObject().SetActive(true);
    Show(win, true);
    Show(lose, false);
    OpenDash(winParent);
    OpenDash(winBg);
    Hidden(completedObj);
    Hidden(continueObj);
    Show(doubleObj, false);
    if (Text* t = promotionTxt.get()) t->gameObject().SetActive(false);
    Show(leagueObj, false);
    Show(yourObj, false);
    Show(totalObj, false);
    // The icon starts to appear at 0.5 s, is full at 0.7 s, fades from 1.5 s and is gone at 1.7 s.
    // The object itself stays active at alpha 0.
    if (GameObject* icon = winIcon.get()) {
        PopIn(*icon, 0.2f, 0.5f);
        TweenEngine::Of(engine()).Alpha(GroupOf(*icon), 0, 0.2f).SetDelay(1.5f).SetRealTime();
    }
    StartSequence(FillNative());
}

void FinishedParentCtrl::OpenLose() {
    gameObject().SetActive(true);
    Show(lose, true);
    Show(win, false);
    OpenDash(loseParent);
    OpenDash(loseBg);
    Hidden(retryObj);
    Hidden(leaveObj);
    Hidden(homeObj);
    if (GameObject* icon = loseIcon.get()) PopIn(*icon, 0.2f, 0.5f);
    StartSequence(FillNative());
}

void FinishedParentCtrl::ShowCompleted() {
    if (GameObject* c = completedObj.get()) PopIn(*c, 0.2f);
}

void FinishedParentCtrl::ShowPromotion(const std::string& league) {
    Text* t = promotionTxt.get();
    if (!t) return;
    t->gameObject().SetActive(!league.empty());
    t->text = league.empty() ? std::string() : "NEW LEAGUE: " + league;
}

void FinishedParentCtrl::ShowContinue() {
    if (GameObject* c = continueObj.get()) PopIn(*c, 0.5f);
    if (GameObject* d = doubleObj.get()) PopIn(*d, 0.5f);
}

void FinishedParentCtrl::ShowLoseControls(bool driveMode) {
    if (GameObject* r = retryObj.get()) PopIn(*r, 0.2f);
    // OpenLose hid both buttons, so the one not chosen here stays hidden.
    if (GameObject* o = (driveMode ? homeObj : leaveObj).get()) PopIn(*o, 0.2f);
}

void FinishedParentCtrl::OpenPlus(float to, const Ref<Text>& label, const Ref<GameObject>& line) {
    if (GameObject* l = line.get()) PopIn(*l, 0.2f);
    // CountUp first waits 0.2 s for the line to pop in; writing "0" now keeps an old figure from
    // showing meanwhile.
    if (Text* t = label.get()) t->text = "0";
    StartSequence(CountUp(to, label));
}

Sequence FinishedParentCtrl::CountUp(float to, Ref<Text> label) {
    co_await WaitReal{0.2f};
    if (to <= 0) {
        if (Text* t = label.get()) t->text = "0";
        co_return;
    }
    float t = 0;
    while (true) {
        // With a target of 250, half a second in shows 125. Once t reaches 1 the clamp makes value
        // equal to the target exactly, so the test below ends the loop after the final figure has
        // been written.
        const float value = to * std::clamp(t, 0.0f, 1.0f);
        if (Text* txt = label.get()) txt->text = std::to_string(int64_t(value));
        if (value >= to) co_return;
        co_await NextFrame{};
        t += engine().time().unscaledDeltaTime;
    }
}

Sequence FinishedParentCtrl::FillNative() {
    co_await WaitScaled{0.5f};
    NativeUI* view = native.get();
    AdsControl* control = AdsControl::Instance.get();
    NativeAdmobManager* m = control ? control->NativeAdmobManagerOrNull() : nullptr;
    // The view is filled only when the ad control, its manager and a ready native ad are all
    // there; otherwise it is left as it was.
    if (view && m && m->CheckNative()) view->Init(m->nativeAd);
}

void FinishedParentCtrl::Close() {
    if (NativeUI* n = native.get())
        if (n->Shown()) n->Deactive();
    // The page that is still on tells which pair of dashes to close, so neither page may be
    // switched off before this point.
    CloseDash(win && win->activeSelf() ? winParent : loseParent);
    CloseDash(win && win->activeSelf() ? winBg : loseBg);
    StartSequence(DeactivateLater());
}

Sequence FinishedParentCtrl::DeactivateLater() {
    co_await WaitReal{0.5f};
    gameObject().SetActive(false);
}

void FinishedParentCtrl::VisitFields(FieldVisitor& v) const {
    v("winShown", win && win->activeSelf());
    v("loseShown", lose && lose->activeSelf());
}

}  // namespace sl
