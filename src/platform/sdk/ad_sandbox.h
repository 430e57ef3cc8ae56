#pragma once
// The stand-in ad networks of a run and what they share: the behaviour profile, the record of
// calls and events, a clock-driven schedule of pending events, the worker thread that raises
// them, and which full-screen ad (if any) is on screen.
//
// Time: events fall due on the engine's real-time clock (the virtual clock when headless), so
// an ad's watch time passes with the frames of the run. Due events are raised on the worker
// thread at the end of each frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdk/sandbox_profile.h"
#include "platform/sdk/sdk_recorder.h"
#include "platform/sdk/sdk_worker.h"

namespace sl {

class MaxNetwork;
class AdmobNetwork;

// The full-screen ad on screen, for the desktop overlay and tests.
struct ShownAd {
    std::string network;  // "max" or "admob"
    std::string kind;     // "interstitial", "rewarded", "appOpen"
    std::string unit;
    double startedAt = 0;     // real seconds
    double watchSeconds = 0;  // how long until it closes by itself (never, for a stuck ad)
    bool closesByItself = true;
    uint64_t token = 0;
    std::function<void()> closeJob;  // raises the close (worker thread)
};

class AdSandbox : public EngineSystem {
  public:
    AdSandbox(Engine& engine, SandboxProfile profile);
    ~AdSandbox() override;

    MaxNetwork& max() { return *max_; }
    AdmobNetwork& admob() { return *admob_; }
    SdkRecorder& recorder() { return recorder_; }
    const SandboxProfile& profile() const { return profile_; }
    Engine& engine() { return engine_; }

    // ---- used by the networks (main thread) ----
    double Now() const;
    // `job` runs on the worker thread once `delaySeconds` of real time have passed.
    void Schedule(double delaySeconds, std::function<void()> job, uint64_t showToken = 0);
    void Record(std::string network, std::string type, std::string name, std::string unit,
                std::string detail = {});
    // The outcome of a load; `revenue` (when given) gets what the fill pays for one impression.
    LoadOutcome NextLoadOutcome(const SandboxUnitProfile& u, int loadIndex,
                                double* revenue = nullptr);
    ShowOutcome NextShowOutcome(const SandboxUnitProfile& u, int showIndex);
    double WatchSeconds(std::string_view kind) const;

    // One full-screen ad at a time, across both networks.
    std::optional<ShownAd> Shown() const;
    uint64_t BeginShow(ShownAd ad);
    void EndShow(uint64_t token);
    // The player closes the ad on screen (the overlay's close button): whatever it still had to
    // report (a reward not yet earned) is dropped and the close is raised now.
    bool CloseShown();
    void SetCloseJob(uint64_t token, std::function<void()> job);
    // Schedules what a shown full-screen ad does for its outcome: the reward (rewarded ads
    // only) and the close, after `watchSeconds`, in the order each outcome calls for.
    void ScheduleShowOutcome(ShowOutcome outcome, bool rewarded, double watchSeconds,
                             const std::function<void()>& reward,
                             const std::function<void()>& closed, uint64_t showToken);

    // Raises every event that is due now (the frame does this at its end).
    void DeliverDue();
    void OnEndOfFrame(Engine&) override { DeliverDue(); }
    bool OnWorkerThread() const { return worker_.OnWorkerThread(); }

  private:
    struct Pending {
        double due;
        uint64_t seq;
        std::function<void()> job;
        uint64_t showToken;
    };

    Engine& engine_;
    SandboxProfile profile_;
    SdkRecorder recorder_;
    mutable std::mutex mutex_;
    std::vector<Pending> pending_;
    uint64_t nextSeq_ = 0;
    uint64_t nextShowToken_ = 0;
    std::optional<ShownAd> shown_;
    std::mt19937_64 rng_;
    SdkWorker worker_;
    std::unique_ptr<MaxNetwork> max_;
    std::unique_ptr<AdmobNetwork> admob_;
};

}  // namespace sl
