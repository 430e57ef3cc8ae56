/*
 * Simulates an ad network on top of AdSandbox, which supplies the profiles, the outcomes, the
 * clock and the scheduled jobs. Full-screen ads go through Load, IsReady and Show with state kept
 * per kind and unit; banners have their own state per unit and pay repeatedly while visible. Calls
 * change state under mutex_ and schedule a job, and the job updates state, records the event and
 * calls the listener with the lock released. InitializeSdk has to complete before a load can
 * succeed, and each full-screen ad needs a new Load after its Show.
 */
#include "platform/sdk/max_network.h"

#include <cstdio>

#include "platform/sdk/ad_sandbox.h"

namespace sl {
namespace {

constexpr const char* kNet = "max";

// Six decimals keep small amounts readable: 0.0025 becomes "revenue=0.002500".
std::string Revenue(double r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "revenue=%.6f", r);
    return buf;
}

}  // namespace

std::string_view MaxErrorCodeName(MaxErrorCode code) {
    switch (code) {
        case MaxErrorCode::NoFill:
            return "NoFill";
        case MaxErrorCode::NetworkError:
            return "NetworkError";
        case MaxErrorCode::SdkNotInitialized:
            return "SdkNotInitialized";
        case MaxErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case MaxErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case MaxErrorCode::DisplayFailed:
            return "DisplayFailed";
    }
    return "Unspecified";
}

MaxNetwork::MaxNetwork(AdSandbox& sandbox) : sandbox_(sandbox) {}

// These names are the keys for the unit profiles and watch times, so they must match what the
// sandbox looks up.
const char* MaxNetwork::KindName(Kind k) {
    switch (k) {
        case Kind::Interstitial:
            return "interstitial";
        case Kind::Rewarded:
            return "rewarded";
        case Kind::AppOpen:
            return "appOpen";
    }
    return "?";
}

const char* MaxNetwork::FormatName(Kind k) {
    switch (k) {
        case Kind::Interstitial:
            return "INTER";
        case Kind::Rewarded:
            return "REWARDED";
        case Kind::AppOpen:
            return "APPOPEN";
    }
    return "?";
}

// The pattern is uneven: "Load" gives "LoadInterstitial" but "LoadRewardedAd" and "LoadAppOpenAd".
std::string MaxNetwork::CallName(const char* verb, Kind k) {
    switch (k) {
        case Kind::Interstitial:
            return std::string(verb) + "Interstitial";
        case Kind::Rewarded:
            return std::string(verb) + "RewardedAd";
        case Kind::AppOpen:
            return std::string(verb) + "AppOpenAd";
    }
    return verb;
}

// The log tells only whether a key was given, not the key itself.
void MaxNetwork::SetSdkKey(const std::string& key) {
    sandbox_.Record(kNet, "call", "SetSdkKey", "", key.empty() ? "empty" : "set");
    std::lock_guard lock(mutex_);
    sdkKey_ = key;
}

void MaxNetwork::SetOnSdkInitialized(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    onInitialized_ = std::move(fn);
}

void MaxNetwork::InitializeSdk() {
    sandbox_.Record(kNet, "call", "InitializeSdk", "");
    {
        std::lock_guard lock(mutex_);
        // A repeated call is recorded but starts nothing. This also holds after a failing
        // start-up, which leaves initialized_ false.
        if (initStarted_) return;
        initStarted_ = true;
    }
    const SandboxInitProfile& p = sandbox_.profile().max;
    if (p.fails) return;  // never reports back, as with no connection at all
    sandbox_.Schedule(p.latencySeconds, [this] {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            initialized_ = true;
            // The listener is read when start-up completes, so one set after InitializeSdk but
            // before that moment is still called. It runs outside the lock, so it can call Load or
            // another method that takes mutex_.
            fn = onInitialized_;
        }
        sandbox_.Record(kNet, "event", "onSdkInitialized", "");
        if (fn) fn();
    });
}

