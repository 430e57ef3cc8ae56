#pragma once
// Every call the game makes into an outside-service stand-in, and every event the stand-in
// raises, in order, for tests and scenario checks. Thread-safe: events are recorded on the
// stand-ins' worker thread.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

struct SdkRecord {
    double time = 0;      // real seconds of the engine clock
    std::string network;  // "max", "admob", "toast"
    std::string type;     // "call" or "event"
    std::string name;     // "LoadInterstitial", "onAdLoaded", ...
    std::string unit;     // the ad unit, in full (records never reach the log)
    std::string detail;   // outcome, revenue, error
};

class SdkRecorder {
  public:
    void Add(SdkRecord r);
    std::vector<SdkRecord> Records() const;
    // Records matching every non-empty filter.
    size_t Count(std::string_view network, std::string_view type, std::string_view name,
                 std::string_view unit = {}) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<SdkRecord> records_;
};

}  // namespace sl
