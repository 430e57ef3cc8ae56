#pragma once
// Dual-network mediation: MAX is the primary network with one ad unit per kind; every time it
// loads an interstitial or rewarded ad with a price, AdMob is challenged with the unit whose
// floor lies just above that price. Asked to show, the manager shows the better-paying of the
// two ready ads, or the one that is ready.
//
// Every network callback is handed to the main thread before it touches any state here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_records.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AdSandbox;
class AdsControl;
class AdmobFullScreenAd;
class MainThreadRelay;
struct MaxAdInfo;

class AdmobVsMaxMediationManager : public Component {
  public:
    AdmobVsMaxMediationManager();
    ~AdmobVsMaxMediationManager() override;

    bool isInit = false;                                   // AdMob finished starting
    bool initAdmob = false;                                // AdMob start requested
    std::vector<StructID> listManualIDFA, listManualIDRW;  // ascending floors, per thousand
    float valueAdd = 0;  // margin on MAX's price, per thousand impressions
    std::string maxSDK, idFAMax, idRWMax, idBNMax, idOpenAds;
    bool initMax = false;
    int32_t openAdsRetryAttempt = 0;
    int32_t interstitialRetryAttempt = 0;
    double faValueMax = 0;  // MAX's revenue for its loaded interstitial, one impression
    std::shared_ptr<AdmobFullScreenAd> interstitialAd;
    bool isLoadingFAAdmob = false;
    double valueFAAdmob = 0;  // floor of the AdMob interstitial unit last chosen, per thousand
    int32_t rewardedRetryAttempt = 0;
    double rwValueMax = 0;
    std::shared_ptr<AdmobFullScreenAd> rewardedAd;
    bool isLoadingRWAdmob = false;
    double valueRWAdmob = 0;
    bool isShowingBanner = false;

    void Init(const std::string& maxSDK, const std::string& idFaMax, const std::string& idRWMax,
              const std::string& idBnMax, const std::string& idOpenAds,
              std::vector<StructID> structIDsFA, std::vector<StructID> structIDsRW, float valueadd);
    bool GetFA() const;
    void ShowForceAds();
    bool CheckRewardReady() const;
    void ShowRewarded();
    void ShowBanner();
    void HiddenBanner();
    void ShowOpenAdIfReady();

    // The unit to challenge with at MAX price `v` (one impression), or "" when there is no
    // reason or no unit to load; records the chosen floor.
    std::string GetIDFA(double v);
    std::string GetIDRW(double v);
    // Seconds before the n-th consecutive failed load is retried: 2, 4, ... 64, then 64.
    static float RetryDelaySeconds(int32_t failures);

    void Awake() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    AdSandbox* Sandbox() const;
    AdsControl* Control() const;
    void OnMaxInitialized();
    void SetUpInterstitial();
    void SetUpRewarded();
    void SetUpAppOpen();
    void SetUpBanner();
    void LoadInterstitialAdAdmob(double v);
    void LoadRewardedAdMob(double v);
    Sequence ReloadInterstitialAdmob();
    Sequence ReloadRewardedAdmob();
    void AttachInterstitialEvents();
    void AttachRewardedEvents();
    void ReportImpression(const char* platform, const MaxAdInfo& info);
    void ReportAdmobPaid(const char* format, int64_t valueMicros);
    static std::string ChooseUnit(const std::vector<StructID>& list, double v, float valueAdd,
                                  double& chosenValue);

    std::unique_ptr<MainThreadRelay> relay_;
    // The request of MAX's last rewarded show, for a reward whose ad info carries no label.
    uint64_t maxRewardShow_ = 0;
};

}  // namespace sl