bool MaxNetwork::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

// Each setter replaces the whole set of listeners for its kind. Jobs already scheduled use the new
// set, because they fetch it when they run.
void MaxNetwork::SetInterstitialEvents(MaxAdEvents e) {
    std::lock_guard lock(mutex_);
    events_[int(Kind::Interstitial)] = std::move(e);
}
void MaxNetwork::SetRewardedEvents(MaxAdEvents e) {
    std::lock_guard lock(mutex_);
    events_[int(Kind::Rewarded)] = std::move(e);
}
void MaxNetwork::SetAppOpenEvents(MaxAdEvents e) {
    std::lock_guard lock(mutex_);
    events_[int(Kind::AppOpen)] = std::move(e);
}
void MaxNetwork::SetBannerEvents(MaxAdEvents e) {
    std::lock_guard lock(mutex_);
    bannerEvents_ = std::move(e);
}

// Returns a copy, so that the caller can invoke a listener after the lock is released.
MaxAdEvents MaxNetwork::EventsOf(Kind kind) const {
    std::lock_guard lock(mutex_);
    return events_[int(kind)];
}

// Each call ends in one of four ways: an immediate failure, nothing because a load is running, a
// repeated onAdLoaded for an ad already held, or a new load. Results come from scheduled jobs, not
// from inside the call.
void MaxNetwork::Load(Kind kind, const std::string& unit) {
    sandbox_.Record(kNet, "call", CallName("Load", kind), unit);
    const SandboxUnitProfile& prof = sandbox_.profile().Unit(kNet, KindName(kind), unit);
    int loadIndex = 0;
    {
        std::lock_guard lock(mutex_);
        UnitState& st = units_[{kind, unit}];
        if (!initialized_ || unit.empty()) {
            // Nothing can load before start-up or without a unit: fail at once, as the library
            // does.
        } else if (st.loading) {
            return;  // one load at a time per unit; the running one will report
        } else if (st.loaded) {
            // The ad in hand is announced again with its stored info. No new load is counted, so
            // the sequence of scripted outcomes does not move on.
            MaxAdInfo info = st.info;
            sandbox_.Schedule(0, [this, kind, unit, info] {
                sandbox_.Record(kNet, "event", "onAdLoaded", unit, Revenue(info.revenue));
                if (auto fn = EventsOf(kind).onLoaded) fn(unit, info);
            });
            return;
        } else {
            // Flag and index change under one lock, so two threads cannot both start a load for
            // the same unit. The index is the count before this load.
            st.loading = true;
            loadIndex = st.loads++;
        }
        // The same test as the empty branch above, which keeps this case away from the loading and
        // loaded checks. An empty unit gives NetworkError even when start-up is missing as well.
        if (!initialized_ || unit.empty()) {
            MaxErrorCode code =
                unit.empty() ? MaxErrorCode::NetworkError : MaxErrorCode::SdkNotInitialized;
            sandbox_.Schedule(0, [this, kind, unit, code] {
                sandbox_.Record(kNet, "event", "onAdLoadFailed", unit,
                                std::string(MaxErrorCodeName(code)));
                if (auto fn = EventsOf(kind).onLoadFailed) fn(unit, code);
            });
            return;
        }
    }
    // Starts from the profile's value. NextLoadOutcome receives its address and may change it, so
    // the info is built only afterwards.
    double revenue = prof.revenue;
    LoadOutcome outcome = sandbox_.NextLoadOutcome(prof, loadIndex, &revenue);
    MaxAdInfo info{unit, FormatName(kind), "SandboxDemand", "", revenue};
    sandbox_.Schedule(prof.latencySeconds, [this, kind, unit, outcome, info] {
        {
            std::lock_guard lock(mutex_);
            // State changes before the listener runs: onLoaded then finds IsReady true, and an
            // onLoadFailed listener can call Load again without being turned away by the loading
            // flag.
            UnitState& st = units_[{kind, unit}];
            st.loading = false;
            st.loaded = outcome == LoadOutcome::Fill;
            if (st.loaded) st.info = info;
        }
        MaxAdEvents ev = EventsOf(kind);
        if (outcome == LoadOutcome::Fill) {
            sandbox_.Record(kNet, "event", "onAdLoaded", unit, Revenue(info.revenue));
            if (ev.onLoaded) ev.onLoaded(unit, info);
        } else {
            MaxErrorCode code =
                outcome == LoadOutcome::NoFill ? MaxErrorCode::NoFill : MaxErrorCode::NetworkError;
            sandbox_.Record(kNet, "event", "onAdLoadFailed", unit,
                            std::string(MaxErrorCodeName(code)));
            if (ev.onLoadFailed) ev.onLoadFailed(unit, code);
        }
    });
}

