// The stand-in ad networks: profiles, scripted outcomes, the worker thread and the record.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/core/engine.h"
#include "platform/json/json.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/admob_network.h"
#include "platform/sdk/main_thread_relay.h"
#include "platform/sdk/max_network.h"

namespace sl {
namespace {

constexpr float kFrame = 1.0f / 60;

// With every latency at zero, one frame is enough for a start-up or a load to answer. The watch
// times stay at one second, so a show still takes frames to finish, and tests that wait for the
// close run for 1.1 seconds or more.
SandboxProfile Instant() {
    SandboxProfile p;
    p.max.latencySeconds = p.admob.latencySeconds = 0;
    p.defaults.latencySeconds = 0;
    p.watchInterstitialSeconds = p.watchRewardedSeconds = 1;
    return p;
}

TEST(SandboxProfile, ShippedProfilesLoad) {
    for (const char* name : {"default", "always_fill", "never_fill"}) {
        // A bare name resolves to a JSON file in the sandbox folder under the assets: "default"
        // becomes sandbox/default.json.
        std::filesystem::path file = ResolveSandboxProfile(name, SL_TEST_ASSETS);
        EXPECT_EQ(file, std::filesystem::path(SL_TEST_ASSETS) / "sandbox" /
                            (std::string(name) + ".json"));
        SandboxProfile p = LoadSandboxProfile(file);
        EXPECT_EQ(p.name, name);
    }
    SandboxProfile never = LoadSandboxProfile(ResolveSandboxProfile("never_fill", SL_TEST_ASSETS));
    EXPECT_EQ(never.defaults.fillRate, 0);
    // Anything with a folder or an extension is a path as given.
    EXPECT_EQ(ResolveSandboxProfile("x/always_fill", "/data"),
              std::filesystem::path("x/always_fill"));
    EXPECT_EQ(ResolveSandboxProfile("mine.json", "/data"), std::filesystem::path("mine.json"));
    // By the rules of std::filesystem, ".." has neither a parent folder nor an extension, so a
    // test for those two alone would take it for a bare profile name.
    EXPECT_EQ(ResolveSandboxProfile("..", "/data"), std::filesystem::path(".."));
}

TEST(SandboxProfile, UnitSettingsLayerDefaultsKindsAndUnits) {
    SandboxProfile p = ParseSandboxProfile(R"({
        "defaults": {"fillRate": 0.5, "revenue": 0.001},
        "kinds": {"max.rewarded": {"revenue": 0.01}},
        "units": {"special": {"script": ["no_fill", "network_error", "fill"], "showScript": ["skip"]}}})",
                                           "p");
    // No kind entry matches max.interstitial, so the value from the defaults shows through.
    EXPECT_DOUBLE_EQ(p.Unit("max", "interstitial", "a").revenue, 0.001);
    EXPECT_DOUBLE_EQ(p.Unit("max", "rewarded", "a").revenue, 0.01);
    // The max.rewarded entry sets only the revenue. The fill rate is still the 0.5 of the
    // defaults, so a layer overrides setting by setting and does not replace the whole profile.
    EXPECT_DOUBLE_EQ(p.Unit("max", "rewarded", "a").fillRate, 0.5);
    // Units are keyed by their id alone, whereas kinds are keyed by network and kind together, so
    // "special" is found here under admob.
    const SandboxUnitProfile& s = p.Unit("admob", "rewarded", "special");
    EXPECT_EQ(s.script, (std::vector<LoadOutcome>{LoadOutcome::NoFill, LoadOutcome::NetworkError,
                                                  LoadOutcome::Fill}));
    EXPECT_EQ(s.showScript, std::vector<ShowOutcome>{ShowOutcome::Skip});
}

