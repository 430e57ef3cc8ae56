/*
 * Wires the remote services into an engine and lets automation scenarios inspect what was sent.
 * InstallServices settles the remote-configuration address first, gathers the profile's limits
 * into one settings object and then adds the services as engine systems. The scenario side is
 * registered by a static initialiser; its callbacks look the service up in the engine they are
 * handed and work on the lines sent so far. Those lines are ordered JSON, so dumps and non-numeric
 * comparisons go through text to reach the scenario's own JSON type.
 */
#include "services/services_install.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/core/automation.h"
#include "platform/json/json.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics_service.h"
#include "platform/sdk/http_fetch.h"
#include "platform/sdk/notification_service.h"
#include "platform/sdk/permission_service.h"
#include "platform/sdk/remote_config_service.h"
#include "platform/sdk/sandbox_profile.h"
#include "platform/store/preference_store.h"

namespace sl {
namespace {

// Numbers match within a relative tolerance whose scale is at least 1: a wanted 0.5 allows a
// difference of 1e-9, a wanted 2000 one of 2e-6, and an integer 1 equals a double 1.0. Everything
// else is converted and compared exactly, including numbers nested in arrays or objects.
bool SameValue(const Json& want, const nlohmann::ordered_json& got) {
    if (want.is_number() && got.is_number()) {
        double a = want.get<double>(), b = got.get<double>();
        return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
    }
    return Json::parse(got.dump()) == want;
}

// The wanted parameters are a subset test: each must be present with an equal value, while further
// parameters on the line are ignored. A null params accepts the event by name alone.
bool Matches(const ServiceLine& line, const std::string& name, const Json* params) {
    if (!line.contains("event") || line["event"] != name) return false;
    if (!params) return true;
    // A line without parameters satisfies an empty wanted object and no other.
    if (!line.contains("params")) return params->empty();
    const auto& got = line["params"];
    for (auto it = params->begin(); it != params->end(); ++it)
        if (!got.contains(it.key()) || !SameValue(it.value(), got[it.key()])) return false;
    return true;
}

// {"op":"expect_event","name":"ad_impression","params":{"ad_platform":"admob_sdk"},"min":1}
// {"op":"expect_event","sequence":["screen_view","Played_10","quit_game_first_time"]}
// The analytics events sent so far: how many match, or that the names came in this order.
AutomationResult ExpectEvent(Engine& engine, const Json& j) {
    AnalyticsService* a = engine.GetSystem<AnalyticsService>();
    if (!a) return AutomationResult::Fail("no analytics service is installed");
    std::vector<ServiceLine> lines = a->Lines();
    if (j.contains("sequence")) {
        const Json& seq = j["sequence"];
        if (!seq.is_array() || seq.empty())
            return AutomationResult::Bad("expect_event: \"sequence\" must be a list of names");
        // One pass that moves at most one step per line, so other events may lie between and a
        // repeated name needs as many lines. For the sequence A, B and the sent A, C, B, at goes
        // 1, 1, 2 and the check passes. An entry that is not a string never advances at, so the
        // check fails on it.
        size_t at = 0;
        for (const ServiceLine& l : lines)
            if (at < seq.size() && seq[at].is_string() && Matches(l, seq[at], nullptr)) ++at;
        if (at == seq.size()) return AutomationResult::Pass();
        std::string sent;
        for (const ServiceLine& l : lines)
            if (l.contains("event"))
                sent += (sent.empty() ? "" : ", ") + l["event"].get<std::string>();
        return AutomationResult::Fail("expected the events " + seq.dump() + " in this order; " +
                                      seq[at].dump() + " did not follow; sent: " + sent);
    }
    if (!j.contains("name") || !j["name"].is_string())
        return AutomationResult::Bad("expect_event needs \"name\" or \"sequence\"");
    if (j.contains("params") && !j["params"].is_object())
        return AutomationResult::Bad("expect_event: \"params\" must be an object");
    if (AutomationResult r = Automation::CheckCountFields(j, "expect_event");
        r.kind != AutomationResult::Ok)
        return r;
    const std::string name = j["name"];
    const Json* params = j.contains("params") ? &j["params"] : nullptr;
    int64_t n = 0;
    for (const ServiceLine& l : lines) n += Matches(l, name, params) ? 1 : 0;
    std::string what = "events \"" + name + "\"" + (params ? " with " + params->dump() : "");
    // At least one by default.
    return Automation::ExpectCount(j, n, what, 1);
}

Json DumpLines(const std::vector<ServiceLine>& lines) {
    Json out = Json::array();
    for (const ServiceLine& l : lines) out.push_back(Json::parse(l.dump()));
    return out;
}

// Initialising this constant is what registers the check and the dumps, once per process. A
// missing service dumps as an empty list here, whereas expect_event fails on it.
const bool kOpsRegistered = [] {
    Automation::RegisterOp("expect_event", ExpectEvent);
    Automation::RegisterDump("analytics", [](Engine& e) {
        AnalyticsService* a = e.GetSystem<AnalyticsService>();
        return a ? DumpLines(a->Lines()) : Json::array();
    });
    Automation::RegisterDump("attribution", [](Engine& e) {
        AttributionService* a = e.GetSystem<AttributionService>();
        return a ? DumpLines(a->Lines()) : Json::array();
    });
    return true;
}();

// Any other name, an empty or misspelt one included, counts as available.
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
    // Filled just to test an address; the original text is what gets returned.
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
    // Unlike a bad stored setting, a bad address here ends the start with an exception, as one on
    // the command line does.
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
    (void)kOpsRegistered;
    RemoteServiceSettings s;
    // This can throw, and it stands before the first AddSystem, so a bad address leaves the engine
    // without a half-installed set of services.
    s.url = RemoteAddress(engine, profile, options);
    s.bundledDocument = engine.resources().dataDir() / "remote" / "remote_config.json";
    if (!options.saveDir.empty()) s.cacheFile = options.saveDir / "remote_config_cache.json";
    s.limits.connectTimeoutSeconds = profile.remoteConfig.connectTimeoutSeconds;
    s.limits.readTimeoutSeconds = profile.remoteConfig.readTimeoutSeconds;
    // Kilobytes of 1024 bytes: 64 gives a limit of 65536.
    s.limits.maxBodyBytes = size_t(profile.remoteConfig.maxKilobytes * 1024);
    s.dependencies = DependenciesOf(profile.remoteConfig.dependencies);
    s.offline = profile.remoteConfig.offline;
    s.bundledLatencySeconds = profile.remoteConfig.latencySeconds;
    s.holdFrameForFetch = options.headless;
    Log::Info("remote configuration: from " +
              (s.url.empty() ? "the bundled document " + s.bundledDocument.string() : s.url));
    // The settings are moved away here, so whatever reads them, like the log line above, has to
    // come first.
    engine.AddSystem<RemoteConfigService>(engine, std::move(s));
    engine.AddSystem<AnalyticsService>(engine, options.saveDir);
    engine.AddSystem<AttributionService>(engine, options.saveDir);
    engine.AddSystem<NotificationService>(engine, options.saveDir, !options.headless);
    engine.AddSystem<PermissionService>(engine, profile.permission, profile.storageReadable);
}

}  // namespace sl
