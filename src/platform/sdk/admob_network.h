#pragma once
// Stand-in for the challenger ad network's client library: start-up with a completion,
// full-screen ads (interstitial, rewarded, app-open) loaded per ad unit into ad objects that
// can show once, native ads and banner views. Completions and ad events are raised on the
// network's worker thread (see AdSandbox).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sl {

class AdSandbox;
class AdmobNetwork;

struct AdmobError {
    int32_t code = 0;
    std::string message;
};

// A paid event: the value of one impression in micro-units of the currency.
struct AdmobAdValue {
    int64_t valueMicros = 0;
    std::string currencyCode = "USD";
};

struct AdmobReward {
    std::string type = "coins";
    double amount = 1;
};

struct AdmobFullScreenEvents {
    std::function<void(const AdmobAdValue&)> onPaid;
    std::function<void()> onImpressionRecorded;
    std::function<void()> onClicked;
    std::function<void()> onFullScreenOpened;
    std::function<void()> onFullScreenClosed;
    std::function<void(const AdmobError&)> onFullScreenFailed;
};

enum class AdmobFormat { Interstitial, Rewarded, AppOpen };

class AdmobFullScreenAd : public std::enable_shared_from_this<AdmobFullScreenAd> {
  public:
    AdmobFullScreenAd(AdmobNetwork& network, AdmobFormat format, std::string unit, double revenue,
                      int showIndex);
    AdmobFormat format() const { return format_; }
    const std::string& unit() const { return unit_; }

    void SetEvents(AdmobFullScreenEvents events);
    // Loaded, not yet shown and not destroyed.
    bool CanShowAd() const;
    void Show();
    // Rewarded ads: `onReward` is called (on the network thread) once the reward is earned.
    void Show(std::function<void(const AdmobReward&)> onReward);
    void Destroy();
    bool Destroyed() const;
    // A description of the response for the log; the unit id appears masked.
    std::string ResponseInfo() const;

  private:
    friend class AdmobNetwork;
    AdmobFullScreenEvents Events() const;

    AdmobNetwork& network_;
    AdmobFormat format_;
    std::string unit_;
    double revenue_;  // currency units for one impression
    mutable std::mutex mutex_;
    AdmobFullScreenEvents events_;
    bool shown_ = false;
    bool destroyed_ = false;
    int showIndex_;
};

struct AdmobNativeAssets {
    std::string headline, body, callToAction, advertiser;
    std::string adChoicesLogo;                    // picture of the ad-choices mark ("" for none)
    int adChoicesWidth = 0, adChoicesHeight = 0;  // its size in pixels
    std::vector<std::string> images;              // pictures of the ad
};

class AdmobNativeAd {
  public:
    AdmobNativeAd(AdmobNetwork& network, std::string unit, double revenue,
                  AdmobNativeAssets assets);
    const std::string& unit() const { return unit_; }
    const AdmobNativeAssets& assets() const { return assets_; }
    void SetOnPaid(std::function<void(const AdmobAdValue&)> fn);
    // The objects that show the ad's parts ("headline", "body", "callToAction", "adChoices",
    // "image"), so that a tap on one counts as a click on the ad.
    void RegisterView(const std::string& role, const std::string& viewName);
    bool HasView(const std::string& role) const;
    // The ad was on screen: the impression is counted and paid.
    void RecordImpression();
    void Destroy();
    bool Destroyed() const;

  private:
    AdmobNetwork& network_;
    std::string unit_;
    double revenue_;
    AdmobNativeAssets assets_;
    mutable std::mutex mutex_;
    std::function<void(const AdmobAdValue&)> onPaid_;
    std::map<std::string, std::string> views_;
    bool impressed_ = false;
    bool destroyed_ = false;
};

enum class AdmobBannerPosition { Bottom, Top };

struct AdmobBannerEvents {
    std::function<void()> onLoaded;
    std::function<void(const AdmobError&)> onLoadFailed;
    std::function<void(const AdmobAdValue&)> onPaid;
    std::function<void()> onImpressionRecorded;
    std::function<void()> onClicked;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
};

class AdmobBannerView : public std::enable_shared_from_this<AdmobBannerView> {
  public:
    AdmobBannerView(AdmobNetwork& network, std::string unit, AdmobBannerPosition position,
                    bool collapsible);
    const std::string& unit() const { return unit_; }
    bool collapsible() const { return collapsible_; }
    AdmobBannerPosition position() const { return position_; }
    void SetEvents(AdmobBannerEvents events);
    // Loads with a request that may carry extra parameters ("collapsible" = "bottom").
    void LoadAd(const std::map<std::string, std::string>& extras = {});
    std::map<std::string, std::string> LastRequestExtras() const;
    void Show();
    void Hide();
    void Destroy();
    bool IsLoaded() const;
    bool IsVisible() const;

  private:
    AdmobNetwork& network_;
    std::string unit_;
    AdmobBannerPosition position_;
    bool collapsible_;
    mutable std::mutex mutex_;
    AdmobBannerEvents events_;
    std::map<std::string, std::string> extras_;
    bool loading_ = false, loaded_ = false, visible_ = false, destroyed_ = false;
    int loads_ = 0;
    double revenue_ = 0;  // what the loaded banner pays for one impression
    uint64_t shows_ = 0;  // each show starts a new run of impressions
    // While shown and loaded: an impression after `delay`, paid, then one every refresh.
    void Pay(uint64_t show, double delay);
    void PayNow(uint64_t show);  // network thread
};

using AdmobFullScreenLoadCallback =
    std::function<void(std::shared_ptr<AdmobFullScreenAd>, std::optional<AdmobError>)>;
using AdmobNativeLoadCallback =
    std::function<void(std::shared_ptr<AdmobNativeAd>, std::optional<AdmobError>)>;

class AdmobNetwork {
  public:
    explicit AdmobNetwork(AdSandbox& sandbox);

    void Initialize(std::function<void()> onComplete);
    bool IsInitialized() const;

    // Each load asks with a fresh request; the callback gets the ad or the reason for none.
    void LoadInterstitial(const std::string& unit, AdmobFullScreenLoadCallback cb);
    void LoadRewarded(const std::string& unit, AdmobFullScreenLoadCallback cb);
    void LoadAppOpen(const std::string& unit, AdmobFullScreenLoadCallback cb);
    void LoadNative(const std::string& unit, AdmobNativeLoadCallback cb);
    std::shared_ptr<AdmobBannerView> CreateBanner(const std::string& unit,
                                                  AdmobBannerPosition position, bool collapsible);

    AdSandbox& sandbox() { return sandbox_; }

  private:
    friend class AdmobFullScreenAd;
    friend class AdmobBannerView;
    void LoadFullScreen(AdmobFormat format, const std::string& unit,
                        AdmobFullScreenLoadCallback cb);
    void ShowFullScreen(const std::shared_ptr<AdmobFullScreenAd>& ad,
                        std::function<void(const AdmobReward&)> onReward);
    // Decides a load's outcome and its latency; counts loads per unit for scripted outcomes.
    std::optional<AdmobError> DecideLoad(const char* kind, const std::string& unit, double& latency,
                                         double& revenue, int& showIndex);

    AdSandbox& sandbox_;
    mutable std::mutex mutex_;
    bool initStarted_ = false;
    bool initialized_ = false;
    std::map<std::string, int> loads_;  // by "kind/unit"
    std::map<std::string, int> shows_;
};

const char* AdmobFormatName(AdmobFormat f);

}  // namespace sl
