/*
 * Plays the part of the AdMob SDK: it records each request, settles its outcome at once and
 * reports it later through callbacks scheduled on the sandbox. Initialize has to complete before a
 * load can succeed. DecideLoad judges the loads of every format; full-screen ads then go through
 * ShowFullScreen, native ads pay through RecordImpression, and banners pay repeatedly through
 * PayNow while visible. The network's mutex guards the initialisation flags and load counters, and
 * each ad or banner guards its own state. Handlers are called with these locks released, so they
 * may call back into the same objects.
 */
#include "platform/sdk/admob_network.h"

#include <cmath>

#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/mask_id.h"

namespace sl {
namespace {

constexpr const char* kNet = "admob";

AdmobError NoFillError() {
    return {3, "No fill."};
}
AdmobError NetworkError() {
    return {2, "Network error."};
}

// Turns a revenue for one impression into millionths: 0.0025 becomes 2500. Rounding matters
// because a product that lands just below a whole number would lose a micro if it were cut off.
int64_t Micros(double revenue) {
    return int64_t(std::llround(revenue * 1e6));
}

}  // namespace

// These names are also keys: they pick the unit's profile, the load counters and the watch time,
// so a changed spelling here has to be matched there.
const char* AdmobFormatName(AdmobFormat f) {
    switch (f) {
        case AdmobFormat::Interstitial:
            return "interstitial";
        case AdmobFormat::Rewarded:
            return "rewarded";
        case AdmobFormat::AppOpen:
            return "appOpen";
    }
    return "?";
}

// ---------------------------------------------------------------- network

AdmobNetwork::AdmobNetwork(AdSandbox& sandbox) : sandbox_(sandbox) {}

// Only the first call starts anything; a later one is recorded and returns without its
// `onComplete` being kept. When the profile makes initialisation fail, `initialized_` stays false
// and every load is refused with code 0.
void AdmobNetwork::Initialize(std::function<void()> onComplete) {
    sandbox_.Record(kNet, "call", "Initialize", "");
    {
        std::lock_guard lock(mutex_);
        if (initStarted_) return;
        initStarted_ = true;
    }
    const SandboxInitProfile& p = sandbox_.profile().admob;
    if (p.fails) return;  // the completion never comes
    sandbox_.Schedule(p.latencySeconds, [this, onComplete] {
        {
            // The flag is set before the callback, so a load started inside `onComplete` is
            // accepted. The lock ends first, because DecideLoad takes the same mutex.
            std::lock_guard lock(mutex_);
            initialized_ = true;
        }
        sandbox_.Record(kNet, "event", "onInitializationComplete", "");
        if (onComplete) onComplete();
    });
}

bool AdmobNetwork::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

// Returns no error for a fill. The latency, revenue and show index come back through the
// references, for the caller to use when it schedules its callback.
std::optional<AdmobError> AdmobNetwork::DecideLoad(const char* kind, const std::string& unit,
                                                   double& latency, double& revenue,
                                                   int& showIndex) {
    const SandboxUnitProfile& prof = sandbox_.profile().Unit(kNet, kind, unit);
    latency = prof.latencySeconds;
    revenue = prof.revenue;
    int index = 0;
    {
        std::lock_guard lock(mutex_);
        // Refused requests leave before the counters move, so they use up no script entries, and
        // their zero latency has them reported at the next delivery.
        if (!initialized_) {
            latency = 0;
            return AdmobError{0, "The mobile ads library has not been initialised."};
        }
        if (unit.empty()) {
            latency = 0;
            return AdmobError{1, "Invalid request: no ad unit."};
        }
        // Requests are counted per kind and unit, so the third accepted rewarded load of a unit
        // gets index 2 whatever other units do. The show index is also fixed here, at load time,
        // and travels with the ad.
        std::string key = std::string(kind) + "/" + unit;
        index = loads_[key]++;
        showIndex = shows_[key]++;
    }
    // Asked once the lock is released. For an unscripted fill with a positive ecpm, the drawn bid
    // replaces the profile's revenue.
    switch (sandbox_.NextLoadOutcome(prof, index, &revenue)) {
        case LoadOutcome::Fill:
            return std::nullopt;
        case LoadOutcome::NoFill:
            return NoFillError();
        case LoadOutcome::NetworkError:
            return NetworkError();
    }
    return NetworkError();
}

// The outcome is settled during the call, not at delivery: a load made before initialisation
// completes fails even if it completes in the meantime.
void AdmobNetwork::LoadFullScreen(AdmobFormat format, const std::string& unit,
                                  AdmobFullScreenLoadCallback cb) {
    const char* kind = AdmobFormatName(format);
    sandbox_.Record(kNet, "call", std::string("Load:") + kind, unit);
    double latency = 0, revenue = 0;
    int showIndex = 0;
    std::optional<AdmobError> err = DecideLoad(kind, unit, latency, revenue, showIndex);
    // The ad object is made only on delivery and handed over as a shared pointer, so it lives on
    // only if the callback keeps it. `kind` can be captured as a bare pointer because it points to
    // a string literal.
    sandbox_.Schedule(latency, [this, format, unit, cb, err, revenue, showIndex, kind] {
        if (err) {
            sandbox_.Record(kNet, "event", std::string("onLoadFailed:") + kind, unit, err->message);
            if (cb) cb(nullptr, err);
            return;
        }
        auto ad = std::make_shared<AdmobFullScreenAd>(*this, format, unit, revenue, showIndex);
        sandbox_.Record(kNet, "event", std::string("onLoaded:") + kind, unit);
        if (cb) cb(ad, std::nullopt);
    });
}

void AdmobNetwork::LoadInterstitial(const std::string& unit, AdmobFullScreenLoadCallback cb) {
    LoadFullScreen(AdmobFormat::Interstitial, unit, std::move(cb));
}
void AdmobNetwork::LoadRewarded(const std::string& unit, AdmobFullScreenLoadCallback cb) {
    LoadFullScreen(AdmobFormat::Rewarded, unit, std::move(cb));
}
void AdmobNetwork::LoadAppOpen(const std::string& unit, AdmobFullScreenLoadCallback cb) {
    LoadFullScreen(AdmobFormat::AppOpen, unit, std::move(cb));
}

// Follows the same path as a full-screen load, but a native ad has no show outcome, so the show
// index is not passed on. The assets are the same for every unit.
void AdmobNetwork::LoadNative(const std::string& unit, AdmobNativeLoadCallback cb) {
    sandbox_.Record(kNet, "call", "Load:native", unit);
    double latency = 0, revenue = 0;
    int showIndex = 0;
    std::optional<AdmobError> err = DecideLoad("native", unit, latency, revenue, showIndex);
    sandbox_.Schedule(latency, [this, unit, cb, err, revenue] {
        if (err) {
            sandbox_.Record(kNet, "event", "onLoadFailed:native", unit, err->message);
            if (cb) cb(nullptr, err);
            return;
        }
        auto ad =
            std::make_shared<AdmobNativeAd>(*this, unit, revenue,
                                            AdmobNativeAssets{"Street Tyres Pro",
                                                              "Grip for every corner of the city.",
                                                              "Install",
                                                              "Sandbox Ads",
                                                              "sandbox/native/adchoices",
                                                              // a wide mark, as the real ones are
                                                              72,
                                                              24,
                                                              {"sandbox/native/image0"}});
        sandbox_.Record(kNet, "event", "onLoaded:native", unit);
        if (cb) cb(ad, std::nullopt);
    });
}

// Nothing is requested until LoadAd. The view has to be owned by a shared pointer, since its jobs
// keep it alive through shared_from_this.
std::shared_ptr<AdmobBannerView> AdmobNetwork::CreateBanner(const std::string& unit,
                                                            AdmobBannerPosition position,
                                                            bool collapsible) {
    sandbox_.Record(kNet, "call", "CreateBanner", unit, collapsible ? "collapsible" : "standard");
    return std::make_shared<AdmobBannerView>(*this, unit, position, collapsible);
}

void AdmobNetwork::ShowFullScreen(const std::shared_ptr<AdmobFullScreenAd>& ad,
                                  std::function<void(const AdmobReward&)> onReward) {
    const char* kind = AdmobFormatName(ad->format());
    const std::string unit = ad->unit();
    sandbox_.Record(kNet, "call", std::string("Show:") + kind, unit);
    std::optional<AdmobError> refused;
    int showIndex = 0;
    {
        // Checking and marking under one lock lets an ad be shown only once. An ad refused because
        // another is on screen stays unmarked and can be shown later. Shown() takes the sandbox's
        // mutex while this one is held, so code holding the sandbox's mutex must not lock an ad.
        std::lock_guard lock(ad->mutex_);
        if (ad->destroyed_ || ad->shown_)
            refused = AdmobError{4, "The ad has already been shown or destroyed."};
        else if (sandbox_.Shown())
            refused = AdmobError{5, "Another full-screen ad is on screen."};
        else
            ad->shown_ = true;
        showIndex = ad->showIndex_;
    }
    // Failures are reported from the worker like other events, never from inside Show. The
    // handlers are read on delivery, so ones set just after Show still count.
    auto failed = [this, ad, kind, unit](AdmobError e) {
        sandbox_.Schedule(0, [this, ad, kind, unit, e] {
            sandbox_.Record(kNet, "event", std::string("onFullScreenFailed:") + kind, unit,
                            e.message);
            if (auto fn = ad->Events().onFullScreenFailed) fn(e);
        });
    };
    if (refused) {
        failed(*refused);
        return;
    }
    const SandboxUnitProfile& prof = sandbox_.profile().Unit(kNet, kind, unit);
    ShowOutcome outcome = sandbox_.NextShowOutcome(prof, showIndex);
    sandbox_.Record(kNet, "call", "ShowOutcome", unit, std::string(ShowOutcomeName(outcome)));
    // The ad was marked as shown above, so a display failure uses it up and a retry needs a new
    // load.
    if (outcome == ShowOutcome::DisplayFailure) {
        failed(AdmobError{6, "The ad could not be displayed."});
        return;
    }
    double watch = sandbox_.WatchSeconds(kind);
    // A skip can only shorten the watch: with a watch time of 5 and a skip time of 2 the ad closes
    // after 2, but a watch time of 1 stays 1.
    if (outcome == ShowOutcome::Skip) watch = std::min(watch, sandbox_.profile().skipSeconds);
    bool rewarded = ad->format() == AdmobFormat::Rewarded;
    // The show begins without a close job because the job needs the token that BeginShow returns;
    // SetCloseJob adds it below.
    uint64_t token = sandbox_.BeginShow(ShownAd{kNet, kind, unit, sandbox_.Now(), watch,
                                                outcome != ShowOutcome::NeverCloses, 0, nullptr});
    int64_t micros = Micros(ad->revenue_);
    // Scheduled without the show token, so an early close by the player does not drop it. Being
    // queued first, it also runs before the close. All three events use one copy of the handlers,
    // so replacing them from inside onFullScreenOpened affects only later events.
    sandbox_.Schedule(0, [this, ad, kind, unit, micros] {
        AdmobFullScreenEvents ev = ad->Events();
        sandbox_.Record(kNet, "event", std::string("onFullScreenOpened:") + kind, unit);
        if (ev.onFullScreenOpened) ev.onFullScreenOpened();
        sandbox_.Record(kNet, "event", std::string("onImpressionRecorded:") + kind, unit);
        if (ev.onImpressionRecorded) ev.onImpressionRecorded();
        sandbox_.Record(kNet, "event", std::string("onPaid:") + kind, unit,
                        "micros=" + std::to_string(micros));
        if (ev.onPaid) ev.onPaid(AdmobAdValue{micros, "USD"});
    });
    // The reward is recorded even when no handler was given.
    auto reward = [this, unit, onReward] {
        sandbox_.Record(kNet, "event", "onUserEarnedReward", unit);
        if (onReward) onReward(AdmobReward{});
    };
    // The show ends before the handler runs, so onFullScreenClosed can show another ad at once
    // instead of being refused with code 5. Capturing `ad` keeps it alive until its close has been
    // raised, even if the caller lets go of it.
    auto closed = [this, ad, kind, unit, token] {
        sandbox_.EndShow(token);
        sandbox_.Record(kNet, "event", std::string("onFullScreenClosed:") + kind, unit);
        if (auto fn = ad->Events().onFullScreenClosed) fn();
    };
    sandbox_.SetCloseJob(token, closed);
    // For an ad that never closes this schedules nothing, which leaves CloseShown as the way to
    // run `closed`.
    sandbox_.ScheduleShowOutcome(outcome, rewarded, watch, reward, closed, token);
}

// ---------------------------------------------------------------- full-screen ad

AdmobFullScreenAd::AdmobFullScreenAd(AdmobNetwork& network, AdmobFormat format, std::string unit,
                                     double revenue, int showIndex)
    : network_(network),
      format_(format),
      unit_(std::move(unit)),
      revenue_(revenue),
      showIndex_(showIndex) {}

void AdmobFullScreenAd::SetEvents(AdmobFullScreenEvents events) {
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
}

// Hands out a copy, so callers can run a handler without holding the lock; a handler that calls
// SetEvents or Destroy would otherwise deadlock.
AdmobFullScreenEvents AdmobFullScreenAd::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// Looks at this ad alone. Show can still be refused while another full-screen ad is on screen.
bool AdmobFullScreenAd::CanShowAd() const {
    std::lock_guard lock(mutex_);
    return !shown_ && !destroyed_;
}

// The ad must be owned by a shared pointer, or shared_from_this throws.
void AdmobFullScreenAd::Show() {
    network_.ShowFullScreen(shared_from_this(), nullptr);
}

void AdmobFullScreenAd::Show(std::function<void(const AdmobReward&)> onReward) {
    network_.ShowFullScreen(shared_from_this(), std::move(onReward));
}

// Prevents later shows but leaves a running one alone: its events still arrive and it stays on
// screen until its close.
void AdmobFullScreenAd::Destroy() {
    network_.sandbox().Record(kNet, "call", std::string("Destroy:") + AdmobFormatName(format_),
                              unit_);
    std::lock_guard lock(mutex_);
    destroyed_ = true;
}

bool AdmobFullScreenAd::Destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

std::string AdmobFullScreenAd::ResponseInfo() const {
    return std::string("{ adapter: SandboxAdapter, format: ") + AdmobFormatName(format_) +
           ", unit: " + MaskId(unit_) + " }";
}

// ---------------------------------------------------------------- native ad

AdmobNativeAd::AdmobNativeAd(AdmobNetwork& network, std::string unit, double revenue,
                             AdmobNativeAssets assets)
    : network_(network), unit_(std::move(unit)), revenue_(revenue), assets_(std::move(assets)) {}

// The handler is copied when the impression is recorded, so it has to be set before
// RecordImpression; one set later is not called for that impression.
void AdmobNativeAd::SetOnPaid(std::function<void(const AdmobAdValue&)> fn) {
    std::lock_guard lock(mutex_);
    onPaid_ = std::move(fn);
}

// Registering a role again replaces the earlier view name.
void AdmobNativeAd::RegisterView(const std::string& role, const std::string& viewName) {
    network_.sandbox().Record(kNet, "call", "RegisterView:native", unit_, role + "=" + viewName);
    std::lock_guard lock(mutex_);
    views_[role] = viewName;
}

bool AdmobNativeAd::HasView(const std::string& role) const {
    std::lock_guard lock(mutex_);
    return views_.count(role) > 0;
}

// Every call is recorded, but only the first on a live ad pays.
void AdmobNativeAd::RecordImpression() {
    network_.sandbox().Record(kNet, "call", "RecordImpression:native", unit_);
    std::function<void(const AdmobAdValue&)> fn;
    {
        std::lock_guard lock(mutex_);
        if (impressed_ || destroyed_) return;  // one paid impression per ad
        impressed_ = true;
        fn = onPaid_;
    }
    int64_t micros = Micros(revenue_);
    std::string unit = unit_;
    AdSandbox& sb = network_.sandbox();
    // The job captures copies and the sandbox, not the ad, so the payment still arrives if the ad
    // is destroyed or freed before delivery.
    sb.Schedule(0, [&sb, unit, micros, fn] {
        sb.Record(kNet, "event", "onPaid:native", unit, "micros=" + std::to_string(micros));
        if (fn) fn(AdmobAdValue{micros, "USD"});
    });
}

void AdmobNativeAd::Destroy() {
    network_.sandbox().Record(kNet, "call", "Destroy:native", unit_);
    std::lock_guard lock(mutex_);
    destroyed_ = true;
}

bool AdmobNativeAd::Destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

// ---------------------------------------------------------------- banner view

AdmobBannerView::AdmobBannerView(AdmobNetwork& network, std::string unit,
                                 AdmobBannerPosition position, bool collapsible)
    : network_(network), unit_(std::move(unit)), position_(position), collapsible_(collapsible) {}

void AdmobBannerView::SetEvents(AdmobBannerEvents events) {
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
}

// A request made while another is loading, or after Destroy, is recorded and then ignored, and its
// extras are not kept. The recorded detail lists the extras in key order, such as "a=1,b=2".
void AdmobBannerView::LoadAd(const std::map<std::string, std::string>& extras) {
    AdSandbox& sb = network_.sandbox();
    std::string detail;
    for (const auto& [k, v] : extras) detail += (detail.empty() ? "" : ",") + k + "=" + v;
    sb.Record(kNet, "call", "LoadAd:banner", unit_, detail);
    {
        std::lock_guard lock(mutex_);
        if (destroyed_ || loading_) return;
        loading_ = true;
        extras_ = extras;
    }
    double latency = 0, revenue = 0;
    int showIndex = 0;
    // Called with the banner's lock released, as DecideLoad takes the network's and the sandbox's
    // mutexes in turn.
    std::optional<AdmobError> err =
        network_.DecideLoad("banner", unit_, latency, revenue, showIndex);
    // `self` keeps the view alive until the answer is delivered.
    sb.Schedule(latency, [self = shared_from_this(), this, &sb, err, revenue] {
        AdmobBannerEvents ev;
        bool visible = false;
        uint64_t show = 0;
        {
            // State and handlers are copied together under the lock and used after it is released.
            // A banner destroyed while loading gets no event at all. A failed reload clears
            // `loaded_`, so payments stop at the next refresh until another load succeeds.
            std::lock_guard lock(mutex_);
            loading_ = false;
            if (destroyed_) return;
            loaded_ = !err;
            revenue_ = revenue;
            visible = visible_;
            show = shows_;
            ev = events_;
        }
        if (err) {
            sb.Record(kNet, "event", "onLoadFailed:banner", unit_, err->message);
            if (ev.onLoadFailed) ev.onLoadFailed(*err);
            return;
        }
        sb.Record(kNet, "event", "onLoaded:banner", unit_);
        if (ev.onLoaded) ev.onLoaded();
        // `show` was read before onLoaded ran, so if that handler hides the banner, the number no
        // longer matches and PayNow does nothing.
        if (visible) PayNow(show);  // shown before it had loaded: paid now
    });
}

// Ties the payment to one show number, so it lapses if the banner is hidden before it falls due.
void AdmobBannerView::Pay(uint64_t show, double delay) {
    network_.sandbox().Schedule(delay, [self = shared_from_this(), this, show] { PayNow(show); });
}

// Pays one impression and schedules the next, forming a chain that ends at the first check that
// fails. With a refresh of 30 seconds, a loaded banner pays at about 0, 30 and 60 seconds after
// Show.
void AdmobBannerView::PayNow(uint64_t show) {
    AdSandbox& sb = network_.sandbox();
    {
        AdmobBannerEvents ev;
        double revenue = 0;
        {
            std::lock_guard lock(mutex_);
            // Visibility alone is not enough. Show makes the number 1, Hide makes it 2 and a
            // second Show makes it 3, so a payment left over from show 1 stops here although the
            // banner is visible again.
            if (destroyed_ || !visible_ || !loaded_ || shows_ != show) return;  // hidden since
            ev = events_;
            revenue = revenue_;
        }
        sb.Record(kNet, "event", "onImpressionRecorded:banner", unit_);
        if (ev.onImpressionRecorded) ev.onImpressionRecorded();
        int64_t micros = Micros(revenue);
        sb.Record(kNet, "event", "onPaid:banner", unit_, "micros=" + std::to_string(micros));
        if (ev.onPaid) ev.onPaid(AdmobAdValue{micros, "USD"});
        Pay(show, sb.profile().bannerRefreshSeconds);  // the banner refreshes while shown
    }
}

std::map<std::string, std::string> AdmobBannerView::LastRequestExtras() const {
    std::lock_guard lock(mutex_);
    return extras_;
}

// Showing a visible banner again does nothing beyond the record, so it cannot start a second chain
// of payments. A banner that is not loaded yet is only marked visible, and the delivery in LoadAd
// makes the first payment.
void AdmobBannerView::Show() {
    AdSandbox& sb = network_.sandbox();
    sb.Record(kNet, "call", "Show:banner", unit_);
    uint64_t show = 0;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_ || visible_) return;
        visible_ = true;
        show = ++shows_;
        if (!loaded_) return;  // paid once it loads
    }
    Pay(show, 0);
}

// The banner stays loaded, so the next Show pays at once without a new request.
void AdmobBannerView::Hide() {
    network_.sandbox().Record(kNet, "call", "Hide:banner", unit_);
    std::lock_guard lock(mutex_);
    visible_ = false;
    ++shows_;  // the running impressions stop
}

// The show number need not move here: `destroyed_` is never cleared, and PayNow checks it before
// paying.
void AdmobBannerView::Destroy() {
    network_.sandbox().Record(kNet, "call", "Destroy:banner", unit_);
    std::lock_guard lock(mutex_);
    destroyed_ = true;
    visible_ = false;
}

bool AdmobBannerView::IsLoaded() const {
    std::lock_guard lock(mutex_);
    return loaded_ && !destroyed_;
}

// True from the call to Show, even while the banner is still loading or after its load failed.
bool AdmobBannerView::IsVisible() const {
    std::lock_guard lock(mutex_);
    return visible_ && !destroyed_;
}

}  // namespace sl
