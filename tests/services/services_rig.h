#pragma once
// The boot object in a small engine with the stand-in networks and the remote configuration
// service, for the services tests; plus a wait that runs frames until a condition holds or a
// real-time limit passes (network answers take real time, not frames).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ads/ads_boot.h"
#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/remote_config_service.h"
#include "platform/sdk/sandbox_profile.h"
#include "platform/store/preference_store.h"
#include "services/remote_config.h"
#include "services/services_install.h"

namespace sl::testing {

inline SandboxProfile QuickProfile() {
    SandboxProfile p;
    p.max.latencySeconds = p.admob.latencySeconds = 0;
    p.defaults.latencySeconds = 0;
    p.defaults.fillRate = 1;
    p.remoteConfig.latencySeconds = 0;
    p.remoteConfig.connectTimeoutSeconds = 1;
    p.remoteConfig.readTimeoutSeconds = 0.4;
    return p;
}

struct BootRig {
    BootRig(SandboxProfile profile, std::string url, std::filesystem::path saveDir,
            std::unique_ptr<PreferenceStore> store = PreferenceStore::InMemory())
        : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        engine.SetPrefs(std::move(store));
        sandbox = &engine.AddSystem<AdSandbox>(engine, std::move(profile));
        InstallServices(engine, sandbox->profile(), {url, saveDir});
        service = engine.GetSystem<RemoteConfigService>();
        engine.scenes().Register("Boot", 0, [](Engine& e) { CreateAdsBootObject(e); });
        engine.scenes().Register("MainGarage", 1, [](Engine& e) { e.CreateObject("Garage"); });
        engine.scenes().Register("StoryIntro", 4, [](Engine& e) { e.CreateObject("Intro"); });
    }
    bool Boot() { return engine.scenes().LoadSceneNow("Boot"); }
    // Runs frames until `done` holds; false when `seconds` of real time pass first.
    bool WaitUntil(const std::function<bool()>& done, double seconds = 5) {
        auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.Frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // The fetch has come to an end, whatever its outcome.
    bool WaitForFetch(double seconds = 5) {
        return WaitUntil(
            [this] {
                RemoteConfig* r = RemoteConfig::instance.get();
                return r && !r->lastOutcome.empty() && (r->isDataFetched || !Succeeded());
            },
            seconds);
    }
    bool Succeeded() const {
        return service->FetchInfo().lastFetchStatus == LastFetchStatus::Success;
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
    }

    Engine engine;
    AdSandbox* sandbox = nullptr;
    RemoteConfigService* service = nullptr;
};

}  // namespace sl::testing
