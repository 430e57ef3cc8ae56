#pragma once
// The router between the facade and the network managers: it owns the mediation configuration,
// starts the managers of the configured scheme and hands each request to them. It also hands an
// earned reward back to the caller, on the main thread, once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ads/ads_records.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AdmobAutoFloorManager;
class AdmobBanner;
class AdmobManualManager;
class AdmobVsMaxMediationManager;
class MaxMediation;
class NativeAdmobManager;

class AdsControl : public Component {
  public:
    static Ref<AdsControl> Instance;

    // The built-in mediation JSON, used when neither the fetched nor a stored copy gives one.
    std::string defaultData;
    // Where the last good mediation JSON is kept between runs.
    static constexpr const char* nameDefaultData = "data_adsconfig_default";

    std::optional<DataAdsMediationConfig> dataAdsMediationConfig;
    bool isInit = false;

    Ref<MaxMediation> maxMediation;
    Ref<AdmobManualManager> admobManualManager;
    Ref<AdmobAutoFloorManager> admobAutoFloorManager;
    Ref<AdmobVsMaxMediationManager> admobVsMaxMediationManager;
    Ref<NativeAdmobManager> nativeAdmobManager;
    Ref<AdmobBanner> admobBanner;

    // Written by the managers; they hand every network callback to the main thread first, the
    // atomics only make the flags safe should a caller poll them from elsewhere.
    std::atomic<bool> isShowingAds{false};
    std::atomic<bool> isGetReward{false};
    std::atomic<bool> isCanShowBanner{false};

    // Copies of the remote banner settings: type 0 the MAX banner, 1 the AdMob banner; collab 0
    // asks for a collapsible AdMob banner.
    int32_t banner_collab = 0;
    int32_t banner_type = 0;

    // The action of the latest rewarded request (each request keeps its own until it is paid).
    std::function<void()> rwAction;

    // The remote configuration hands its banner values over before Init runs.
    void SetBannerSettings(int32_t collab, int32_t type);
    void Init(const std::string& data);

    void ShowFAAds();
    bool CheckRW();
    void ShowReward(std::function<void()> a);
    void ShowBanner();
    void HiddenBanner();
    void ShowOpenAds();

    // An AdMob manager has started AdMob with banner type 1: the AdMob banner loads hidden and
    // may be shown.
    void LoadAdmobBanner();

    NativeAdmobManager* NativeAdmobManagerOrNull() const { return nativeAdmobManager.get(); }
    AdmobBanner* AdmobBannerOrNull() const { return admobBanner.get(); }
    int32_t Banner_type() const { return banner_type; }
    int32_t Banner_collab() const { return banner_collab; }

    // A manager reports an earned reward (main thread). `showId` is the request the reward
    // belongs to (CurrentRewardShow() at the time the video was shown). That request's own
    // action runs in the next frame, once, whatever was asked for since.
    void OnRewardEarned(uint64_t showId);
    uint64_t CurrentRewardShow() const { return rewardShowId_; }

    // True once Init produced a configuration of a known type.
    bool Configured() const;
    MediationType Mode() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    std::optional<DataAdsMediationConfig> PickConfiguration(const std::string& data);

    // Requests still waiting for their reward, by request number, each with its own action. A
    // video closed without a reward leaves its entry; only the newest few are kept.
    static constexpr size_t kOpenRewardRequests = 8;
    std::map<uint64_t, std::function<void()>> openRewards_;
    std::vector<uint64_t> earned_;  // reported since the last frame, in order
    uint64_t rewardShowId_ = 0;     // counts rewarded requests
    bool isPrimary_ = false;
};

}  // namespace sl
