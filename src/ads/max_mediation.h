#pragma once
// The primary network's side of mediation types 1 and 2: one interstitial, one rewarded video
// and one app-open ad kept loaded under single ad units, failed loads retried after 2, 4, ...
// 64 s (then 64 s), the reported revenue kept for the router's comparison, and the banner when
// the banner type selects this network.
//
// Every network callback is handed to the main thread before it touches any state here.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AdSandbox;
class AdsControl;
class MainThreadRelay;

class MaxMediation : public Component {
  public:
    MaxMediation();
    ~MaxMediation() override;

    std::string maxSDK, idFAMax, idRWMax, idBNMax, idOpenAds;
    bool initMax = false;
    int32_t openAdsRetryAttempt = 0;
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;
    double faValue = 0;  // revenue of the loaded interstitial, one impression
    double rwValue = 0;
    bool isShowingBanner = false;

    void Init(const std::string& maxSDK, const std::string& idFaMax, const std::string& idRWMax,
              const std::string& idBnMax, const std::string& idOpenAds);
    double GetFA() const;
    void ShowForceAds();
    double GetRW() const;
    void ShowRewarded();
    void ShowBanner();
    void HiddenBanner();
    void ShowOpenAdIfReady();
    bool AppOpenReady() const;

    void Awake() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    AdSandbox* Sandbox() const;
    AdsControl* Control() const;
    void OnInitialized();
    void SetUpInterstitial();
    void SetUpRewarded();
    void SetUpAppOpen();
    void SetUpBanner();

    std::unique_ptr<MainThreadRelay> relay_;
    uint64_t rewardShow_ = 0;  // the rewarded request the current video belongs to
};

}  // namespace sl