bool MaxNetwork::IsReady(Kind kind, const std::string& unit) const {
    std::lock_guard lock(mutex_);
    // Looks up without inserting, so asking about an unknown unit gives false and leaves no entry
    // behind.
    auto it = units_.find({kind, unit});
    return initialized_ && it != units_.end() && it->second.loaded;
}

void MaxNetwork::RaiseHidden(Kind kind, const std::string& unit, const MaxAdInfo& info,
                             uint64_t token) {
    // The show ends before the listener is told, so that a listener which shows another ad at once
    // is not refused because of this one.
    sandbox_.EndShow(token);
    sandbox_.Record(kNet, "event", "onAdHidden", unit);
    if (auto fn = EventsOf(kind).onHidden) fn(unit, info);
}

// Claims the loaded ad under the lock, asks the sandbox how the show goes, then schedules the
// events. A refusal or display failure reports onAdDisplayFailed and ends there; otherwise display
// and payment come first, and the reward and hidden jobs are handed to the sandbox to time.
void MaxNetwork::Show(Kind kind, const std::string& unit, const std::string& placement) {
    sandbox_.Record(kNet, "call", CallName("Show", kind), unit);
    const SandboxUnitProfile& prof = sandbox_.profile().Unit(kNet, KindName(kind), unit);
    MaxAdInfo info;
    int showIndex = 0;
    std::optional<MaxErrorCode> refused;
    {
        std::lock_guard lock(mutex_);
        UnitState& st = units_[{kind, unit}];
        // A missing ad is reported ahead of a busy screen. When another ad is showing, this one
        // stays loaded and can be shown later.
        if (!st.loaded) {
            refused = MaxErrorCode::FullscreenAdNotReady;
        } else if (sandbox_.Shown()) {
            refused = MaxErrorCode::FullscreenAdAlreadyShowing;
        } else {
            st.loaded = false;  // an ad is shown once; the game loads the next
            info = st.info;
            // Set on the copy for this show only; the stored info keeps its own placement.
            if (!placement.empty()) info.placement = placement;
            showIndex = st.shows++;
        }
    }
    // Serves both refusals and failed displays. It goes through the schedule, so the listener is
    // not called from inside Show.
    auto displayFailed = [this, kind, unit](MaxErrorCode code, MaxAdInfo i) {
        sandbox_.Schedule(0, [this, kind, unit, code, i] {
            sandbox_.Record(kNet, "event", "onAdDisplayFailed", unit,
                            std::string(MaxErrorCodeName(code)));
            if (auto fn = EventsOf(kind).onDisplayFailed) fn(unit, code, i);
        });
    };
    if (refused) {
        // No ad was used, so the info carries only unit and format, with zero revenue.
        displayFailed(*refused, MaxAdInfo{unit, FormatName(kind), "", "", 0});
        return;
    }
    ShowOutcome outcome = sandbox_.NextShowOutcome(prof, showIndex);
    sandbox_.Record(kNet, "call", "ShowOutcome", unit, std::string(ShowOutcomeName(outcome)));
    // The ad was already used up above, so a failed display also needs a new Load.
    if (outcome == ShowOutcome::DisplayFailure) {
        displayFailed(MaxErrorCode::DisplayFailed, info);
        return;
    }
    double watch = sandbox_.WatchSeconds(KindName(kind));
    // A skip can only shorten the show: with skipSeconds at 5, a watch time of 30 becomes 5 and
    // one of 3 stays 3.
    if (outcome == ShowOutcome::Skip) watch = std::min(watch, sandbox_.profile().skipSeconds);
    bool rewarded = kind == Kind::Rewarded;
    // The token identifies this show for EndShow, SetCloseJob and ScheduleShowOutcome. The flag
    // before the zero is false only for an ad that never closes.
    uint64_t token = sandbox_.BeginShow(ShownAd{kNet, KindName(kind), unit, sandbox_.Now(), watch,
                                                outcome != ShowOutcome::NeverCloses, 0, nullptr});
    // One job raises both events, which fixes their order: displayed, then paid. Payment follows
    // the display, so a skipped ad pays too.
    sandbox_.Schedule(0, [this, kind, unit, info] {
        MaxAdEvents ev = EventsOf(kind);
        sandbox_.Record(kNet, "event", "onAdDisplayed", unit);
        if (ev.onDisplayed) ev.onDisplayed(unit, info);
        sandbox_.Record(kNet, "event", "onAdRevenuePaid", unit, Revenue(info.revenue));
        if (ev.onRevenuePaid) ev.onRevenuePaid(unit, info);
    });
    auto reward = [this, kind, unit, info] {
        sandbox_.Record(kNet, "event", "onAdReceivedReward", unit);
        if (auto fn = EventsOf(kind).onRewardReceived) fn(unit, MaxReward{}, info);
    };
    auto hidden = [this, kind, unit, info, token] { RaiseHidden(kind, unit, info, token); };
    // The same hidden job serves as the close job and as the end of the timed outcome. It carries
    // the token, so either route ends this very show.
    sandbox_.SetCloseJob(token, hidden);
    sandbox_.ScheduleShowOutcome(outcome, rewarded, watch, reward, hidden, token);
}