TEST(SandboxProfile, BadProfilesNameTheSetting) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // The cases cover a number out of range, an unknown setting, an unknown outcome, a wrong type
    // and a negative time. The expected text is the full dotted path to the setting, with an index
    // for list items, as in units.u.script[0].
    const Case cases[] = {
        {R"({"defaults": {"fillRate": 2}})", "defaults.fillRate"},
        {R"({"defaults": {"fill": 1}})", "defaults.fill"},
        {R"({"units": {"u": {"script": ["maybe"]}}})", "units.u.script[0]"},
        {R"({"kinds": {"max.rewarded": {"show": "sometimes"}}})", "kinds.max.rewarded.show"},
        {R"({"init": {"max": {"fails": "yes"}}})", "init.max.fails"},
        {R"({"watchSeconds": {"rewarded": -1}})", "watchSeconds.rewarded"},
    };
    for (const Case& c : cases) {
        try {
            ParseSandboxProfile(c.text, "p.json");
            // Reached only when the parser accepts the bad text, since a throw jumps straight to
            // the handler.
            ADD_FAILURE() << c.text;
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    // A file that cannot be read raises the same exception type as bad content, so callers need
    // one handler for both.
    EXPECT_THROW(LoadSandboxProfile("/no/such/profile.json"), JsonError);
}

// An engine with a sandbox built from the given profile. The engine member is constructed first
// because the constructor body adds the sandbox to it; the sandbox pointer refers to that system
// and is not deleted here.
struct Net {
    explicit Net(SandboxProfile p) : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        sandbox = &engine.AddSystem<AdSandbox>(engine, std::move(p));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    // Steps whole frames until at least s seconds of unscaled time have passed, so it can
    // overshoot by part of a frame. The 1e-9 margin keeps a rounding error in the summed time from
    // costing one extra frame.
    void RunFor(double s) {
        double end = engine.time().unscaledTime + s;
        while (engine.time().unscaledTime + 1e-9 < end) engine.Frame(kFrame);
    }
    Engine engine;
    AdSandbox* sandbox;
};

TEST(MaxStandIn, EventsComeFromTheWorkerAndRelayToTheMainThread) {
    Net net(Instant());
    MaxNetwork& max = net.sandbox->max();
    // A default-constructed thread id stands for no thread, so raisedOn and handledOn also tell
    // whether their callback has run yet.
    std::thread::id main = std::this_thread::get_id(), raisedOn, handledOn;
    MainThreadRelay relay(net.engine.mainQueue());
    MaxAdEvents e;
    // The wrapped handler can be called from any thread: it posts the real one to the engine's
    // main queue, and a later frame runs it there.
    auto handled = relay.Wrap<const std::string&, const MaxAdInfo&>(
        [&](const std::string&, const MaxAdInfo&) { handledOn = std::this_thread::get_id(); });
    e.onLoaded = [&](const std::string& u, const MaxAdInfo& i) {
        raisedOn = std::this_thread::get_id();
        handled(u, i);
    };
    max.SetInterstitialEvents(e);
    max.InitializeSdk();
    net.Frames(1);
    ASSERT_TRUE(max.IsInitialized());
    max.LoadInterstitial("fa");
    // The load answers during this frame, on the worker, and the relay posts the handler. The
    // queue gets to it only in the next frame, which is why the checks below sit between two
    // frames.
    net.Frames(1);
    EXPECT_NE(raisedOn, std::thread::id());
    EXPECT_NE(raisedOn, main);
    EXPECT_EQ(handledOn, std::thread::id());  // posted, not yet drained
    net.Frames(1);
    EXPECT_EQ(handledOn, main);
    EXPECT_TRUE(max.IsInterstitialReady("fa"));
}

TEST(MaxStandIn, ScriptedLoadsThenFillRate) {
    SandboxProfile p = Instant();
    p.defaults.fillRate = 0;
    // Copying the defaults gives the unit their zero latency and zero fill rate. After the script
    // runs out, a load of this unit can therefore only end in no fill.
    p.units["fa"] = p.defaults;
    p.units["fa"].script = {LoadOutcome::NetworkError, LoadOutcome::Fill};
    Net net(p);
    MaxNetwork& max = net.sandbox->max();
    std::vector<std::string> seen;
    MaxAdEvents e;
    e.onLoaded = [&](const std::string&, const MaxAdInfo&) { seen.push_back("loaded"); };
    e.onLoadFailed = [&](const std::string&, MaxErrorCode c) {
        seen.push_back(std::string(MaxErrorCodeName(c)));
    };
    max.SetInterstitialEvents(e);
    max.LoadInterstitial("fa");  // before start-up: refused
    max.InitializeSdk();
    net.Frames(1);
    // Each accepted load takes the next script entry: first the network error, then the fill. The
    // load refused before start-up used none, or the order in seen would shift.
    for (int i = 0; i < 2; ++i) {
        max.LoadInterstitial("fa");
        net.Frames(1);
    }
    max.ShowInterstitial("fa");
    // Just longer than the one-second watch time, so the ad has closed and the unit can load
    // again.
    net.RunFor(1.1);
    max.LoadInterstitial("fa");  // script used up: the fill rate (0) decides
    net.Frames(1);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"SdkNotInitialized", "NetworkError", "loaded", "NoFill"}));
    // Refused calls are recorded too: one before start-up, two in the loop and one after the show
    // make four.
    EXPECT_EQ(net.sandbox->recorder().Count("max", "call", "LoadInterstitial", "fa"), 4u);
    EXPECT_EQ(net.sandbox->recorder().Count("max", "event", "onAdHidden", "fa"), 1u);
}

