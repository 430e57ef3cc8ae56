/*
 * Builds an engine with in-memory preferences, a sandbox that plays the ad networks and the ads
 * boot object, and holds everything still until a test starts it. A test constructs the rig with a
 * profile, calls Start once with a mediation record, lets time pass with RunFor and then reads
 * what the networks were asked through Calls, Units and Count, all of which look at the sandbox's
 * recorder. The free functions make the two inputs: a profile with instant loads and a mediation
 * record.
 */
#pragma once
// The whole boot object (every manager the router can start) in a small engine with stand-in
// networks, started by hand with a mediation record, for the waterfall and banner tests.
#include <string>
#include <vector>

#include "ads/admob_banner.h"
#include "ads/admob_waterfall_manager.h"
#include "ads/ads_boot.h"
#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "ads/max_mediation.h"
#include "ads/native_admob_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/analytics_service.h"
#include "platform/sdk/sandbox_profile.h"
#include "platform/store/preference_store.h"
#include "services/remote_config.h"

namespace sl::testing {

// Tests copy defaults into a unit or kind entry and change one field, so the zero latency set here
// carries over to those entries too.
inline SandboxProfile NoLatency(double fill = 1) {
    SandboxProfile p;
    p.max.latencySeconds = p.admob.latencySeconds = 0;
    p.defaults.latencySeconds = 0;
    p.defaults.fillRate = fill;
    // One second per video lets a test time its steps: running 1.2 s after a show is past the
    // close, but before a reward that comes 0.5 s after it.
    p.watchInterstitialSeconds = p.watchRewardedSeconds = p.watchAppOpenSeconds = 1;
    return p;
}

struct WaterfallRig {
    // The profile is taken by value and moved into the sandbox, so a test must finish changing it
    // before it builds the rig.
    explicit WaterfallRig(SandboxProfile profile) : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        engine.SetPrefs(PreferenceStore::InMemory());
        sandbox = &engine.AddSystem<AdSandbox>(engine, std::move(profile));
        analytics = &engine.AddSystem<AnalyticsService>(engine, "");
        // Components added inside this scope awake when it closes at the end of the constructor,
        // so runBootWait is already false by then.
        Engine::BuildScope scope(engine);
        boot = &CreateAdsBootObject(engine);
        manager = boot->GetComponent<AdsManager>();
        manager->runBootWait = false;
        control = boot->GetComponent<AdsControl>();
        max = boot->GetComponent<MaxMediation>();
        manual = boot->GetComponent<AdmobManualManager>();
        autoFloor = boot->GetComponent<AdmobAutoFloorManager>();
        banner = boot->GetComponent<AdmobBanner>();
        native = boot->GetComponent<NativeAdmobManager>();
        remote = boot->GetComponent<RemoteConfig>();
    }
    // Starts the ads as a successful fetch would, with these remote values.
    void Start(const std::string& mediation, int bannerType = 0, int bannerCollab = 1,
               const std::string& nativeConfig = "") {
        engine.Frame(1.0f / 60);  // every component awake and started
        // The remote values go in before StartInit, so they are in place when the ads start.
        remote->Banner_type = bannerType;
        remote->Banner_collab = bannerCollab;
        remote->Ads_config_native = nativeConfig;
        manager->StartInit(mediation, R"({"configBanner":{"isShow":true},"structAds":{
            "gameplay_finish":{"isShow":true,"timeShow":0}}})");
    }
    void RunFor(double seconds) {
        // Unscaled time passes even when the game's time scale is zero. Whole frames are run, so
        // the end may be passed by part of a frame, and the 1e-9 keeps rounding from adding one
        // more: 0.5 s is about 30 frames.
        double end = engine.time().unscaledTime + seconds;
        while (engine.time().unscaledTime + 1e-9 < end) engine.Frame(1.0f / 60);
    }
    // The units of the recorded calls of one name, in order, with their times.
    std::vector<std::pair<std::string, double>> Calls(const std::string& network,
                                                      const std::string& name) const {
        std::vector<std::pair<std::string, double>> out;
        // The recorder holds other record types besides "call"; those are left out here, while
        // Count takes the type from its caller.
        for (const SdkRecord& r : sandbox->recorder().Records())
            if (r.network == network && r.type == "call" && r.name == name)
                out.emplace_back(r.unit, r.time);
        return out;
    }
    std::vector<std::string> Units(const std::string& network, const std::string& name) const {
        std::vector<std::string> out;
        for (auto& [u, t] : Calls(network, name)) out.push_back(u);
        return out;
    }
    size_t Count(std::string_view network, std::string_view type, std::string_view name,
                 std::string_view unit = {}) const {
        return sandbox->recorder().Count(network, type, name, unit);
    }

    // Declared before the pointers below, which are borrowed from it and must not be deleted or
    // used after the rig is gone.
    Engine engine;
    AdSandbox* sandbox = nullptr;
    AnalyticsService* analytics = nullptr;
    GameObject* boot = nullptr;
    AdsManager* manager = nullptr;
    AdsControl* control = nullptr;
    MaxMediation* max = nullptr;
    AdmobManualManager* manual = nullptr;
    AdmobAutoFloorManager* autoFloor = nullptr;
    AdmobBanner* banner = nullptr;
    NativeAdmobManager* native = nullptr;
    RemoteConfig* remote = nullptr;
};

// Type 1 or 2 over floors 1, 3, 5 (given out of order), MAX units "max-*".
inline std::string WaterfallConfig(int type, float delay, const std::string& fallbacks = "") {
    std::string list =
        R"([{"id":"am-3","value":3},{"id":"am-5","value":5},{"id":"am-1","value":1}])";
    std::string rw = R"([{"id":"rw-3","value":3},{"id":"rw-5","value":5},{"id":"rw-1","value":1}])";
    // The object is left open for the branches below to close. A delay of 1.5 is written as
    // 1.500000, which is still a JSON number.
    std::string head = R"({"typeMediation":)" + std::to_string(type) +
                       R"(,"maxSDKKey":"k-0001","idFA":"max-fa","idRW":"max-rw","idBN":"max-bn",)"
                       R"("idOpenAds":"max-open","idBNAdmob":"am-bn","timeDelayLoad":)" +
                       std::to_string(delay);
    // Type 1 keeps its lists at the top level and ignores the fallbacks argument.
    if (type == 1)
        return head + R"(,"listManualIDFA":)" + list + R"(,"listManualIDRW":)" + rw + "}";
    // The fallbacks are spliced in right after the interstitial list, so a text that isn't empty
    // must begin with a comma, as in ,"idHi":"am-hi".
    return head + R"(,"dataAdmobAutoFloorFA":{"listManualID":)" + list + fallbacks +
           R"(},"dataAdmobAutoFloorRW":{"listManualID":)" + rw + R"(,"idHi":"rw-hi"}})";
}

}  // namespace sl::testing
