#pragma once
// The rewarded video's listeners on the secondary network, shared by both mediation types that
// keep one under a single ad unit: a loaded video resets the retry count, a failed load is tried
// again after the growing delay, a closed or failed video clears the showing flag and loads the
// next one, and the reward goes to the request the video was shown for.
//
// What differs between the two owners (what a loaded video's revenue feeds, how paid revenue is
// reported, which request a reward without a placement label belongs to) comes in as callbacks.
// Every listener is wrapped by the owner's relay, so it runs on the main thread.
#include <cstdint>
#include <functional>

namespace sl {

class Component;
class MainThreadRelay;
class MaxNetwork;
struct MaxAdEvents;
struct MaxAdInfo;

struct MaxRewardedWiring {
    Component* owner = nullptr;  // runs the delayed retry; the retry dies with it
    MainThreadRelay* relay = nullptr;
    int32_t* retryAttempt = nullptr;                    // failed loads in a row, reset by a load
    std::function<void()> load;                         // asks the network for the next video now
    std::function<void(const MaxAdInfo&)> loaded;       // after the retry count is reset
    std::function<void(const MaxAdInfo&)> revenuePaid;  // an impression's reported revenue
    std::function<uint64_t()> currentShow;  // the request a reward without a label belongs to
};

MaxAdEvents MaxRewardedEvents(const MaxRewardedWiring& w);

}  // namespace sl
