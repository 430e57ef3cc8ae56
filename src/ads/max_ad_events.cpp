/*
 * Builds the sets of callbacks that keep MAX ads loaded, and sets up the banner and the start
 * order of the units. Callbacks pass through the MainThreadRelay and then act on the wiring they
 * were given: a retry counter, an owner that runs delayed calls, and a load function. A failed
 * load raises the counter and schedules another load, while an ad that closes or can't be
 * displayed clears AdsControl's isShowingAds and loads the next one. Interstitial and rewarded ads
 * share CommonEvents; app-open ads have a set of their own.
 */
#include "ads/max_ad_events.h"

#include <string>

#include "ads/admob_vs_max_mediation_manager.h"
#include "ads/ads_control.h"
#include "ads/reward_show_label.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/sdk/main_thread_relay.h"
#include "platform/sdk/max_network.h"

namespace sl {

namespace {

// What both ads do alike; `kind` starts the log lines ("Interstitial", "Rewarded ad").
MaxAdEvents CommonEvents(const MaxFullScreenWiring& w, const std::string& kind) {
    MainThreadRelay& relay = *w.relay;
    MaxAdEvents e;
    e.onLoadFailed = relay.Wrap<const std::string&, MaxErrorCode>([w, kind](const std::string&,
                                                                            MaxErrorCode code) {
        // Raised before it is used, so the first failure asks for the delay of attempt 1 and the
        // second for that of attempt 2.
        int32_t n = ++*w.retryAttempt;
        Log::Info(kind + " failed to load with error code: " + std::string(MaxErrorCodeName(code)));
        w.owner->Invoke([load = w.load] { load(); },
                        AdmobVsMaxMediationManager::RetryDelaySeconds(n));
    });
    e.onDisplayFailed = relay.Wrap<const std::string&, MaxErrorCode, const MaxAdInfo&>(
        [w, kind](const std::string&, MaxErrorCode code, const MaxAdInfo&) {
            Log::Info(kind +
                      " failed to display with error code: " + std::string(MaxErrorCodeName(code)));
            // Cleared here as well as in onHidden, or an ad that failed to appear would leave the
            // flag set. The instance is looked up when the callback runs, since it may be missing
            // by then.
            if (AdsControl* c = AdsControl::Instance.get()) c->isShowingAds = false;
            w.load();
        });
    e.onHidden = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [w, kind](const std::string&, const MaxAdInfo&) {
            Log::Info(kind + " dismissed");
            if (AdsControl* c = AdsControl::Instance.get()) c->isShowingAds = false;
            w.load();
        });
    e.onRevenuePaid = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [w](const std::string&, const MaxAdInfo& info) { w.revenuePaid(info); });
    return e;
}

}  // namespace

MaxAdEvents MaxInterstitialEvents(const MaxFullScreenWiring& w) {
    MaxAdEvents e = CommonEvents(w, "Interstitial");
    e.onLoaded = w.relay->Wrap<const std::string&, const MaxAdInfo&>(
        [w](const std::string&, const MaxAdInfo& info) {
            *w.retryAttempt = 0;
            // Unlike `load`, this hook is optional, and it runs after the retry counter is back at
            // 0.
            if (w.loaded) w.loaded(info);
        });
    return e;
}

MaxAdEvents MaxRewardedEvents(const MaxFullScreenWiring& w) {
    MaxAdEvents e = CommonEvents(w, "Rewarded ad");
    MainThreadRelay& relay = *w.relay;
    e.onLoaded = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [w](const std::string&, const MaxAdInfo& info) {
            Log::Info("Rewarded ad loaded");
            *w.retryAttempt = 0;
            if (w.loaded) w.loaded(info);
        });
    e.onDisplayed = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [](const std::string&, const MaxAdInfo&) { Log::Info("Rewarded ad displayed"); });
    e.onClicked = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [](const std::string&, const MaxAdInfo&) { Log::Info("Rewarded ad clicked"); });
    e.onRewardReceived = relay.Wrap<const std::string&, const MaxReward&, const MaxAdInfo&>(
        [w](const std::string&, const MaxReward&, const MaxAdInfo& info) {
            // The placement sent with the ad says which show earned the reward, and the current
            // show is the fallback. value_or evaluates its argument either way, so `currentShow`
            // must be callable even when the placement is known.
            if (AdsControl* c = AdsControl::Instance.get())
                c->OnRewardEarned(RewardShowOf(info.placement).value_or(w.currentShow()));
        });
    return e;
}

MaxAdEvents MaxAppOpenEvents(const MaxFullScreenWiring& w) {
    MainThreadRelay& relay = *w.relay;
    MaxAdEvents e;
    // One closure serves both ways an app-open ad can end, hidden or failed to display, so the
    // flag is cleared and the next load started alike.
    auto closed = [w] {
        if (AdsControl* c = AdsControl::Instance.get()) c->isShowingAds = false;
        w.load();
    };
    e.onHidden = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [closed](const std::string&, const MaxAdInfo&) { closed(); });
    e.onDisplayFailed = relay.Wrap<const std::string&, MaxErrorCode, const MaxAdInfo&>(
        [closed](const std::string&, MaxErrorCode, const MaxAdInfo&) { closed(); });
    e.onLoadFailed =
        relay.Wrap<const std::string&, MaxErrorCode>([w](const std::string&, MaxErrorCode) {
            int32_t n = ++*w.retryAttempt;
            w.owner->Invoke([load = w.load] { load(); },
                            AdmobVsMaxMediationManager::RetryDelaySeconds(n));
        });
    e.onRevenuePaid = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [w](const std::string&, const MaxAdInfo& info) { w.revenuePaid(info); });
    return e;
}

void CreateMaxBanner(MaxNetwork& max, MainThreadRelay& relay, const std::string& unit,
                     std::function<void(const MaxAdInfo&)> revenuePaid) {
    MaxAdEvents e;
    e.onRevenuePaid = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [revenuePaid = std::move(revenuePaid)](const std::string&, const MaxAdInfo& info) {
            revenuePaid(info);
        });
    // Registered before the banner is created, so no paid impression can arrive without a handler.
    max.SetBannerEvents(std::move(e));
    max.CreateBanner(unit, MaxBannerPosition::BottomCenter);
    max.SetBannerExtraParameter(unit, "adaptive_baner", "true");
    // The banner is created ahead of time but kept out of sight until something asks to show it.
    max.HideBanner(unit);
}

// The first three set-ups run even without a control. The banner needs one whose banner_type is 0,
// and isCanShowBanner is raised only after the banner's set-up has run, so code that sees the flag
// can count on that.
void SetUpMaxUnits(AdsControl* control, const MaxUnitSetUps& s) {
    s.appOpen();
    s.interstitial();
    s.rewarded();
    if (control && control->banner_type == 0) {
        s.banner();
        control->isCanShowBanner = true;
    }
}

}  // namespace sl
