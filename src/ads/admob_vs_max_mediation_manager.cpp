/*
 * Runs two ad networks against each other and shows the ready ad with the higher value. Init
 * starts both; once MAX is up, each interstitial or rewarded ad it loads gives a price per
 * impression, and that price picks the AdMob unit to request from a list of floors. The show
 * methods then compare the two values. After an AdMob ad closes or fails to open, a short sequence
 * drops it and challenges MAX's latest price again. Network callbacks pass through relay_, made in
 * Awake, and full-screen shows share the isShowingAds flag held by AdsControl.
 */
#include "ads/admob_vs_max_mediation_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "ads/admob_banner.h"
#include "ads/ads_control.h"
#include "ads/ads_revenue.h"
#include "ads/max_ad_events.h"
#include "ads/reward_show_label.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/admob_network.h"
#include "platform/sdk/main_thread_relay.h"
#include "platform/sdk/max_network.h"

namespace sl {

namespace {

// The network's code for a request that found no ad to show. That is an answer, not a fault:
// information in the log, where a real failure is an error.
constexpr int32_t kAdmobNoFill = 3;

// A failure that came without an error object is logged as "no ad" at error level; only an
// explicit no-fill code lowers the line to information.
void LogLoadFailure(const std::string& what, const std::optional<AdmobError>& err) {
    std::string line = what + (err ? err->message : std::string("no ad"));
    if (err && err->code == kAdmobNoFill)
        Log::Info(line);
    else
        Log::Error(line);
}
}  // namespace

AdmobVsMaxMediationManager::AdmobVsMaxMediationManager() = default;
AdmobVsMaxMediationManager::~AdmobVsMaxMediationManager() = default;

void AdmobVsMaxMediationManager::Awake() {
    relay_ = std::make_unique<MainThreadRelay>(engine().mainQueue());
}

AdSandbox* AdmobVsMaxMediationManager::Sandbox() const {
    return engine().GetSystem<AdSandbox>();
}
AdsControl* AdmobVsMaxMediationManager::Control() const {
    return AdsControl::Instance.get();
}

// The exponent is held between 0 and 6: one failure gives 2 s, three give 8 s, and six or more
// give 64 s. Zero or a negative count gives 1 s.
float AdmobVsMaxMediationManager::RetryDelaySeconds(int32_t failures) {
    return float(std::pow(2.0, std::min(6, std::max(0, failures))));
}

// May be called again: the ids, the lists and valueAdd are replaced, while initMax and initAdmob
// keep each network from being started twice. Before Awake there is no relay, so the call only
// logs an error.
void AdmobVsMaxMediationManager::Init(const std::string& maxSDKKey, const std::string& idFaMax,
                                      const std::string& idRWMaxIn, const std::string& idBnMax,
                                      const std::string& idOpenAdsIn,
                                      std::vector<StructID> structIDsFA,
                                      std::vector<StructID> structIDsRW, float valueadd) {
    AdSandbox* sb = Sandbox();
    if (!sb || !relay_) {
        Log::Error("ads: no ad networks are installed in this run");
        return;
    }
    maxSDK = maxSDKKey;
    idFAMax = idFaMax;
    idRWMax = idRWMaxIn;
    idBNMax = idBnMax;
    idOpenAds = idOpenAdsIn;
    if (!initMax) {
        initMax = true;
        // The handler is set before InitializeSdk so that the end of initialisation cannot be
        // missed. It reads the ids from the members when it runs, which is why they are stored
        // above.
        sb->max().SetOnSdkInitialized(relay_->Wrap<>([this] { OnMaxInitialized(); }));
        sb->max().SetSdkKey(maxSDK);
        sb->max().InitializeSdk();
    }
    valueAdd = valueadd;
    listManualIDFA = std::move(structIDsFA);
    listManualIDRW = std::move(structIDsRW);
    // ChooseUnit takes the first entry that reaches its target, so the order of these lists
    // decides which unit is requested.
    if (!listManualIDFA.empty()) SortStructIDs(listManualIDFA);
    if (!listManualIDRW.empty()) SortStructIDs(listManualIDRW);
    if (!initAdmob) {
        initAdmob = true;
        // isInit turns true only in this callback, and every AdMob load is refused until then. A
        // MAX ad that loads earlier therefore brings no AdMob request; the next MAX load does.
        sb->admob().Initialize(relay_->Wrap<>([this] {
            isInit = true;
            if (AdsControl* c = Control(); c && c->banner_type == 1) c->LoadAdmobBanner();
            // No interstitial or rewarded load here: MAX's first loaded ad sets the price.
        }));
    }
}

void AdmobVsMaxMediationManager::OnMaxInitialized() {
    SetUpMaxUnits(Control(), {[this] { SetUpAppOpen(); }, [this] { SetUpInterstitial(); },
                              [this] { SetUpRewarded(); }, [this] { SetUpBanner(); }});
}

// ---------------------------------------------------------------- MAX interstitial

void AdmobVsMaxMediationManager::SetUpInterstitial() {
    MaxFullScreenWiring w(*this, *relay_, interstitialRetryAttempt,
                          [this] { Sandbox()->max().LoadInterstitial(idFAMax); });
    // Each loaded MAX ad updates the price first and then starts the AdMob challenge against it.
    // faValueMax stays per impression and is scaled by 1000 wherever it meets a floor.
    w.loaded = [this](const MaxAdInfo& info) {
        faValueMax = info.revenue;
        LoadInterstitialAdAdmob(faValueMax);
    };
    w.revenuePaid = [this](const MaxAdInfo& info) { ReportImpression("applovin_max_sdk", info); };
    Sandbox()->max().SetInterstitialEvents(MaxInterstitialEvents(w));
    Sandbox()->max().LoadInterstitial(idFAMax);
}

// ---------------------------------------------------------------- choosing the AdMob unit

std::string AdmobVsMaxMediationManager::ChooseUnit(const std::vector<StructID>& list, double v,
                                                   float valueAddIn, double& chosenValue) {
    // Picks the first floor at or above the target, or the last entry when none reaches it. With
    // floors 5, 15 and 30 and an add-on of 1, a MAX revenue of 0.012 gives a target of 13 and
    // picks 15; a revenue of 0.05 gives 51 and falls back to 30. An empty list leaves chosenValue
    // as it was.
    if (list.empty()) return {};
    // MAX reports one impression; floors are per thousand.
    double t = v * 1000.0 + double(valueAddIn);
    for (size_t i = 0; i < list.size(); ++i) {
        bool last = i + 1 == list.size();
        if (last || double(list[i].value) >= t) {
            chosenValue = list[i].value;
            return StringOrEmpty(list[i].id);
        }
    }
    return {};
}

// More than a getter: a successful choice also overwrites valueFAAdmob, the floor that
// ShowForceAds compares later. The guards return an empty id while an ad is loading or ready, so a
// ready ad keeps the floor it was requested at.
std::string AdmobVsMaxMediationManager::GetIDFA(double v) {
    if (!isInit || isLoadingFAAdmob || (interstitialAd && interstitialAd->CanShowAd())) return {};
    return ChooseUnit(listManualIDFA, v, valueAdd, valueFAAdmob);
}

std::string AdmobVsMaxMediationManager::GetIDRW(double v) {
    if (!isInit || isLoadingRWAdmob || (rewardedAd && rewardedAd->CanShowAd())) return {};
    return ChooseUnit(listManualIDRW, v, valueAdd, valueRWAdmob);
}

// ---------------------------------------------------------------- AdMob interstitial

void AdmobVsMaxMediationManager::LoadInterstitialAdAdmob(double v) {
    if (!isInit || isLoadingFAAdmob) return;
    std::string id = GetIDFA(v);
    if (id.empty()) return;
    // Set before the request goes out, so that another MAX load meanwhile starts no second one. An
    // ad still held at this point can no longer be shown, because GetIDFA gives no id while one
    // can, so dropping it loses nothing.
    isLoadingFAAdmob = true;
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    Sandbox()->admob().LoadInterstitial(
        id, relay_->Wrap<std::shared_ptr<AdmobFullScreenAd>, std::optional<AdmobError>>(
                [this](std::shared_ptr<AdmobFullScreenAd> ad, std::optional<AdmobError> err) {
                    // Cleared before the error test, so that a failed load does not block later
                    // ones. No retry is timed here: the next MAX load asks again.
                    isLoadingFAAdmob = false;
                    if (err || !ad) {
                        LogLoadFailure("interstitial ad failed to load an ad with error : ", err);
                        return;
                    }
                    Log::Info("Interstitial ad loaded with response : " + ad->ResponseInfo());
                    interstitialAd = std::move(ad);
                    AttachInterstitialEvents();
                }));
}

// Needs interstitialAd to be set, so it is called right after the loaded ad is stored. The events
// belong to that one ad object, and each new ad has to be wired again.
void AdmobVsMaxMediationManager::AttachInterstitialEvents() {
    AdmobFullScreenEvents e;
    e.onPaid = relay_->Wrap<const AdmobAdValue&>(
        [this](const AdmobAdValue& v) { ReportAdmobPaid("interstitial", v.valueMicros); });
    e.onImpressionRecorded =
        relay_->Wrap<>([] { Log::Info("Interstitial ad recorded an impression."); });
    e.onClicked = relay_->Wrap<>([] { Log::Info("Interstitial ad was clicked."); });
    e.onFullScreenOpened =
        relay_->Wrap<>([] { Log::Info("Interstitial ad full screen content opened."); });
    // Releases the shared flag so that other full-screen ads may show, then starts the reload. The
    // sequence waits before it destroys the ad, so the ad is not torn down inside its own closed
    // event.
    e.onFullScreenClosed = relay_->Wrap<>([this] {
        Log::Info("Interstitial ad full screen content closed.");
        if (AdsControl* c = Control()) c->isShowingAds = false;
        StartSequence(ReloadInterstitialAdmob());
    });
    // An ad that never opened must release the flag too, or ShowForceAds and ShowOpenAdIfReady
    // would keep returning early.
    e.onFullScreenFailed = relay_->Wrap<const AdmobError&>([this](const AdmobError& err) {
        Log::Error("Interstitial ad failed to open full screen content with error : " +
                   err.message);
        if (AdsControl* c = Control()) c->isShowingAds = false;
        StartSequence(ReloadInterstitialAdmob());
    });
    interstitialAd->SetEvents(std::move(e));
}

Sequence AdmobVsMaxMediationManager::ReloadInterstitialAdmob() {
    if (!isInit || isLoadingFAAdmob) co_return;
    // Held through the waits so that a MAX load in between starts no second AdMob load.
    isLoadingFAAdmob = true;
    co_await WaitReal{0.3f};
    // The used ad goes before the new request, since GetIDFA would return no id if it could still
    // be shown.
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    co_await WaitReal{0.1f};
    // Must be released before the call below, which returns at once while the flag is set. The two
    // waits put about 0.4 s between the end of one ad and the request for the next.
    isLoadingFAAdmob = false;
    // Challenge again at MAX's current price (one impression), the price the AdMob unit is
    // chosen against; the stored AdMob floor is per thousand and would always pick the top unit.
    LoadInterstitialAdAdmob(faValueMax);
}

// ---------------------------------------------------------------- interstitial show

bool AdmobVsMaxMediationManager::GetFA() const {
    AdSandbox* sb = Sandbox();
    if (!sb) return false;
    return (initMax && sb->max().IsInterstitialReady(idFAMax)) ||
           (interstitialAd && interstitialAd->CanShowAd());
}

// Does nothing while another full-screen ad is marked as showing. The flag is raised only in the
// branches that show an ad, so a call with nothing ready leaves it free.
void AdmobVsMaxMediationManager::ShowForceAds() {
    AdsControl* c = Control();
    AdSandbox* sb = Sandbox();
    if (!c || !sb || c->isShowingAds) return;
    bool maxReady = initMax && sb->max().IsInterstitialReady(idFAMax);
    bool admobReady = interstitialAd && interstitialAd->CanShowAd();
    // With both ready, a MAX revenue of 0.02 counts as 20 and beats an AdMob floor of 15. A tie
    // goes to AdMob.
    if (maxReady && admobReady) {
        c->isShowingAds = true;
        // Both per thousand impressions, so that the better-paying ad is the one shown.
        if (faValueMax * 1000.0 > valueFAAdmob)
            sb->max().ShowInterstitial(idFAMax);
        else
            interstitialAd->Show();
    } else if (maxReady) {
        c->isShowingAds = true;
        sb->max().ShowInterstitial(idFAMax);
    } else if (admobReady) {
        c->isShowingAds = true;
        interstitialAd->Show();
    }
}

// ---------------------------------------------------------------- MAX rewarded

void AdmobVsMaxMediationManager::SetUpRewarded() {
    MaxNetwork& max = Sandbox()->max();
    MaxFullScreenWiring w(*this, *relay_, rewardedRetryAttempt,
                          [this] { Sandbox()->max().LoadRewardedAd(idRWMax); });
    // Works as for the interstitial, but with its own price, floor and loading flag, so the two
    // formats load independently of each other.
    w.loaded = [this](const MaxAdInfo& info) {
        rwValueMax = info.revenue;
        LoadRewardedAdMob(rwValueMax);
    };
    w.revenuePaid = [this](const MaxAdInfo& info) { ReportImpression("applovin_max_sdk", info); };
    // Read at the time of the call, so it returns the number that showMax stored for the latest
    // MAX show.
    w.currentShow = [this] { return maxRewardShow_; };
    max.SetRewardedEvents(MaxRewardedEvents(w));
    max.LoadRewardedAd(idRWMax);
}

// ---------------------------------------------------------------- AdMob rewarded

void AdmobVsMaxMediationManager::LoadRewardedAdMob(double v) {
    if (!isInit || isLoadingRWAdmob) return;
    std::string id = GetIDRW(v);
    if (id.empty()) return;
    isLoadingRWAdmob = true;
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd.reset();
    }
    Log::Info("Loading the rewarded ad.");
    Sandbox()->admob().LoadRewarded(
        id, relay_->Wrap<std::shared_ptr<AdmobFullScreenAd>, std::optional<AdmobError>>(
                [this](std::shared_ptr<AdmobFullScreenAd> ad, std::optional<AdmobError> err) {
                    // As for the interstitial, the flag is released on success and failure alike,
                    // and a failure waits for the next MAX load.
                    isLoadingRWAdmob = false;
                    if (err || !ad) {
                        LogLoadFailure("Rewarded ad failed to load an ad with error : ", err);
                        return;
                    }
                    Log::Info("Rewarded ad loaded with response : " + ad->ResponseInfo());
                    rewardedAd = std::move(ad);
                    AttachRewardedEvents();
                }));
}