TEST(MaxStandIn, ShowOutcomes) {
    struct Case {
        ShowOutcome outcome;
        std::vector<std::string> events;  // after the show, in order
        // Whether the sandbox still has an ad on screen once the two seconds are over.
        bool stillShown;
    };
    const Case cases[] = {
        {ShowOutcome::Complete, {"displayed", "revenue", "reward", "hidden"}, false},
        {ShowOutcome::Skip, {"displayed", "revenue", "hidden"}, false},
        {ShowOutcome::DisplayFailure, {"displayFailed"}, false},
        {ShowOutcome::RewardAfterClose, {"displayed", "revenue", "hidden", "reward"}, false},
        {ShowOutcome::DuplicateReward,
         {"displayed", "revenue", "reward", "reward", "hidden"},
         false},
        {ShowOutcome::NeverCloses, {"displayed", "revenue"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ShowOutcomeName(c.outcome)));
        SandboxProfile p = Instant();
        // Set on the defaults, so it reaches the unit "rw", which has no entry of its own.
        p.defaults.show = c.outcome;
        p.skipSeconds = 0.5;
        Net net(p);
        MaxNetwork& max = net.sandbox->max();
        std::vector<std::string> seen;
        MaxAdEvents e;
        e.onDisplayed = [&](const std::string&, const MaxAdInfo&) { seen.push_back("displayed"); };
        e.onRevenuePaid = [&](const std::string&, const MaxAdInfo&) { seen.push_back("revenue"); };
        e.onRewardReceived = [&](const std::string&, const MaxReward&, const MaxAdInfo&) {
            seen.push_back("reward");
        };
        e.onHidden = [&](const std::string&, const MaxAdInfo&) { seen.push_back("hidden"); };
        e.onDisplayFailed = [&](const std::string&, MaxErrorCode, const MaxAdInfo&) {
            seen.push_back("displayFailed");
        };
        max.SetRewardedEvents(e);
        max.InitializeSdk();
        net.Frames(1);
        max.LoadRewardedAd("rw");
        net.Frames(1);
        ASSERT_TRUE(max.IsRewardedAdReady("rw"));
        max.ShowRewardedAd("rw");
        EXPECT_FALSE(max.IsRewardedAdReady("rw"));  // an ad shows once
        // Longer than both the one-second watch and the half-second skip, so an ad that is going
        // to close has closed, and a reward due after the close has arrived.
        net.RunFor(2);
        // Compares the whole sequence, so an extra, missing or reordered event fails.
        // RewardAfterClose and Complete raise the same four events and differ only in order.
        EXPECT_EQ(seen, c.events);
        EXPECT_EQ(net.sandbox->Shown().has_value(), c.stillShown);
    }
}

