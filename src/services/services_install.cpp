#include "services/services_install.h"

#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics_service.h"
#include "platform/sdk/http_fetch.h"
#include "platform/sdk/remote_config_service.h"
#include "platform/sdk/sandbox_profile.h"
#include "platform/store/preference_store.h"

namespace sl {
namespace {

DependencyStatus DependenciesOf(const std::string& name) {
    if (name == "unavailable_disabled") return DependencyStatus::UnavailableDisabled;
    if (name == "unavailable_missing") return DependencyStatus::UnavailableMissing;
    if (name == "unavailable_other") return DependencyStatus::UnavailableOther;
    return DependencyStatus::Available;
}

// The address: the command line, else the stored setting, else the profile's; "" for the
// bundled document.
std::string RemoteAddress(Engine& engine, const SandboxProfile& profile,
                          const ServicesInstallOptions& options) {
    HttpUrl parsed;
    std::string error;
    if (!options.remoteConfigUrl.empty()) {
        if (!ParseHttpUrl(options.remoteConfigUrl, parsed, error))
            throw std::runtime_error("--remote-config \"" + options.remoteConfigUrl +
                                     "\": " + error);
        return options.remoteConfigUrl;
    }
    if (engine.HasPrefs()) {
        std::string stored = engine.prefs().getString(kRemoteConfigUrlKey);
        if (!stored.empty()) {
            if (ParseHttpUrl(stored, parsed, error)) return stored;
            // A bad stored setting must not stop every start: say so and go on without it.
            Log::Error("remote configuration: setting " + std::string(kRemoteConfigUrlKey) + " \"" +
                       stored + "\" ignored: " + error);
        }
    }
    if (!profile.remoteConfig.url.empty()) {
        if (!ParseHttpUrl(profile.remoteConfig.url, parsed, error))
            throw std::runtime_error("sandbox profile: remoteConfig.url \"" +
                                     profile.remoteConfig.url + "\": " + error);
        return profile.remoteConfig.url;
    }
    return {};
}

}  // namespace

void InstallServices(Engine& engine, const SandboxProfile& profile,
                     const ServicesInstallOptions& options) {
    RemoteServiceSettings s;
    s.url = RemoteAddress(engine, profile, options);
    s.bundledDocument = engine.resources().dataDir() / "remote" / "remote_config.json";
    if (!options.saveDir.empty()) s.cacheFile = options.saveDir / "remote_config_cache.json";
    s.limits.connectTimeoutSeconds = profile.remoteConfig.connectTimeoutSeconds;
    s.limits.readTimeoutSeconds = profile.remoteConfig.readTimeoutSeconds;
    s.limits.maxBodyBytes = size_t(profile.remoteConfig.maxKilobytes * 1024);
    s.dependencies = DependenciesOf(profile.remoteConfig.dependencies);
    s.offline = profile.remoteConfig.offline;
    s.bundledLatencySeconds = profile.remoteConfig.latencySeconds;
    s.holdFrameForFetch = options.headless;
    Log::Info("remote configuration: from " +
              (s.url.empty() ? "the bundled document " + s.bundledDocument.string() : s.url));
    engine.AddSystem<RemoteConfigService>(engine, std::move(s));
    engine.AddSystem<AnalyticsService>(engine, options.saveDir);
    engine.AddSystem<AttributionService>(engine, options.saveDir);
}

}  // namespace sl