void AdmobVsMaxMediationManager::AttachRewardedEvents() {
    AdmobFullScreenEvents e;
    e.onPaid = relay_->Wrap<const AdmobAdValue&>(
        [this](const AdmobAdValue& v) { ReportAdmobPaid("rewarded", v.valueMicros); });
    e.onImpressionRecorded =
        relay_->Wrap<>([] { Log::Info("Rewarded ad recorded an impression."); });
    e.onClicked = relay_->Wrap<>([] { Log::Info("Rewarded ad was clicked."); });
    e.onFullScreenOpened =
        relay_->Wrap<>([] { Log::Info("Rewarded ad full screen content opened."); });
    // Closing reports no reward. For an AdMob ad that comes only from the callback passed to Show
    // in ShowRewarded.
    e.onFullScreenClosed = relay_->Wrap<>([this] {
        Log::Info("Rewarded ad full screen content closed.");
        if (AdsControl* c = Control()) c->isShowingAds = false;
        StartSequence(ReloadRewardedAdmob());
    });
    e.onFullScreenFailed = relay_->Wrap<const AdmobError&>([this](const AdmobError& err) {
        Log::Error("Rewarded ad failed to open full screen content with error : " + err.message);
        if (AdsControl* c = Control()) c->isShowingAds = false;
        StartSequence(ReloadRewardedAdmob());
    });
    rewardedAd->SetEvents(std::move(e));
}

