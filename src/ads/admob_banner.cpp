/*
 * Holds one AdMob banner view and retries its failed loads. LoadBannerAdMob replaces any earlier
 * view, wires its events, hides it and sends the request; Show and Hide then act on that view and
 * do nothing while there is none. Awake has to run first, since it builds the relay that the event
 * handlers are wrapped in.
 */
#include "ads/admob_banner.h"

#include "ads/admob_vs_max_mediation_manager.h"
#include "ads/ads_control.h"
#include "ads/ads_revenue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/admob_network.h"
#include "platform/sdk/main_thread_relay.h"

namespace sl {

AdmobBanner::AdmobBanner() = default;
AdmobBanner::~AdmobBanner() = default;

void AdmobBanner::Awake() {
    relay_ = std::make_unique<MainThreadRelay>(engine().mainQueue());
}

void AdmobBanner::LoadBannerAdMob() {
    AdSandbox* sb = engine().GetSystem<AdSandbox>();
    if (!sb || !relay_) return;
    AdsControl* c = AdsControl::Instance.get();
    bool collapsible = c && c->banner_collab == 0;
    if (_bannerView) {
        Log::Info("Destroying banner view.");
        _bannerView->Destroy();
        _bannerView.reset();
    }
    _bannerView = sb->admob().CreateBanner(_adUnitId, AdmobBannerPosition::Bottom, collapsible);
    // Events are attached before LoadAd so that no result is missed, and Hide keeps the new view
    // off the screen until Show is called.
    AttachEvents();
    _bannerView->Hide();
    std::map<std::string, std::string> extras;
    if (collapsible) extras["collapsible"] = "bottom";
    _bannerView->LoadAd(extras);
}

void AdmobBanner::AttachEvents() {
    AdmobBannerEvents e;
    e.onLoaded = relay_->Wrap<>([this] { bannerRetryAttempt = 0; });
    e.onLoadFailed = relay_->Wrap<const AdmobError&>([this](const AdmobError&) {
        int32_t n = ++bannerRetryAttempt;
        // Retries ask with a plain request: only the first one may be collapsible.
        Invoke(
            [this] {
                // Looks the view up when the delay ends, since it may have been replaced by then.
                if (_bannerView) _bannerView->LoadAd({});
            },
            AdmobVsMaxMediationManager::RetryDelaySeconds(n));
    });
    e.onPaid = relay_->Wrap<const AdmobAdValue&>(
        [](const AdmobAdValue& v) { ReportAdmobPaid(v.valueMicros); });
    _bannerView->SetEvents(std::move(e));
}

void AdmobBanner::Show() {
    if (_bannerView) _bannerView->Show();
}

void AdmobBanner::Hide() {
    if (_bannerView) _bannerView->Hide();
}

bool AdmobBanner::Visible() const {
    // A shown view counts as visible only once an ad has loaded in it.
    return _bannerView && _bannerView->IsVisible() && _bannerView->IsLoaded();
}

void AdmobBanner::VisitFields(FieldVisitor& v) const {
    v("bannerRetryAttempt", bannerRetryAttempt);
    v("created", bool(_bannerView));
    v("visible", Visible());
    v("collapsible", _bannerView && _bannerView->collapsible());
}

}  // namespace sl
