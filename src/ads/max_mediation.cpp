/*
 * Runs one interstitial, one rewarded video, one app-open ad and a banner through the sandbox's
 * max() network. Init stores the ids and starts the SDK once; the initialized callback then sets
 * up the units, each full-screen one registering its listeners before it asks for a first ad.
 * Those listeners write faValue and rwValue, which GetFA and GetRW hand out only while the network
 * reports an ad ready. The full-screen shows raise AdsControl's isShowingAds before calling the
 * network, and the listeners clear it again. Awake has to run before Init, which gives up without
 * the relay.
 */
#include "ads/max_mediation.h"

#include "ads/admob_vs_max_mediation_manager.h"
#include "ads/ads_control.h"
#include "ads/ads_revenue.h"
#include "ads/max_ad_events.h"
#include "ads/reward_show_label.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/main_thread_relay.h"
#include "platform/sdk/max_network.h"

namespace sl {

// Defined here, not in the header, because unique_ptr needs the complete MainThreadRelay type to
// destroy it.
MaxMediation::MaxMediation() = default;
MaxMediation::~MaxMediation() = default;

void MaxMediation::Awake() {
    relay_ = std::make_unique<MainThreadRelay>(engine().mainQueue());
}

AdSandbox* MaxMediation::Sandbox() const {
    return engine().GetSystem<AdSandbox>();
}
AdsControl* MaxMediation::Control() const {
    return AdsControl::Instance.get();
}

void MaxMediation::Init(const std::string& key, const std::string& idFaMax,
                        const std::string& idRWMaxIn, const std::string& idBnMax,
                        const std::string& idOpenAdsIn) {
    AdSandbox* sb = Sandbox();
    // Returning before initMax is set leaves GetFA and GetRW at -1 and AppOpenReady false.
    if (!sb || !relay_) {
        Log::Error("ads: no ad networks are installed in this run");
        return;
    }
    maxSDK = key;
    idFAMax = idFaMax;
    idRWMax = idRWMaxIn;
    idBNMax = idBnMax;
    idOpenAds = idOpenAdsIn;
    // A repeated Init still replaces the ids above, and later loads use them because the load
    // callbacks read the members when they run. The SDK itself is started once.
    if (initMax) return;
    initMax = true;
    // Registered before InitializeSdk, so the event that leads to the first loads cannot be
    // missed.
    sb->max().SetOnSdkInitialized(relay_->Wrap<>([this] { OnInitialized(); }));
    sb->max().SetSdkKey(maxSDK);
    sb->max().InitializeSdk();
}

void MaxMediation::OnInitialized() {
    SetUpMaxUnits(Control(), {[this] { SetUpAppOpen(); }, [this] { SetUpInterstitial(); },
                              [this] { SetUpRewarded(); }, [this] { SetUpBanner(); }});
}

// The set-ups use Sandbox() without a null check: they run only from OnInitialized, which Init
// registers after it has found the sandbox.
void MaxMediation::SetUpInterstitial() {
    MaxFullScreenWiring w(*this, *relay_, interstitialRetryAttempt,
                          [this] { Sandbox()->max().LoadInterstitial(idFAMax); });
    // Overwritten by each load and not cleared by a show, which is why GetFA also asks whether an
    // ad is ready.
    w.loaded = [this](const MaxAdInfo& info) { faValue = info.revenue; };
    w.revenuePaid = [](const MaxAdInfo& info) { ReportMaxRevenue(info); };
    Sandbox()->max().SetInterstitialEvents(MaxInterstitialEvents(w));
    Sandbox()->max().LoadInterstitial(idFAMax);
}

void MaxMediation::SetUpRewarded() {
    MaxFullScreenWiring w(*this, *relay_, rewardedRetryAttempt,
                          [this] { Sandbox()->max().LoadRewardedAd(idRWMax); });
    w.loaded = [this](const MaxAdInfo& info) { rwValue = info.revenue; };
    w.revenuePaid = [](const MaxAdInfo& info) { ReportMaxRevenue(info); };
    // A getter, not a copied number, so a reward without a label is matched to the show current
    // when it is reported.
    w.currentShow = [this] { return rewardShow_; };
    Sandbox()->max().SetRewardedEvents(MaxRewardedEvents(w));
    Sandbox()->max().LoadRewardedAd(idRWMax);
}

void MaxMediation::SetUpAppOpen() {
    MaxFullScreenWiring w(*this, *relay_, openAdsRetryAttempt,
                          [this] { Sandbox()->max().LoadAppOpenAd(idOpenAds); });
    w.revenuePaid = [](const MaxAdInfo& info) { ReportMaxRevenue(info); };
    Sandbox()->max().SetAppOpenEvents(MaxAppOpenEvents(w));
    Sandbox()->max().LoadAppOpenAd(idOpenAds);
}

void MaxMediation::SetUpBanner() {
    CreateMaxBanner(Sandbox()->max(), *relay_, idBNMax,
                    [](const MaxAdInfo& info) { ReportMaxRevenue(info); });
    // Matches the banner's hidden start; ShowBanner acts only while this is false.
    isShowingBanner = false;
}

// Returns -1 when no interstitial can be shown, which stays distinct from 0, a ready ad with no
// reported revenue. With faValue at 0.02 the result is 0.02 while the ad is ready and -1 once it
// is not.
double MaxMediation::GetFA() const {
    AdSandbox* sb = Sandbox();
    return sb && initMax && sb->max().IsInterstitialReady(idFAMax) ? faValue : -1;
}

double MaxMediation::GetRW() const {
    AdSandbox* sb = Sandbox();
    return sb && initMax && sb->max().IsRewardedAdReady(idRWMax) ? rwValue : -1;
}

void MaxMediation::ShowForceAds() {
    AdsControl* c = Control();
    AdSandbox* sb = Sandbox();
    if (!c || !sb || c->isShowingAds || !sb->max().IsInterstitialReady(idFAMax)) return;
    c->isShowingAds = true;
    sb->max().ShowInterstitial(idFAMax);
}

void MaxMediation::ShowRewarded() {
    AdsControl* c = Control();
    AdSandbox* sb = Sandbox();
    if (!c || !sb || !sb->max().IsRewardedAdReady(idRWMax)) return;
    c->isShowingAds = true;
    // Kept for rewards that come back without a label, and also sent as the placement: request 7
    // becomes "rewarded_request_7", which RewardShowOf turns back into 7.
    rewardShow_ = c->CurrentRewardShow();
    sb->max().ShowRewardedAd(idRWMax, RewardShowPlacement(rewardShow_));
}

bool MaxMediation::AppOpenReady() const {
    AdSandbox* sb = Sandbox();
    return sb && initMax && sb->max().IsAppOpenAdReady(idOpenAds);
}

void MaxMediation::ShowOpenAdIfReady() {
    AdsControl* c = Control();
    AdSandbox* sb = Sandbox();
    if (!c || !sb || c->isShowingAds || !AppOpenReady()) return;
    c->isShowingAds = true;
    sb->max().ShowAppOpenAd(idOpenAds);
}

void MaxMediation::ShowBanner() {
    AdSandbox* sb = Sandbox();
    // The flag lets repeated calls through only when the state changes, as does its counterpart in
    // HiddenBanner.
    if (!sb || isShowingBanner) return;
    isShowingBanner = true;
    sb->max().ShowBanner(idBNMax);
}

void MaxMediation::HiddenBanner() {
    AdSandbox* sb = Sandbox();
    if (!sb || !isShowingBanner) return;
    isShowingBanner = false;
    sb->max().HideBanner(idBNMax);
}

void MaxMediation::VisitFields(FieldVisitor& v) const {
    v("initMax", initMax);
    v("interstitialRetryAttempt", interstitialRetryAttempt);
    v("rewardedRetryAttempt", rewardedRetryAttempt);
    v("openAdsRetryAttempt", openAdsRetryAttempt);
    v("faValue", faValue);
    v("rwValue", rwValue);
    v("isShowingBanner", isShowingBanner);
}

}  // namespace sl