Sequence AdmobVsMaxMediationManager::ReloadRewardedAdmob() {
    // Leaves a load that is already running alone; its callback will deliver the next ad.
    if (!isInit || isLoadingRWAdmob) co_return;
    isLoadingRWAdmob = true;
    co_await WaitReal{0.3f};
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd.reset();
    }
    co_await WaitReal{0.1f};
    isLoadingRWAdmob = false;
    LoadRewardedAdMob(rwValueMax);  // MAX's price, as for the interstitial
}

// ---------------------------------------------------------------- rewarded show

bool AdmobVsMaxMediationManager::CheckRewardReady() const {
    // Uses the same two readiness tests as ShowRewarded. Keep them in step, or a positive answer
    // here could be followed by no ad.
    AdSandbox* sb = Sandbox();
    if (!sb) return false;
    return sb->max().IsRewardedAdReady(idRWMax) ||
           (isInit && rewardedAd && rewardedAd->CanShowAd());
}

void AdmobVsMaxMediationManager::ShowRewarded() {
    AdsControl* c = Control();
    AdSandbox* sb = Sandbox();
    if (!c || !sb) return;
    // Taken once before the show and copied into the reward callback, so a reward that arrives
    // late still carries the number of the show it belongs to.
    uint64_t request = c->CurrentRewardShow();
    // The outer lambdas may capture by reference because they run only inside this method. The
    // reward callback outlives it and so holds copies. showAdmob uses rewardedAd unchecked and may
    // be called only when admobReady is true.
    auto showAdmob = [&] {
        rewardedAd->Show(relay_->Wrap<const AdmobReward&>([this, request](const AdmobReward&) {
            if (AdsControl* ctl = Control()) ctl->OnRewardEarned(request);
        }));
    };
    auto showMax = [&] {
        // Stored before the show starts, because the MAX reward events read it through
        // currentShow.
        maxRewardShow_ = request;
        sb->max().ShowRewardedAd(idRWMax, RewardShowPlacement(request));
    };
    bool maxReady = sb->max().IsRewardedAdReady(idRWMax);
    bool admobReady = isInit && rewardedAd && rewardedAd->CanShowAd();
    // The comparison follows ShowForceAds: a MAX revenue of 0.025 counts as 25 and beats a floor
    // of 20, and a tie goes to AdMob.
    if (maxReady && admobReady) {
        c->isShowingAds = true;
        if (rwValueMax * 1000.0 > valueRWAdmob)
            showMax();
        else
            showAdmob();
    } else if (maxReady) {
        c->isShowingAds = true;
        showMax();
    } else if (admobReady) {
        c->isShowingAds = true;
        showAdmob();
    }
}