void MaxNetwork::CreateBanner(const std::string& unit, MaxBannerPosition position) {
    sandbox_.Record(kNet, "call", "CreateBanner", unit,
                    position == MaxBannerPosition::BottomCenter ? "bottom_center" : "top_center");
    const SandboxUnitProfile& prof = sandbox_.profile().Unit(kNet, "banner", unit);
    int index = 0;
    bool canLoad = false;
    {
        std::lock_guard lock(mutex_);
        BannerState& b = banners_[unit];
        // A banner is created and loaded once per unit. A second call changes nothing, not even
        // after a failed load, so start-up should be complete before the first.
        if (b.created) return;
        b.created = true;
        index = b.loads++;
        canLoad = initialized_ && !unit.empty();
    }
    // Before start-up, or with an empty unit, the load fails without asking the sandbox for an
    // outcome.
    LoadOutcome outcome =
        canLoad ? sandbox_.NextLoadOutcome(prof, index) : LoadOutcome::NetworkError;
    MaxAdInfo info{unit, "BANNER", "SandboxDemand", "", prof.revenue};
    sandbox_.Schedule(prof.latencySeconds, [this, unit, outcome, info] {
        MaxAdEvents ev;
        bool pay = false;
        uint64_t show = 0;
        {
            std::lock_guard lock(mutex_);
            BannerState& b = banners_[unit];
            b.loaded = outcome == LoadOutcome::Fill;
            // ShowBanner leaves payment to this job when the banner is not loaded yet. Both decide
            // under mutex_, so exactly one of them starts the run of impressions.
            pay = b.loaded && b.visible;  // shown before it had loaded: paid now
            show = b.shows;
            ev = bannerEvents_;
        }
        if (outcome == LoadOutcome::Fill) {
            sandbox_.Record(kNet, "event", "onBannerLoaded", unit);
            if (ev.onLoaded) ev.onLoaded(unit, info);
            if (pay) PayBanner(unit, show, 0);
        } else {
            MaxErrorCode code =
                outcome == LoadOutcome::NoFill ? MaxErrorCode::NoFill : MaxErrorCode::NetworkError;
            sandbox_.Record(kNet, "event", "onBannerLoadFailed", unit,
                            std::string(MaxErrorCodeName(code)));
            if (ev.onLoadFailed) ev.onLoadFailed(unit, code);
        }
    });
}

