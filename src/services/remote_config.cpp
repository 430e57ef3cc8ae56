/*
 * Brings remote settings into the game through a chain of callbacks and hands the ad settings to
 * startAds. Start checks the dependencies; OnDependencies loads the values cached in the
 * preferences, passes them on as defaults and begins a fetch; OnFetched activates a successful
 * result, and ApplyValues then reads, checks and stores it. When the fetch fails, the fields keep
 * the cached values and startAds is not called. Callbacks hold a Ref to the component and do
 * nothing once it is gone.
 */
#include "services/remote_config.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/store/preference_store.h"
#include "services/firebase_ctrl.h"

namespace sl {

Ref<RemoteConfig> RemoteConfig::instance;

void RemoteConfig::Awake() {
    instance = Ref<RemoteConfig>(this);  // a later copy replaces it
}

void RemoteConfig::OnDestroy() {
    // Since a later copy takes over the registration, an older one destroyed afterwards must not
    // clear it.
    if (instance.get() == this) instance = nullptr;
}

RemoteConfigService* RemoteConfig::Service() const {
    return engine().GetSystem<RemoteConfigService>();
}

// Fractions are cut toward zero: 3.9 becomes 3 and -3.9 becomes -3. Numbers at or beyond the
// int32_t limits are clamped before the cast, because converting a double that does not fit is
// undefined in C++; 3000000000 gives 2147483647.
int32_t RemoteConfig::ToInt32(const RemoteValue& v, std::string* problem) {
    double d = v.DoubleValue(problem);
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (d >= hi || d <= lo) {
        // Written only when no problem is recorded yet, so a message from DoubleValue is kept. The
        // caller must pass an empty string to tell a new problem from an old one.
        if (problem && problem->empty()) *problem = "\"" + v.StringValue() + "\" is out of range";
        return d > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    }
    return int32_t(std::trunc(d));
}

void RemoteConfig::Start() {
    RemoteConfigService* s = Service();
    if (!s) {
        Log::Error("remote configuration: no service in this run, no ads");
        return;
    }
    s->CheckAndFixDependenciesAsync([self = Ref<RemoteConfig>(this)](DependencyStatus st) {
        if (RemoteConfig* r = self.get()) r->OnDependencies(st);
    });
}

// Reads the values that the last ApplyValues stored. The native ads text has two keys:
// kAdsConfigNative in the preferences and kRemoteAdsConfigNative at the service, so the two must
// not be swapped.
void RemoteConfig::LoadCached() {
    PreferenceStore& p = engine().prefs();
    isShowOpenAds = p.getInt(kIsShowOpenAds);
    Ads_config_native = p.getString(kAdsConfigNative);
    dataNetwork = p.getString(kDataNetwork);
    ads_config = p.getString(kAdsConfig);
    Banner_collab = p.getInt(kBannerCollab);
    Banner_type = p.getInt(kBannerType);
    test_native = p.getInt(kTestNative);
}

void RemoteConfig::OnDependencies(DependencyStatus st) {
    dependencyStatus = st;
    if (st != DependencyStatus::Available) {
        Log::Error("Could not resolve all Firebase dependencies: " +
                   std::string(DependencyStatusName(st)));
        // The chain ends here: the cache is not loaded, no fetch begins and isFirebaseInitialized
        // stays as it was.
        return;
    }
    LoadCached();
    RemoteConfigService* s = Service();
    // LoadCached has to run first, because the fields it fills are what is handed over as
    // defaults.
    s->SetDefaultsAsync({{kIsShowOpenAds, int64_t(isShowOpenAds)},
                         {kRemoteAdsConfigNative, Ads_config_native},
                         {kDataNetwork, dataNetwork},
                         {kAdsConfig, ads_config},
                         {kBannerCollab, int64_t(Banner_collab)},
                         {kBannerType, int64_t(Banner_type)},
                         {kTestNative, int64_t(test_native)}});
    Log::Info("RemoteConfig configured and ready!");
    // Set before the fetch, so it says only that configuration is done; isDataFetched is the flag
    // for values that have been applied.
    isFirebaseInitialized = true;
    s->FetchAsync(0, [self = Ref<RemoteConfig>(this)](FetchTaskOutcome o) {
        if (RemoteConfig* r = self.get()) r->OnFetched(o);
    });
}

void RemoteConfig::OnFetched(FetchTaskOutcome outcome) {
    // The task outcome is only logged. What happens next is decided by the status from FetchInfo
    // below.
    switch (outcome) {
        case FetchTaskOutcome::Cancelled:
            Log::Info("Fetch canceled.");
            break;
        case FetchTaskOutcome::Faulted:
            Log::Info("Fetch encountered an error.");
            break;
        case FetchTaskOutcome::Completed:
            Log::Info("Fetch completed successfully!");
            break;
    }
    RemoteConfigService* s = Service();
    RemoteFetchInfo info = s->FetchInfo();
    lastOutcome = info.detail;
    const std::string where =
        s->settings().url.empty() ? std::string("the bundled document") : s->settings().url;
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Pending:
            Log::Info("Latest Fetch call still pending.");
            break;
        case LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
                Log::Info("Fetch throttled until " + info.throttledEnd);
            else if (info.lastFetchFailureReason == FetchFailureReason::Error)
                Log::Info("Fetch failed for unknown reason");
            // The one line that says what happened and what the run goes on with.
            Log::Error("remote configuration: fetch from " + where + " failed: " + info.detail +
                       "; running on the " +
                       (engine().prefs().hasKey(kDataNetwork) ? "cached" : "built-in") +
                       " values without ads");
            break;
        case LastFetchStatus::Success: {
            // Copied by value into the callback, because info is a local that may be gone when
            // activation completes.
            std::string fetchTime = info.fetchTime;
            // The values are read once they are active, not while activation is under way.
            s->ActivateAsync([self = Ref<RemoteConfig>(this), fetchTime](bool activated) {
                RemoteConfig* r = self.get();
                if (!r) return;
                if (!activated) {
                    Log::Error("remote configuration: the fetched values could not be activated");
                    return;
                }
                Log::Info("Remote data loaded and ready (last fetch time " + fetchTime + ").");
                r->ApplyValues();
            });
            Log::Info("remote configuration: fetch from " + where + ": " + info.detail);
            break;
        }
    }
    // Called for every fetch status. After a success the activation may still be under way, so a
    // listener cannot count on the new values being in the fields; startAds is the call that comes
    // after them.
    if (OnFetchDone) OnFetchDone();
}

