#pragma once
// Stand-in for the primary ad network's client library: an SDK key and start-up, then
// interstitial, rewarded and app-open ad units that load, report ready and show, and one banner
// per unit. Events are raised on the network's worker thread (see AdSandbox); listeners that
// touch game state must hand the work to the main thread themselves.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace sl {

class AdSandbox;

// What the network tells about a loaded or shown ad.
struct MaxAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;     // "INTER", "REWARDED", "APPOPEN", "BANNER"
    std::string networkName;  // the demand source that filled it
    std::string placement;
    double revenue = 0;  // currency units for this one impression
};

enum class MaxErrorCode : int32_t {
    NoFill = 204,
    NetworkError = -1000,
    SdkNotInitialized = -5,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    DisplayFailed = -4205,
};
std::string_view MaxErrorCodeName(MaxErrorCode code);

struct MaxReward {
    std::string label = "coins";
    int32_t amount = 1;
};

// Listeners for one ad kind; any may be empty.
struct MaxAdEvents {
    std::function<void(const std::string& unit, const MaxAdInfo&)> onLoaded;
    std::function<void(const std::string& unit, MaxErrorCode)> onLoadFailed;
    std::function<void(const std::string& unit, const MaxAdInfo&)> onDisplayed;
    std::function<void(const std::string& unit, MaxErrorCode, const MaxAdInfo&)> onDisplayFailed;
    std::function<void(const std::string& unit, const MaxAdInfo&)> onHidden;
    std::function<void(const std::string& unit, const MaxAdInfo&)> onClicked;
    std::function<void(const std::string& unit, const MaxAdInfo&)> onRevenuePaid;
    std::function<void(const std::string& unit, const MaxReward&, const MaxAdInfo&)>
        onRewardReceived;
};

enum class MaxBannerPosition { BottomCenter, TopCenter };

class MaxNetwork {
  public:
    explicit MaxNetwork(AdSandbox& sandbox);

    void SetSdkKey(const std::string& key);
    void SetOnSdkInitialized(std::function<void()> fn);
    void InitializeSdk();
    bool IsInitialized() const;

    void SetInterstitialEvents(MaxAdEvents e);
    void SetRewardedEvents(MaxAdEvents e);
    void SetAppOpenEvents(MaxAdEvents e);
    void SetBannerEvents(MaxAdEvents e);

    void LoadInterstitial(const std::string& unit) { Load(Kind::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) const {
        return IsReady(Kind::Interstitial, unit);
    }
    void ShowInterstitial(const std::string& unit) { Show(Kind::Interstitial, unit); }
    void LoadRewardedAd(const std::string& unit) { Load(Kind::Rewarded, unit); }
    bool IsRewardedAdReady(const std::string& unit) const { return IsReady(Kind::Rewarded, unit); }
    // `placement` labels this one show; the network hands it back in the ad info of the show's
    // events (the reward included), so a late event can be matched to its show.
    void ShowRewardedAd(const std::string& unit, const std::string& placement = "") {
        Show(Kind::Rewarded, unit, placement);
    }
    void LoadAppOpenAd(const std::string& unit) { Load(Kind::AppOpen, unit); }
    bool IsAppOpenAdReady(const std::string& unit) const { return IsReady(Kind::AppOpen, unit); }
    void ShowAppOpenAd(const std::string& unit) { Show(Kind::AppOpen, unit); }

    // The banner loads as soon as it is created and stays hidden until shown.
    void CreateBanner(const std::string& unit, MaxBannerPosition position);
    void SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                 const std::string& value);
    void ShowBanner(const std::string& unit);
    void HideBanner(const std::string& unit);
    bool IsBannerVisible(const std::string& unit) const;
    bool IsBannerLoaded(const std::string& unit) const;
    // The unit of a loaded banner that is shown now, or "" when none is.
    std::string VisibleBanner() const;

  private:
    enum class Kind { Interstitial, Rewarded, AppOpen };
    struct UnitState {
        bool loading = false;
        bool loaded = false;
        MaxAdInfo info;
        int loads = 0;  // loads started, for the scripted outcomes
        int shows = 0;
    };
    struct BannerState {
        bool created = false, loaded = false, visible = false;
        int loads = 0;
        uint64_t shows = 0;  // each show starts a new run of impressions
        std::map<std::string, std::string> extras;
    };

    void Load(Kind kind, const std::string& unit);
    bool IsReady(Kind kind, const std::string& unit) const;
    void Show(Kind kind, const std::string& unit, const std::string& placement = "");
    MaxAdEvents EventsOf(Kind kind) const;
    // While the banner stays shown and loaded: an impression now-plus-`delay`, paid, then one
    // every refresh period.
    void PayBanner(const std::string& unit, uint64_t show, double delay);
    void RaiseHidden(Kind kind, const std::string& unit, const MaxAdInfo& info, uint64_t token);
    static const char* KindName(Kind k);
    static const char* FormatName(Kind k);
    static std::string CallName(const char* verb, Kind k);

    AdSandbox& sandbox_;
    mutable std::mutex mutex_;  // state is read on the main thread, changed by due events
    std::string sdkKey_;
    bool initStarted_ = false;
    bool initialized_ = false;
    std::function<void()> onInitialized_;
    MaxAdEvents events_[3];
    MaxAdEvents bannerEvents_;
    std::map<std::pair<Kind, std::string>, UnitState> units_;
    std::map<std::string, BannerState> banners_;
};

}  // namespace sl
