#include "ads/max_rewarded_events.h"

#include <string>

#include "ads/admob_vs_max_mediation_manager.h"
#include "ads/ads_control.h"
#include "ads/reward_show_label.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/sdk/main_thread_relay.h"
#include "platform/sdk/max_network.h"

namespace sl {

MaxAdEvents MaxRewardedEvents(const MaxRewardedWiring& w) {
    MainThreadRelay& relay = *w.relay;
    MaxAdEvents e;
    e.onLoaded = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [w](const std::string&, const MaxAdInfo& info) {
            Log::Info("Rewarded ad loaded");
            *w.retryAttempt = 0;
            if (w.loaded) w.loaded(info);
        });
    e.onLoadFailed =
        relay.Wrap<const std::string&, MaxErrorCode>([w](const std::string&, MaxErrorCode code) {
            int32_t n = ++*w.retryAttempt;
            Log::Info("Rewarded ad failed to load with error code: " +
                      std::string(MaxErrorCodeName(code)));
            w.owner->Invoke([load = w.load] { load(); },
                            AdmobVsMaxMediationManager::RetryDelaySeconds(n));
        });
    e.onDisplayFailed = relay.Wrap<const std::string&, MaxErrorCode, const MaxAdInfo&>(
        [w](const std::string&, MaxErrorCode code, const MaxAdInfo&) {
            Log::Info("Rewarded ad failed to display with error code: " +
                      std::string(MaxErrorCodeName(code)));
            if (AdsControl* c = AdsControl::Instance.get()) c->isShowingAds = false;
            w.load();
        });
    e.onDisplayed = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [](const std::string&, const MaxAdInfo&) { Log::Info("Rewarded ad displayed"); });
    e.onClicked = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [](const std::string&, const MaxAdInfo&) { Log::Info("Rewarded ad clicked"); });
    e.onHidden =
        relay.Wrap<const std::string&, const MaxAdInfo&>([w](const std::string&, const MaxAdInfo&) {
            Log::Info("Rewarded ad dismissed");
            if (AdsControl* c = AdsControl::Instance.get()) c->isShowingAds = false;
            w.load();
        });
    e.onRewardReceived = relay.Wrap<const std::string&, const MaxReward&, const MaxAdInfo&>(
        [w](const std::string&, const MaxReward&, const MaxAdInfo& info) {
            if (AdsControl* c = AdsControl::Instance.get())
                c->OnRewardEarned(RewardShowOf(info.placement).value_or(w.currentShow()));
        });
    e.onRevenuePaid = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [w](const std::string&, const MaxAdInfo& info) { w.revenuePaid(info); });
    return e;
}

}  // namespace sl
