/*
 * Builds the persistent object that carries the ad system and wires its components together. The
 * router receives references to the network managers, the facade receives its overlay, and the
 * remote configuration receives a callback that starts the facade. From there the data passes on
 * to the router, which picks the networks to start.
 */
#include "ads/ads_boot.h"

#include "ads/admob_banner.h"
#include "ads/admob_manager.h"
#include "ads/admob_vs_max_mediation_manager.h"
#include "ads/admob_waterfall_manager.h"
#include "ads/ads_config_files.h"
#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "ads/ads_overlay.h"
#include "ads/max_mediation.h"
#include "ads/native_admob_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "services/remote_config.h"

namespace sl {

GameObject& CreateAdsBootObject(Engine& engine) {
    GameObject& obj = engine.CreateObject("AdsManager");
    engine.DontDestroyOnLoad(obj);
    // The router and its managers first: their Awake sets the instances the facade reaches.
    AdsControl& control = obj.AddComponent<AdsControl>();
    // Has to be in place before AdsControl::Init, where PickConfiguration falls back on this text
    // when neither the fetched nor the stored configuration can be used.
    control.defaultData = ReadAdsConfigFile(engine, kMediationConfigFile);
    AdmobVsMaxMediationManager& dual = obj.AddComponent<AdmobVsMaxMediationManager>();
    control.admobVsMaxMediationManager = Ref<AdmobVsMaxMediationManager>(&dual);
    control.maxMediation = Ref<MaxMediation>(&obj.AddComponent<MaxMediation>());
    control.admobManualManager = Ref<AdmobManualManager>(&obj.AddComponent<AdmobManualManager>());
    control.admobAutoFloorManager =
        Ref<AdmobAutoFloorManager>(&obj.AddComponent<AdmobAutoFloorManager>());
    control.admobBanner = Ref<AdmobBanner>(&obj.AddComponent<AdmobBanner>());
    NativeAdmobManager& native = obj.AddComponent<NativeAdmobManager>();
    native.idTestNative = ReadTestNativeUnit(engine);
    control.nativeAdmobManager = Ref<NativeAdmobManager>(&native);
    obj.AddComponent<AdmobManager>();
    AdsManager& manager = obj.AddComponent<AdsManager>();
    manager.noAds = Ref<GameObject>(&BuildAdsOverlay(engine, obj, manager));
    // The remote fetch is the one start signal of the ads.
    RemoteConfig& remote = obj.AddComponent<RemoteConfig>();
    remote.builtInAdsConfig = ReadAdsConfigFile(engine, kPlacementsConfigFile);
    // The callback holds a Ref and looks the manager up when the signal comes. A manager that is
    // gone by then, or that is not the registered instance, is not started.
    remote.startAds = [ref = Ref<AdsManager>(&manager)](const std::string& data,
                                                        const std::string& strucAds) {
        AdsManager* m = ref.get();
        if (m && AdsManager::instance.get() == m) m->StartInit(data, strucAds);
    };
    return obj;
}

}  // namespace sl
