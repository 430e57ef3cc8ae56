#pragma once
// The one door from game code to advertising. A screen change passes ShowInterstial (the
// caller's action runs at once, then an interstitial may follow if the placement's rule allows);
// a paid extra asks ShowRewardVideo (the action runs once the reward is earned, on the main
// thread, or never). Game code never reaches an ad network itself.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ads/ads_records.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AdmobManager;
class AdsControl;
class GameObject;

class AdsManager : public Component {
  public:
    // The placements of the ad gate. The enumerator name is the key in the placement table.
    enum class PositionAds : int32_t {
        menu_settings = 0,
        menu_arrowsController = 1,
        menu_openCars = 2,
        menu_openVisual = 3,
        menu_buyCar = 4,
        menu_button = 5,
        menu_Play = 6,
        menu_choose_mode = 7,
        gameplay_interads_ingame = 8,
        gameplay_main_button = 9,
        gameplay_settings = 10,
        gameplay_repair_car = 11,
        gameplay_event_archievement = 12,
        gameplay_checkpoint = 13,
        gameplay_item = 14,
        gameplay_finish = 15,
    };
    static constexpr int kPositionCount = 16;

    // The one live facade (null before the boot object exists or in a scene started alone).
    static Ref<AdsManager> instance;

    // ---- set in the scene ----
    bool isTestNoAds = false;  // no interstitial and no banner is ever requested
    bool runBootWait = true;   // the boot object leaves the boot scene; test scenes do not
    Ref<GameObject> noAds;     // the no-ads panel
    // The panel's fade (0..1) and frame scale; animated here, drawn by the panel's widgets.
    float popUpNoAdsAlpha = 0;
    float popUpNoAdsScale = 1;

    // ---- state ----
    StructAdsConfig structAds;         // the placement table; empty until configuration arrives
    float lastTime = 0;                // game seconds (scaled) of the last request that passed
    int32_t interstitialRequests = 0;  // requests that passed the rules this run

    // Called once configuration is known (the remote fetch calls it on success): starts the
    // router with the mediation JSON, installs the placement table, then waits for a banner.
    void StartInit(const std::string& data, const std::string& strucAds);
    void InitDataShow(const std::string& json);

    void ShowInterstial(PositionAds p, std::function<void()> actionDone);
    void ShowRewardVideo(std::function<void()> actionDone);

    void OpenBlockAds();
    void CloseBlockAds();
    void DisableBlockAds();
    bool NoAdsPanelOpen() const;

    void ShowBanner();
    void HideBanner();

    // ---- hooks ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void DescribeActions(ActionList& a) const override;
    // For scenarios: a placement request by name, and a rewarded request; their actions count
    // into scenarioPlacementActions and scenarioRewardsGranted.
    void ScenarioPlacement(std::string placementName);
    void ScenarioRewarded();
    int32_t scenarioPlacementActions = 0;
    int32_t scenarioRewardsGranted = 0;

    void VisitFields(FieldVisitor& v) const override;

  private:
    Sequence BootWait();
    Sequence NoAdsPanelSequence();

    Ref<AdmobManager> admobManager_;
    bool waitingForBanner_ = false;
    bool bannerRequested_ = false;
    bool panelOpen_ = false;
    bool closing_ = false;
    SequenceHandle panelSequence_;
    SequenceHandle closeSequence_;
    bool isPrimary_ = false;
};

// The enumerator name of a placement ("menu_settings"); "" for a value outside the table.
std::string_view PositionAdsName(AdsManager::PositionAds p);

// For callers that may run without the facade (a scene started alone in development or tests):
// runs the action directly when no facade exists, else passes the placement gate.
void ShowInterstialOrRun(AdsManager::PositionAds p, std::function<void()> actionDone);
// Without a facade a rewarded request cannot be paid for, so the action does not run.
void ShowRewardVideoIfAvailable(std::function<void()> actionDone);

}  // namespace sl
