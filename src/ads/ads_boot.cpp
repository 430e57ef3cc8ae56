#include "ads/ads_boot.h"

#include "ads/admob_manager.h"
#include "ads/admob_vs_max_mediation_manager.h"
#include "ads/ads_config_files.h"
#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "ads/ads_overlay.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace sl {
namespace {

// Starts ads from the built-in configuration once every component of the boot object is awake.
// The remote configuration fetch takes this over: on a successful fetch it calls
// AdsManager::StartInit with the fetched values itself, and this component goes.
class AdsBuiltInStart : public Component {
  public:
    void Start() override {
        AdsManager* m = gameObject().GetComponent<AdsManager>();
        if (!m || AdsManager::instance.get() != m) return;
        StartAdsFromBuiltInConfiguration(engine(), *m);
    }
};

}  // namespace

void StartAdsFromBuiltInConfiguration(Engine& engine, AdsManager& manager) {
    // An empty mediation text makes the router use its stored last good copy, else the
    // built-in one it was given.
    manager.StartInit("", ReadAdsConfigFile(engine, kPlacementsConfigFile));
}

GameObject& CreateAdsBootObject(Engine& engine) {
    GameObject& obj = engine.CreateObject("AdsManager");
    engine.DontDestroyOnLoad(obj);
    // The router and its managers first: their Awake sets the instances the facade reaches.
    AdsControl& control = obj.AddComponent<AdsControl>();
    control.defaultData = ReadAdsConfigFile(engine, kMediationConfigFile);
    AdmobVsMaxMediationManager& dual = obj.AddComponent<AdmobVsMaxMediationManager>();
    control.admobVsMaxMediationManager = Ref<AdmobVsMaxMediationManager>(&dual);
    obj.AddComponent<AdmobManager>();
    AdsManager& manager = obj.AddComponent<AdsManager>();
    manager.noAds = Ref<GameObject>(&BuildAdsOverlay(engine, obj, manager));
    obj.AddComponent<AdsBuiltInStart>();
    return obj;
}

}  // namespace sl
