#pragma once
// The secondary network's listeners for the two full-screen ads, shared by both mediation types
// that keep each under a single ad unit: a loaded ad resets the retry count, a failed load is
// tried again after the growing delay, a closed ad (or one that failed to show) clears the
// showing flag and loads the next one, and a rewarded video's reward goes to the request it was
// shown for.
//
// What differs between the two owners (what a loaded ad's revenue feeds, how paid revenue is
// reported, which request a reward without a placement label belongs to) comes in as callbacks.
// Every listener is wrapped by the owner's relay, so it runs on the main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace sl {

class AdsControl;
class Component;
class MainThreadRelay;
class MaxNetwork;
struct MaxAdEvents;
struct MaxAdInfo;

struct MaxFullScreenWiring {
    MaxFullScreenWiring(Component& owning, MainThreadRelay& mainThread, int32_t& failures,
                        std::function<void()> loadNext)
        : owner(&owning), relay(&mainThread), retryAttempt(&failures), load(std::move(loadNext)) {}

    Component* owner = nullptr;  // runs the delayed retry; the retry dies with it
    MainThreadRelay* relay = nullptr;
    int32_t* retryAttempt = nullptr;                    // failed loads in a row, reset by a load
    std::function<void()> load;                         // asks the network for the next ad now
    std::function<void(const MaxAdInfo&)> loaded;       // after the retry count is reset
    std::function<void(const MaxAdInfo&)> revenuePaid;  // an impression's reported revenue
    std::function<uint64_t()> currentShow;  // rewarded: the request a reward without a label
                                            // belongs to
};

MaxAdEvents MaxInterstitialEvents(const MaxFullScreenWiring& w);
MaxAdEvents MaxRewardedEvents(const MaxFullScreenWiring& w);
// The app-open ad's listeners: a closed ad (or one that failed to show) clears the showing flag
// and loads the next one; a failed load is tried again after the growing delay. Its failure
// count is never reset, not even by a fill: that delay only ever grows to its longest.
// `loaded` and `currentShow` are not used.
MaxAdEvents MaxAppOpenEvents(const MaxFullScreenWiring& w);

// Creates the banner under `unit` at the bottom, adaptive and hidden, its paid revenue reported
// through `revenuePaid`.
void CreateMaxBanner(MaxNetwork& max, MainThreadRelay& relay, const std::string& unit,
                     std::function<void(const MaxAdInfo&)> revenuePaid);

// What a mediation led by the secondary network sets up once that network's SDK is up, in this
// order: the app-open, interstitial and rewarded units, then the banner only when the banners
// are this network's (banner type 0), which then may show.
struct MaxUnitSetUps {
    std::function<void()> appOpen, interstitial, rewarded, banner;
};
void SetUpMaxUnits(AdsControl* control, const MaxUnitSetUps& s);

}  // namespace sl