TEST(AdmobStandIn, LoadShowAndOneFullScreenAdAtATime) {
    Net net(Instant());
    AdmobNetwork& admob = net.sandbox->admob();
    bool started = false;
    admob.Initialize([&] { started = true; });
    net.Frames(1);
    ASSERT_TRUE(started);
    // The load callbacks hand over shared pointers, and keeping them here holds both ads alive
    // until they are shown.
    std::shared_ptr<AdmobFullScreenAd> a, b;
    admob.LoadRewarded(
        "rw", [&](std::shared_ptr<AdmobFullScreenAd> ad, std::optional<AdmobError>) { a = ad; });
    admob.LoadInterstitial(
        "fa", [&](std::shared_ptr<AdmobFullScreenAd> ad, std::optional<AdmobError>) { b = ad; });
    net.Frames(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ResponseInfo().find("rw,"), std::string::npos);
    int rewards = 0, paidMicros = 0, closed = 0;
    std::string failed;
    AdmobFullScreenEvents ev;
    ev.onPaid = [&](const AdmobAdValue& v) { paidMicros = int(v.valueMicros); };
    ev.onFullScreenClosed = [&] { ++closed; };
    a->SetEvents(ev);
    AdmobFullScreenEvents evb;
    evb.onFullScreenFailed = [&](const AdmobError& e) { failed = e.message; };
    b->SetEvents(evb);
    a->Show([&](const AdmobReward&) { ++rewards; });
    b->Show();  // refused while the rewarded ad is on screen
    net.RunFor(1.5);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closed, 1);
    // A micro is a millionth of the currency unit: 0.002 × 1,000,000 = 2000.
    EXPECT_EQ(paidMicros, 2000);  // 0.002 an impression
    EXPECT_NE(failed.find("on screen"), std::string::npos);
    EXPECT_FALSE(a->CanShowAd());
}

TEST(AdmobStandIn, FailedStartNeverCompletesAndLoadsFail) {
    SandboxProfile p = Instant();
    p.admob.fails = true;
    Net net(p);
    bool started = false;
    net.sandbox->admob().Initialize([&] { started = true; });
    std::optional<AdmobError> err;
    // Called without waiting for the start, which will fail. The load must still answer with an
    // error and not leave its caller waiting.
    net.sandbox->admob().LoadInterstitial(
        "fa", [&](std::shared_ptr<AdmobFullScreenAd>, std::optional<AdmobError> e) { err = e; });
    net.RunFor(1);
    EXPECT_FALSE(started);
    // Stops the test when no error came, because the next line reads through the optional.
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, 0);
}

TEST(AdmobStandIn, BannerAndNativeHooks) {
    Net net(Instant());
    AdmobNetwork& admob = net.sandbox->admob();
    // The completion callback is optional; a null one must not stop the start-up.
    admob.Initialize(nullptr);
    net.Frames(1);
    auto banner = admob.CreateBanner("bn", AdmobBannerPosition::Bottom, true);
    bool loaded = false;
    AdmobBannerEvents be;
    be.onLoaded = [&] { loaded = true; };
    banner->SetEvents(be);
    banner->LoadAd({{"collapsible", "bottom"}});
    banner->Show();
    net.Frames(1);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(banner->LastRequestExtras().at("collapsible"), "bottom");
    // The impression is paid once the banner is both loaded and shown, and one frame covers the
    // two.
    EXPECT_EQ(net.sandbox->recorder().Count("admob", "event", "onPaid:banner"), 1u);
    banner->Hide();
    EXPECT_FALSE(banner->IsVisible());
    banner->Show();  // shown again: another paid impression
    net.Frames(1);
    EXPECT_EQ(net.sandbox->recorder().Count("admob", "event", "onPaid:banner"), 2u);

    std::shared_ptr<AdmobNativeAd> native;
    admob.LoadNative(
        "nt", [&](std::shared_ptr<AdmobNativeAd> ad, std::optional<AdmobError>) { native = ad; });
    net.Frames(1);
    ASSERT_TRUE(native);
    EXPECT_FALSE(native->assets().headline.empty());
    int paid = 0;
    native->SetOnPaid([&](const AdmobAdValue&) { ++paid; });
    native->RegisterView("headline", "NativeAd/Headline");
    EXPECT_TRUE(native->HasView("headline"));
    EXPECT_FALSE(native->assets().adChoicesLogo.empty());
    native->RecordImpression();
    // A second impression of the same native ad pays nothing, so the count below stays at one.
    // This differs from the banner above, where a new Show pays again.
    native->RecordImpression();
    net.Frames(1);
    EXPECT_EQ(paid, 1);
}

}  // namespace
}  // namespace sl