// ---------------------------------------------------------------- app-open

void AdmobVsMaxMediationManager::SetUpAppOpen() {
    // No loaded handler is set, since app-open ads come from MAX alone here and no AdMob unit has
    // to be priced against them.
    MaxFullScreenWiring w(*this, *relay_, openAdsRetryAttempt,
                          [this] { Sandbox()->max().LoadAppOpenAd(idOpenAds); });
    w.revenuePaid = [this](const MaxAdInfo& info) { ReportImpression("applovin_max_sdk", info); };
    Sandbox()->max().SetAppOpenEvents(MaxAppOpenEvents(w));
    Sandbox()->max().LoadAppOpenAd(idOpenAds);
}

void AdmobVsMaxMediationManager::ShowOpenAdIfReady() {
    AdsControl* c = Control();
    AdSandbox* sb = Sandbox();
    if (!c || !sb || c->isShowingAds) return;
    // With no ad ready the shared flag stays untouched, so a later interstitial is not held back.
    if (sb->max().IsAppOpenAdReady(idOpenAds)) {
        c->isShowingAds = true;
        sb->max().ShowAppOpenAd(idOpenAds);
    }
}

// ---------------------------------------------------------------- banner

void AdmobVsMaxMediationManager::SetUpBanner() {
    CreateMaxBanner(Sandbox()->max(), *relay_, idBNMax,
                    [this](const MaxAdInfo& info) { ReportImpression("applovin_max_sdk", info); });
    // The new banner counts as hidden, which lets the next ShowBanner call past its guard.
    isShowingBanner = false;
}