// A problem is logged, but the number from ToInt32 is still used; there is no fallback to the
// cached integer as there is for the JSON texts.
int32_t RemoteConfig::ReadInt(const char* key) {
    RemoteValue v = Service()->GetValue(key);
    std::string problem;
    int32_t n = ToInt32(v, &problem);
    if (!problem.empty())
        Log::Error("remote configuration: " + std::string(key) + ": " + problem + ", read as " +
                   std::to_string(n));
    return n;
}

std::string RemoteConfig::ReadJsonText(const char* key, const std::string& cached) {
    std::string text = Service()->GetValue(key).StringValue();
    bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    // Blank text skips the JSON check and is returned as it is, so a blank remote value replaces
    // the cached copy instead of falling back to it.
    if (blank) return text;
    try {
        (void)ParseJson(text, key);
        return text;
    } catch (const JsonError& e) {
        // Never keep a broken copy: the last good one stays, in the store and in use.
        Log::Error("remote configuration: " + std::string(key) +
                   " is not valid JSON, keeping the last good copy: " + e.what());
        return cached;
    }
}

// The cached copies are read as fallbacks before anything is written. A rejected text therefore
// comes back as the stored one, and writing it again changes nothing.
void RemoteConfig::ApplyValues() {
    PreferenceStore& p = engine().prefs();
    isShowOpenAds = ReadInt(kIsShowOpenAds);
    Ads_config_native = ReadJsonText(kRemoteAdsConfigNative, p.getString(kAdsConfigNative));
    dataNetwork = ReadJsonText(kDataNetwork, p.getString(kDataNetwork));
    std::string placements = ReadJsonText(kAdsConfig, p.getString(kAdsConfig));
    ads_config = placements;
    Banner_collab = ReadInt(kBannerCollab);
    Banner_type = ReadInt(kBannerType);
    test_native = ReadInt(kTestNative);
    p.setInt(kIsShowOpenAds, isShowOpenAds);
    p.setString(kAdsConfigNative, Ads_config_native);
    p.setString(kDataNetwork, dataNetwork);
    p.setString(kAdsConfig, ads_config);
    p.setInt(kBannerCollab, Banner_collab);
    p.setInt(kBannerType, Banner_type);
    p.setInt(kTestNative, test_native);
    // Set before startAds runs, so code called from there already sees the data as fetched.
    isDataFetched = true;
    Log::Info("RemoteConfig Init Complete");
    Log::Info("remote configuration: Banner_type " + std::to_string(Banner_type) +
              ", Banner_collab " + std::to_string(Banner_collab) + ", test_native " +
              std::to_string(test_native));
    if (startAds) {
        // Without any placement table the built-in one keeps the interstitial rules sane.
        bool none = placements.find_first_not_of(" \t\r\n") == std::string::npos;
        // The replacement is made only for this call: with blank placements, ads_config and the
        // preferences keep the blank text while startAds receives builtInAdsConfig.
        startAds(dataNetwork, none ? builtInAdsConfig : placements);
    }
}

void RemoteConfig::OnApplicationQuit() {
    ReportFirstQuit();
}

void RemoteConfig::VisitFields(FieldVisitor& v) const {
    v("isDataFetched", isDataFetched);
    v("isFirebaseInitialized", isFirebaseInitialized);
    v("dependencyStatus", std::string(DependencyStatusName(dependencyStatus)));
    v("isShowOpenAds", isShowOpenAds);
    v("Banner_collab", Banner_collab);
    v("Banner_type", Banner_type);
    v("test_native", test_native);
    // Shows only whether there is any text, not the configuration itself.
    v("hasNativeConfig", !Ads_config_native.empty());
    v("lastOutcome", lastOutcome);
}

}  // namespace sl
