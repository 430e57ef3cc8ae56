#pragma once
// Remote configuration: seven values fetched once per run, a copy of each kept in the
// preference store for the next run, and the start signal of the ads. It lives on the
// persistent boot object beside the ad facade.
//
// Start: check the service's dependencies, register the cached values as defaults, fetch.
// Only a successful fetch, once its values are active, stores them and starts the ads; any
// other outcome leaves the run on the cached values without ads and says why in one line.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/sdk/remote_config_service.h"

namespace sl {

class RemoteConfig : public Component {
  public:
    static Ref<RemoteConfig> instance;

    // Preference-store keys of the cached copies (and, for all but the native configuration,
    // the keys the service is asked for).
    static constexpr const char* kIsShowOpenAds = "isShowOpenAds";
    static constexpr const char* kAdsConfigNative = "Ads_config_native";
    static constexpr const char* kDataNetwork = "dataNetwork";
    static constexpr const char* kAdsConfig = "ads_config";
    static constexpr const char* kBannerCollab = "Banner_collab";
    static constexpr const char* kBannerType = "Banner_type";
    static constexpr const char* kTestNative = "test_native";
    // The service's key of the native configuration: registered and read under this one name,
    // so a server without it answers with the cached copy.
    static constexpr const char* kRemoteAdsConfigNative = "ads_config_native";

    std::function<void()> OnFetchDone;
    bool isDataFetched = false;
    bool isFirebaseInitialized = false;
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;

    int32_t isShowOpenAds = 0;
    std::string Ads_config_native;
    std::string dataNetwork;
    std::string ads_config;
    int32_t Banner_collab = 0;
    int32_t Banner_type = 0;
    int32_t test_native = 0;

    // ---- set by the boot object ----
    // The hand-over to the ads (AdsManager::StartInit); set by whoever builds the boot object,
    // so that this folder does not depend on the ads.
    std::function<void(const std::string& data, const std::string& strucAds)> startAds;
    // The placement table to use when the fetched one is not JSON and none is cached.
    std::string builtInAdsConfig;

    // What the last fetch came to, in words ("fetched", "connection refused (...)", ...).
    std::string lastOutcome;

    // Numbers from the service: truncated toward zero into 32 bits, saturating; anything that
    // is not a finite number reads as 0. `problem` says what was wrong, if anything.
    static int32_t ToInt32(const RemoteValue& v, std::string* problem);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // The first quit on a device is reported from here too: this object lives the whole run.
    void OnApplicationQuit() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void LoadCached();
    void OnDependencies(DependencyStatus s);
    void OnFetched(FetchTaskOutcome outcome);
    void ApplyValues();
    RemoteConfigService* Service() const;
    int32_t ReadInt(const char* key);
    std::string ReadJsonText(const char* key, const std::string& cached);
};

}  // namespace sl
