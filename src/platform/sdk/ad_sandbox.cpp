/*
 * Keeps one time-ordered queue of jobs for both ad networks and decides, from the profile's
 * scripts or a seeded generator, how loads and shows turn out. The networks queue work through
 * Schedule, and each frame's end calls DeliverDue, which hands the due jobs to the worker.
 * BeginShow gives each full-screen ad a token, which EndShow, SetCloseJob and CloseShown use to
 * act on that show alone. One mutex guards the queue, the shown ad and the generator.
 */
#include "platform/sdk/ad_sandbox.h"

#include <algorithm>
#include <cmath>

#include "platform/sdk/admob_network.h"
#include "platform/sdk/max_network.h"

namespace sl {

// The generator is seeded from the member `profile_`, since the parameter has been moved from by
// then.
AdSandbox::AdSandbox(Engine& engine, SandboxProfile profile)
    : engine_(engine), profile_(std::move(profile)), rng_(profile_.seed) {
    max_ = std::make_unique<MaxNetwork>(*this);
    admob_ = std::make_unique<AdmobNetwork>(*this);
}

AdSandbox::~AdSandbox() = default;

double AdSandbox::Now() const {
    return engine_.time().unscaledTime;
}

// A negative delay counts as zero. The sequence number keeps jobs due at the same moment in the
// order they were scheduled.
void AdSandbox::Schedule(double delaySeconds, std::function<void()> job, uint64_t showToken) {
    std::lock_guard lock(mutex_);
    pending_.push_back(
        Pending{Now() + std::max(0.0, delaySeconds), nextSeq_++, std::move(job), showToken});
}

void AdSandbox::SetCloseJob(uint64_t token, std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (shown_ && shown_->token == token) shown_->closeJob = std::move(job);
}

// Works for a stuck ad too, as the close job is set whatever the outcome. The new close carries
// token 0, which belongs to no show.
bool AdSandbox::CloseShown() {
    std::lock_guard lock(mutex_);
    if (!shown_ || !shown_->closeJob) return false;
    uint64_t token = shown_->token;
    std::erase_if(pending_, [token](const Pending& p) { return p.showToken == token; });
    pending_.push_back(Pending{Now(), nextSeq_++, shown_->closeJob, 0});
    shown_->closeJob = nullptr;  // one close per show
    return true;
}

void AdSandbox::Record(std::string network, std::string type, std::string name, std::string unit,
                       std::string detail) {
    recorder_.Add(SdkRecord{Now(), std::move(network), std::move(type), std::move(name),
                            std::move(unit), std::move(detail)});
}

// A script entry decides the load and pays the flat `u.revenue`, without using up a random draw.
// Past the script, the fill rate is rolled first, then a bid is drawn around `u.ecpm`.
LoadOutcome AdSandbox::NextLoadOutcome(const SandboxUnitProfile& u, int loadIndex,
                                       double* revenue) {
    if (revenue) *revenue = u.revenue;
    if (loadIndex >= 0 && size_t(loadIndex) < u.script.size()) return u.script[size_t(loadIndex)];
    std::lock_guard lock(mutex_);
    double roll = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
    if (roll >= u.fillRate) return LoadOutcome::NoFill;
    if (u.ecpm <= 0) return LoadOutcome::Fill;
    // With an ecpm of 10, a spread of 0.5 and a draw of 1, the bid is 10 × e^0.5 ≈ 16.49, which
    // pays about 0.0165 per impression.
    double bid = u.ecpm * std::exp(u.ecpmSpread * std::normal_distribution<double>(0.0, 1.0)(rng_));
    if (bid < u.floor) return LoadOutcome::NoFill;  // nobody bids as high as the floor
    if (revenue) *revenue = bid / 1000.0;
    return LoadOutcome::Fill;
}

ShowOutcome AdSandbox::NextShowOutcome(const SandboxUnitProfile& u, int showIndex) {
    if (showIndex >= 0 && size_t(showIndex) < u.showScript.size())
        return u.showScript[size_t(showIndex)];
    return u.show;
}

double AdSandbox::WatchSeconds(std::string_view kind) const {
    if (kind == "rewarded") return profile_.watchRewardedSeconds;
    if (kind == "appOpen") return profile_.watchAppOpenSeconds;
    return profile_.watchInterstitialSeconds;
}

std::optional<ShownAd> AdSandbox::Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

// Replaces whatever was shown, so callers check Shown() first. Tokens start at 1, leaving 0 for
// jobs tied to no show.
uint64_t AdSandbox::BeginShow(ShownAd ad) {
    std::lock_guard lock(mutex_);
    ad.token = ++nextShowToken_;
    shown_ = ad;
    return ad.token;
}

void AdSandbox::EndShow(uint64_t token) {
    std::lock_guard lock(mutex_);
    // The token check keeps a late close of an older ad from clearing a newer one.
    if (shown_ && shown_->token == token) shown_.reset();
}

void AdSandbox::DeliverDue() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        double now = Now();
        std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        auto split = std::find_if(pending_.begin(), pending_.end(),
                                  [now](const Pending& p) { return p.due > now + 1e-9; });
        for (auto it = pending_.begin(); it != split; ++it) due.push_back(std::move(it->job));
        pending_.erase(pending_.begin(), split);
    }
    // Run after the lock is released, because the jobs themselves call Schedule and EndShow, which
    // take the same mutex. What they schedule waits for a later delivery, even at zero delay.
    worker_.RunBatch(std::move(due));
}

void AdSandbox::ScheduleShowOutcome(ShowOutcome outcome, bool rewarded, double watch,
                                    const std::function<void()>& reward,
                                    const std::function<void()>& closed, uint64_t token) {
    // With a watch time of 5, DuplicateReward rewards at 5 and 5.05 and closes at 5.1, while
    // RewardAfterClose closes at 5 and rewards at 5.5.
    switch (outcome) {
        case ShowOutcome::Complete:
            if (rewarded) Schedule(watch, reward, token);
            Schedule(watch, closed, token);
            break;
        case ShowOutcome::Skip:
            Schedule(watch, closed, token);
            break;
        case ShowOutcome::RewardAfterClose:
            Schedule(watch, closed, token);
            if (rewarded) Schedule(watch + 0.5, reward, token);
            break;
        case ShowOutcome::DuplicateReward:
            if (rewarded) {
                Schedule(watch, reward, token);
                Schedule(watch + 0.05, reward, token);
            }
            Schedule(watch + 0.1, closed, token);
            break;
        case ShowOutcome::NeverCloses:
        case ShowOutcome::DisplayFailure:
            break;
    }
}

}  // namespace sl
