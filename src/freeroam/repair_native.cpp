/*
 * Builds a hidden ad card under the popup and fills it from the ad manager whenever an ad is
 * ready. The popup's own enable, update and disable calls drive the attempts, the retries and the
 * removal.
 */
#include "freeroam/repair_native.h"

#include "ads/ads_control.h"
#include "ads/native_admob_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

namespace sl {

NativeUI& BuildRepairNativeView(Engine& engine, GameObject& repairPopup) {
    GameObject& card = LoadUiLayout(engine, "freeroam_repair_native", &repairPopup);
    NativeUI& ui = card.AddComponent<NativeUI>();
    ui.view = card;
    ui.adChoice = FindWidgetObject(card, "AdChoices");
    BindWidget(card, "Title", ui.txtTitle);
    BindWidget(card, "Description", ui.txtDes);
    BindWidget(card, "CallToAction/Text", ui.txtCallToAction);
    card.SetActive(false);
    // The component sits on the popup, not on the card, because the card starts inactive and the
    // popup's opening and closing must drive it.
    repairPopup.AddComponent<RepairNativeAd>().view = ui;
    return ui;
}

void RepairNativeAd::TryShow() {
    NativeUI* ui = view.get();
    if (!ui || ui->Shown()) return;
    // Set before the manager is checked, so a failed attempt waits too; unscaled time keeps the
    // retries going in a pause.
    nextTry_ = engine().time().unscaledTime + retrySeconds;
    AdsControl* c = AdsControl::Instance.get();
    NativeAdmobManager* m = c ? c->NativeAdmobManagerOrNull() : nullptr;
    if (m && m->CheckNative()) ui->Init(m->nativeAd);
}

void RepairNativeAd::OnEnable() {
    TryShow();
}

void RepairNativeAd::Update() {
    if (engine().time().unscaledTime >= nextTry_) TryShow();
}

void RepairNativeAd::VisitFields(FieldVisitor& v) const {
    const NativeUI* ui = view.get();
    v("shown", ui && ui->Shown());
}

void RepairNativeAd::OnDisable() {
    if (NativeUI* ui = view.get())
        if (ui->Shown()) ui->Deactive();
}

}  // namespace sl
