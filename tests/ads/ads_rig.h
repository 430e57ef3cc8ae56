/*
 * Builds an engine with simulated ad networks and wires the ad components together on one game
 * object, then lets a test drive time by hand. A test constructs AdsRig with a profile, starts the
 * manager itself, advances with Frames or RunFor, and reads the outcome from the components or
 * through Count. The two JSON texts supply matching settings: the mediation text goes in at
 * construction, while the placements are handed over when the manager is started. Nothing advances
 * between those calls, so a network's answer is seen only after enough frames have run.
 */
#pragma once
// A small ad set-up for tests: an engine with stand-in networks, and the facade, router and
// dual-network manager on one object, as the boot object holds them.
#include <string>

#include "ads/admob_manager.h"
#include "ads/admob_vs_max_mediation_manager.h"
#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/max_network.h"
#include "platform/store/preference_store.h"

namespace sl::testing {

constexpr float kFrame = 1.0f / 60;

// Dual-network mediation over three AdMob floors per kind (given out of order on purpose).
inline const char* kDualConfig = R"({
  "typeMediation": 0, "maxSDKKey": "test-max-key-000", "idFA": "max-fa", "idRW": "max-rw",
  "idBN": "max-bn", "idOpenAds": "max-open", "valueAdd": 0.5,
  "listIDAddValueFA": [ {"id": "am-fa-9", "value": 9}, {"id": "am-fa-2", "value": 2}, {"id": "am-fa-5", "value": 5} ],
  "listIDAddValueRW": [ {"id": "am-rw-8", "value": 8}, {"id": "am-rw-4", "value": 4} ]
})";

inline const char* kPlacements = R"({
  "configBanner": {"isShow": true},
  "structAds": { "menu_settings": {"isShow": true, "timeShow": 30},
                 "gameplay_finish": {"isShow": true, "timeShow": 0},
                 "menu_buyCar": {"isShow": false, "timeShow": 0},
                 "Menu_Play": {"isShow": true, "timeShow": 0} }
})";

// Everything starts and fills within a frame; videos run one second.
inline SandboxProfile InstantProfile() {
    SandboxProfile p;
    p.max.latencySeconds = 0;
    p.admob.latencySeconds = 0;
    p.defaults.fillRate = 1;
    p.defaults.latencySeconds = 0;
    // 0.002 an impression is 2 per thousand. With the valueAdd of 0.5 in kDualConfig that makes
    // 2.5, so the interstitial floor of 2 is passed over and 5 is chosen; for rewarded ads it is
    // 4.
    p.defaults.revenue = 0.002;
    p.watchInterstitialSeconds = p.watchRewardedSeconds = p.watchAppOpenSeconds = 1;
    return p;
}

struct AdsRig {
    explicit AdsRig(SandboxProfile profile, std::string mediation = kDualConfig)
        : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        engine.SetPrefs(PreferenceStore::InMemory());
        sandbox = &engine.AddSystem<AdSandbox>(engine, std::move(profile));
        GameObject& obj = engine.CreateObject("AdsManager");
        control = &obj.AddComponent<AdsControl>();
        control->defaultData = std::move(mediation);
        dual = &obj.AddComponent<AdmobVsMaxMediationManager>();
        // The dual manager has to be added first, since the control's reference is made from its
        // address.
        control->admobVsMaxMediationManager = Ref<AdmobVsMaxMediationManager>(dual);
        obj.AddComponent<AdmobManager>();
        manager = &obj.AddComponent<AdsManager>();
        manager->runBootWait = false;
        panel = &engine.CreateObject("NoAdsPanel", &obj);
        // The panel starts inactive, so finding it active means something switched it on.
        panel->SetActive(false);
        manager->noAds = Ref<GameObject>(panel);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    void RunFor(double seconds) {
        // Only whole frames run, so the clock may end slightly past the target. The 1e-9 in the
        // loop test keeps rounding in the summed frame times from adding one more frame.
        double end = engine.time().unscaledTime + seconds;
        while (engine.time().unscaledTime + 1e-9 < end) engine.Frame(kFrame);
    }
    size_t Count(std::string_view network, std::string_view type, std::string_view name,
                 std::string_view unit = {}) const {
        // With the unit left out, records are counted whatever their unit.
        return sandbox->recorder().Count(network, type, name, unit);
    }

    // The engine is declared first because the pointers below lead to objects created through it;
    // the rig does not own them.
    Engine engine;
    AdSandbox* sandbox = nullptr;
    AdsControl* control = nullptr;
    AdmobVsMaxMediationManager* dual = nullptr;
    AdsManager* manager = nullptr;
    GameObject* panel = nullptr;
};

}  // namespace sl::testing