void MaxNetwork::SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                         const std::string& value) {
    sandbox_.Record(kNet, "call", "SetBannerExtraParameter", unit, key + "=" + value);
    std::lock_guard lock(mutex_);
    // Creates the entry if needed, so parameters may be set before CreateBanner; `created` is what
    // marks a real banner.
    banners_[unit].extras[key] = value;
}

void MaxNetwork::ShowBanner(const std::string& unit) {
    sandbox_.Record(kNet, "call", "ShowBanner", unit);
    uint64_t show = 0;
    {
        std::lock_guard lock(mutex_);
        BannerState& b = banners_[unit];
        // Showing a banner that was not created is ignored and not remembered. Showing a visible
        // one must not start a second run, which would pay twice per refresh.
        if (!b.created || b.visible) return;
        b.visible = true;
        show = ++b.shows;
        if (!b.loaded) return;  // paid once it loads
    }
    PayBanner(unit, show, 0);
}

// Pays one impression and schedules the next, so the run goes on until the check inside the job
// fails. `show` is the run's number, compared with the banner's current one.
void MaxNetwork::PayBanner(const std::string& unit, uint64_t show, double delay) {
    sandbox_.Schedule(delay, [this, unit, show] {
        MaxAdEvents ev;
        {
            std::lock_guard lock(mutex_);
            const BannerState& b = banners_[unit];
            // If a run has number 5, hiding makes it 6 and showing again 7. A job left over from
            // run 5 stops here, although the banner is visible again.
            if (!b.visible || !b.loaded || b.shows != show) return;  // hidden since
            ev = bannerEvents_;
        }
        const SandboxUnitProfile& prof = sandbox_.profile().Unit(kNet, "banner", unit);
        MaxAdInfo info{unit, "BANNER", "SandboxDemand", "", prof.revenue};
        sandbox_.Record(kNet, "event", "onBannerRevenuePaid", unit, Revenue(info.revenue));
        if (ev.onRevenuePaid) ev.onRevenuePaid(unit, info);
        // Scheduled after the listener has run. If the listener hid the banner, the next job finds
        // a changed number and ends the run.
        PayBanner(unit, show, sandbox_.profile().bannerRefreshSeconds);
    });
}

void MaxNetwork::HideBanner(const std::string& unit) {
    sandbox_.Record(kNet, "call", "HideBanner", unit);
    std::lock_guard lock(mutex_);
    BannerState& b = banners_[unit];
    // The banner stays loaded, so the next ShowBanner pays without a new load.
    b.visible = false;
    ++b.shows;  // the running impressions stop
}

bool MaxNetwork::IsBannerVisible(const std::string& unit) const {
    std::lock_guard lock(mutex_);
    auto it = banners_.find(unit);
    return it != banners_.end() && it->second.visible;
}

bool MaxNetwork::IsBannerLoaded(const std::string& unit) const {
    std::lock_guard lock(mutex_);
    auto it = banners_.find(unit);
    return it != banners_.end() && it->second.loaded;
}

// Gives the first unit in map order that is both visible and loaded, or an empty string when there
// is none.
std::string MaxNetwork::VisibleBanner() const {
    std::lock_guard lock(mutex_);
    for (const auto& [unit, b] : banners_)
        if (b.visible && b.loaded) return unit;
    return {};
}

}  // namespace sl