void AdmobVsMaxMediationManager::ShowBanner() {
    AdsControl* c = Control();
    AdSandbox* sb = Sandbox();
    if (!c || !sb || isShowingBanner) return;
    isShowingBanner = true;
    // A banner_type of 0 means the MAX banner and any other value the AdMob one, which may not
    // have been created yet.
    if (c->banner_type != 0) {
        if (AdmobBanner* b = c->AdmobBannerOrNull()) b->Show();
    } else {
        sb->max().ShowBanner(idBNMax);
    }
}

void AdmobVsMaxMediationManager::HiddenBanner() {
    AdsControl* c = Control();
    AdSandbox* sb = Sandbox();
    if (!c || !sb || !isShowingBanner) return;
    isShowingBanner = false;
    // The type is read again here, so it has to keep its value between showing and hiding for the
    // same banner to be addressed.
    if (c->banner_type != 0) {
        if (AdmobBanner* b = c->AdmobBannerOrNull()) b->Hide();
    } else {
        sb->max().HideBanner(idBNMax);
    }
}

// ---------------------------------------------------------------- revenue

void AdmobVsMaxMediationManager::ReportImpression(const char*, const MaxAdInfo& info) {
    ReportMaxRevenue(info);
}

// The sl:: prefix in the body is needed: this member hides the free function of the same name, and
// an unqualified call would not compile.
void AdmobVsMaxMediationManager::ReportAdmobPaid(const char*, int64_t valueMicros) {
    // One million micro-units are one currency unit.
    sl::ReportAdmobPaid(valueMicros);
}

void AdmobVsMaxMediationManager::VisitFields(FieldVisitor& v) const {
    v("isInit", isInit);
    v("initMax", initMax);
    v("interstitialRetryAttempt", interstitialRetryAttempt);
    v("rewardedRetryAttempt", rewardedRetryAttempt);
    v("openAdsRetryAttempt", openAdsRetryAttempt);
    v("faValueMax", faValueMax);
    v("valueFAAdmob", valueFAAdmob);
    v("rwValueMax", rwValueMax);
    v("valueRWAdmob", valueRWAdmob);
    v("isLoadingFAAdmob", isLoadingFAAdmob);
    v("isLoadingRWAdmob", isLoadingRWAdmob);
    // Readiness is asked of the ad at each visit rather than stored, and reads false when no ad is
    // held.
    v("admobInterstitialReady", interstitialAd && interstitialAd->CanShowAd());
    v("admobRewardedReady", rewardedAd && rewardedAd->CanShowAd());
    v("isShowingBanner", isShowingBanner);
}

}  // namespace sl
