#pragma once
// The AdMob side of mediation types 1 and 2: a floor-price waterfall per ad kind, tried from
// the highest floor down until one unit fills, with a pause after each failed load. At most one
// interstitial and one rewarded ad are held. AdmobManualManager (type 1) walks a plain list and
// cycles through it; AdmobAutoFloorManager (type 2) adds two fallback units after the list for
// interstitials.
//
// Every network callback is handed to the main thread before it touches any state here.
#include <cstdint>
#include <memory>
#include <optional>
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

class AdmobWaterfallManager : public Component {
  public:
    AdmobWaterfallManager();
    ~AdmobWaterfallManager() override;

    enum class Kind { Interstitial, Rewarded };

    bool isInit = false;     // AdMob finished starting
    bool initAdmob = false;  // AdMob start requested
    float delayTime = 0;     // seconds after a failed load, as configured
    std::shared_ptr<AdmobFullScreenAd> interstitialAd;
    bool isLoadingFAAdmob = false;
    double valueFA = 0;  // expected revenue of one impression of the last unit asked for
    int32_t indexInList = 0;
    std::shared_ptr<AdmobFullScreenAd> rewardedAd;
    bool isLoadingRWAdmob = false;
    double valueRW = 0;
    int32_t indexInListRW = 0;

    // Value of the loaded ad, or -1 when none can be shown.
    double GetFA() const;
    void ShowFAAd();
    double GetRW() const;
    void ShowAdRW();
    bool InterstitialCanShow() const;
    bool RewardedCanShow() const;

    // The seconds a failed step waits before the next; never below one second.
    float RetryDelay() const { return WaterfallRetryDelaySeconds(delayTime); }

    void Awake() override;
    void VisitFields(FieldVisitor& v) const override;

  protected:
    // One step of a waterfall: the unit to ask for ("" when the step has none) and, for list
    // entries, the floor it sets as the expected value.
    struct Step {
        std::string id;
        std::optional<float> floor;
    };
    // The step at `index` (wrapping it first when it has run past the end), or nullopt when
    // this kind has nothing to walk.
    virtual std::optional<Step> StepAt(Kind kind, int32_t& index) const = 0;
    // Whether any step of this kind names a unit at all.
    virtual bool HasAnyUnit(Kind kind) const = 0;

    void StartAdmob();
    void CallLoad(Kind kind);

  private:
    AdSandbox* Sandbox() const;
    AdsControl* Control() const;
    void Request(Kind kind, const std::string& id);
    void OnLoadFailed(Kind kind);
    void AttachEvents(Kind kind);
    void LoadFailedLater(Kind kind);

    std::unique_ptr<MainThreadRelay> relay_;
};

class AdmobManualManager : public AdmobWaterfallManager {
  public:
    std::vector<StructID> listManualIDFA, listManualIDRW;  // ascending floors

    void Init(std::vector<StructID> fa, std::vector<StructID> rw, float delay);

  protected:
    std::optional<Step> StepAt(Kind kind, int32_t& index) const override;
    bool HasAnyUnit(Kind kind) const override;
};

class AdmobAutoFloorManager : public AdmobWaterfallManager {
  public:
    std::optional<DataAdmobAutoFloor> listManualIDFA, listManualIDRW;

    void Init(std::optional<DataAdmobAutoFloor> fa, std::optional<DataAdmobAutoFloor> rw,
              float delay);

  protected:
    std::optional<Step> StepAt(Kind kind, int32_t& index) const override;
    bool HasAnyUnit(Kind kind) const override;
};

}  // namespace sl
