// Banner, native and app-open ads: which banner the remote banner type selects and how it is
// asked for, the native unit list and its walk, the native view, and when an app-open ad shows.
#include <gtest/gtest.h>

#include "ads/waterfall_rig.h"
#include "platform/sdk/admob_network.h"
#include "platform/sdk/max_network.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

using testing::NoLatency;
using testing::WaterfallConfig;
using testing::WaterfallRig;
using Units = std::vector<std::string>;

// The banner type alone picks the network, 0 for MAX and 1 for AdMob, whatever the mediation type.
// On AdMob a collab of 0 makes the first request collapsible and 1 makes it plain; on MAX collab
// changes nothing here.
TEST(Banner, TheRemoteBannerTypeChoosesTheNetworkAndCollabAsksForACollapsibleBanner) {
    struct Case {
        int mediation, bannerType, collab;
        bool admob;
        const char* firstExtras;
    };
    const Case cases[] = {
        {1, 0, 0, false, ""}, {2, 1, 0, true, "collapsible=bottom"},
        {1, 1, 1, true, ""},  {0, 1, 0, true, "collapsible=bottom"},
        {0, 0, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.mediation) + " banner " +
                     std::to_string(c.bannerType) + " collab " + std::to_string(c.collab));
        SandboxProfile p = NoLatency();
        // The entry for a kind starts as a copy of the defaults, so that only the script differs
        // and the zero latency is kept.
        p.kinds["admob.banner"] = p.defaults;
        p.kinds["admob.banner"].script = {LoadOutcome::NoFill};  // the first load fails
        WaterfallRig rig(p);
        // Mediation type 0 gets its own text, which names a banner unit for both networks so that
        // either choice can be carried out.
        std::string config = c.mediation == 0
                                 ? R"({"typeMediation":0,"idBN":"max-bn","idBNAdmob":"am-bn"})"
                                 : WaterfallConfig(c.mediation, 1);
        rig.Start(config, c.bannerType, c.collab);
        // Long enough for the failed first load and its retry after 2 seconds, and too short for a
        // further retry to blur the count.
        rig.RunFor(2.5);
        if (c.admob) {
            EXPECT_EQ(rig.Count("max", "call", "CreateBanner"), 0u);
            auto loads = rig.sandbox->recorder().Records();
            std::vector<std::string> extras;
            // This list holds the whole record of the run, so banner loads are picked out by name.
            // Their detail text carries the extras sent with the request.
            for (const SdkRecord& r : loads)
                if (r.name == "LoadAd:banner") extras.push_back(r.detail);
            ASSERT_EQ(extras.size(), 2u);  // the failure is retried after 2 s
            EXPECT_EQ(extras[0], c.firstExtras);
            EXPECT_EQ(extras[1], "");  // retries are plain requests
            EXPECT_TRUE(rig.banner->Visible());
        } else {
            EXPECT_EQ(rig.Count("admob", "call", "CreateBanner"), 0u);
            EXPECT_EQ(rig.Count("max", "call", "ShowBanner", "max-bn"), 1u);
            // Asking MAX to show the banner is not enough, so the network is also asked what is on
            // screen.
            EXPECT_EQ(rig.sandbox->max().VisibleBanner(), "max-bn");
        }
    }
}

// Runs once per network with the same mediation type, as the two report payments under different
// event names and must behave alike.
TEST(Banner, AShownBannerPaysAtEveryRefreshUntilHidden) {
    for (int bannerType : {0, 1}) {
        SCOPED_TRACE(bannerType);
        SandboxProfile p = NoLatency();
        p.bannerRefreshSeconds = 30;
        WaterfallRig rig(p);
        rig.Start(WaterfallConfig(1, 1), bannerType, 1);
        rig.RunFor(65);
        const char* paid = bannerType == 0 ? "onBannerRevenuePaid" : "onPaid:banner";
        const char* net = bannerType == 0 ? "max" : "admob";
        EXPECT_EQ(rig.Count(net, "event", paid), 3u);  // at 0, 30 and 60 s
        rig.manager->HideBanner();
        // The second wait spans 65 to 130 seconds, where refreshes at 90 and 120 would have paid
        // had the banner still been running.
        rig.RunFor(65);
        EXPECT_EQ(rig.Count(net, "event", paid), 3u);
        // Each paid impression reached analytics, from the network that paid it.
        size_t reported = 0;
        for (const auto& l : rig.analytics->Lines())
            reported +=
                l["event"] == "ad_impression" &&
                l["params"]["ad_platform"] == (bannerType == 0 ? "applovin_max_sdk" : "admob_sdk");
        EXPECT_EQ(reported, 3u);
    }
}

// Five units in walking order: two from the list, then the high, medium and all-price fallbacks.
// The timeDestroy of 10 seconds is what the keep-time test waits for.
const char* kNative5 =
    R"({"isEnable":true,"timeDestroy":10,"listId":["n0","n1"],"hiId":"n2","meId":"n3","allId":"n4"})";

TEST(Native, UnitListComesFromTheConfigurationOrTheTestUnit) {
    {
        WaterfallRig rig(NoLatency());
        rig.Start(WaterfallConfig(1, 1), 0, 1, kNative5);
        ASSERT_TRUE(rig.native->nativeConfigRemote);
        // Starting appends hiId, meId and allId to listId in that order, so the walk has a single
        // list to follow.
        EXPECT_EQ(rig.native->nativeConfigRemote->listId, (Units{"n0", "n1", "n2", "n3", "n4"}));
    }
    {
        WaterfallRig test(NoLatency());
        // Set before Start, because the unit list is put together there.
        test.remote->test_native = 1;
        test.Start(WaterfallConfig(1, 1), 0, 1, R"({"isEnable":true,"listId":["n0"],"hiId":"n2"})");
        const std::string t = test.native->idTestNative;
        EXPECT_FALSE(t.empty());
        // The test unit takes the place of the three fallbacks, including the two the text leaves
        // out, while the listed n0 stays.
        EXPECT_EQ(test.native->nativeConfigRemote->listId, (Units{"n0", t, t, t}));
    }
    {
        // A null list reads as an empty one: the remote fallbacks alone.
        WaterfallRig rig(NoLatency());
        rig.Start(WaterfallConfig(1, 1), 0, 1, R"({"isEnable":true,"listId":null,"hiId":"n2"})");
        ASSERT_TRUE(rig.native->nativeConfigRemote);
        // Missing fallbacks are appended as empty strings and not dropped, so the walk has to cope
        // with empty units.
        EXPECT_EQ(rig.native->nativeConfigRemote->listId, (Units{"n2", "", ""}));
    }
    {
        // No configuration, or a broken one: native ads stay off.
        WaterfallRig none(NoLatency());
        // Numbers where strings belong make the record unreadable. Start must survive that and
        // leave the record empty, after which asking for an ad returns false and sends no request.
        none.Start(WaterfallConfig(1, 1), 0, 1, R"({"listId": [1, 2]})");
        EXPECT_FALSE(none.native->nativeConfigRemote);
        EXPECT_FALSE(none.native->CheckNative());
        none.RunFor(1);
        EXPECT_EQ(none.Count("admob", "call", "Load:native"), 0u);
    }
}

TEST(Native, FailuresWalkOneUnitAtATimeAndEveryExhaustedPassPauses) {
    SandboxProfile p = NoLatency();
    p.kinds["admob.native"] = p.defaults;
    p.kinds["admob.native"].fillRate = 0;
    WaterfallRig rig(p);
    rig.Start(WaterfallConfig(1, 1), 0, 1, kNative5);
    rig.RunFor(0.2);
    // With no ad loaded the answer is false. The frames that follow show the walk through the
    // units.
    EXPECT_FALSE(rig.native->CheckNative());
    rig.RunFor(1);
    const Units pass{"n0", "n1", "n2", "n3", "n4"};
    EXPECT_EQ(rig.Units("admob", "Load:native"), pass);
    EXPECT_TRUE(rig.native->isWaitingLoad);
    // Each pause must yield exactly one further pass: 10 requests after round 2, 15 after round 3
    // and 20 after round 4. A pass that restarted without pausing would push the count above this.
    for (int round = 2; round <= 4; ++round) {
        rig.RunFor(NativeAdmobManager::kPauseSeconds);
        Units all = rig.Units("admob", "Load:native");
        ASSERT_EQ(all.size(), pass.size() * size_t(round)) << round;
        EXPECT_TRUE(rig.native->isWaitingLoad) << round;  // never a pass without a pause
    }
    EXPECT_EQ(rig.native->indexContinue, 4);
}

TEST(Native, EmptyUnitsArePassedOverAndAFillResetsTheWalk) {
    SandboxProfile p = NoLatency();
    p.kinds["admob.native"] = p.defaults;
    p.kinds["admob.native"].fillRate = 0;
    // Settings for one unit take precedence over those of its kind, so n3 fills although native
    // ads otherwise never do.
    p.units["n3"] = p.defaults;  // the medium unit fills
    WaterfallRig rig(p);
    rig.Start(WaterfallConfig(1, 1), 0, 1,
              R"({"isEnable":true,"timeDestroy":5,"listId":["n0"],"hiId":"","meId":"n3"})");
    // The result is not needed here; the call is made to ask for an ad.
    rig.native->CheckNative();
    rig.RunFor(0.5);
    // The list is n0, an empty unit, n3 and another empty unit. n0 fails, the empty one is skipped
    // without a request, and n3 fills, so only two requests are seen.
    EXPECT_EQ(rig.Units("admob", "Load:native"), (Units{"n0", "n3"}));
    EXPECT_TRUE(rig.native->CheckNative());
    // Both positions return to the start after a fill, so the next load begins with the first unit
    // again.
    EXPECT_EQ(rig.native->index, 0);
    EXPECT_EQ(rig.native->indexContinue, 0);
}

// Builds the smallest object tree a NativeUI can fill. The ui pointer belongs to the engine's
// object and must not be used once that object is destroyed.
struct View {
    explicit View(Engine& e) {
        GameObject& root = e.CreateObject("NativeView");
        ui = &root.AddComponent<NativeUI>();
        auto text = [&](const char* n) {
            return Ref<Text>(&e.CreateObject(n, &root).AddComponent<Text>());
        };
        ui->txtTitle = text("Title");
        ui->txtDes = text("Body");
        ui->txtCallToAction = text("Cta");
        GameObject& logo = e.CreateObject("AdChoices", &root);
        // The mark is sized through its rectangle, so the object needs one before Init runs.
        EnsureRect(logo);
        ui->adChoice = Ref<GameObject>(&logo);
        ui->img = Ref<Image>(&e.CreateObject("Image", &root).AddComponent<Image>());
        ui->checkEndNAtive = true;
    }
    NativeUI* ui;
};

// The mark keeps a fixed height of 40 and takes its width from the logo's proportions: 72 by 24
// gives 40 * 72 / 24 = 120, and 20 by 40 gives 20. A logo with no height would divide by zero, so
// it is drawn 40 wide. An empty call to action is replaced by "GET IT!".
TEST(Native, ViewFillsItsPartsAndSizesTheMarkByItsOwnProportions) {
    WaterfallRig rig(NoLatency());
    rig.Start(WaterfallConfig(1, 1), 0, 1, kNative5);
    View v(rig.engine);
    struct Case {
        int w, h;
        float width;
        std::string cta;
        const char* shown;
    };
    const Case cases[] = {
        {72, 24, 120, "Install", "Install"},  // wide marks stay wide
        {20, 40, 20, "", "GET IT!"},
        {30, 0, 40, "Go", "Go"},  // no height: square
    };
    for (const Case& c : cases) {
        AdmobNativeAssets a{"Head", "Body", c.cta, "Adv", "logo", c.w, c.h, {"img"}};
        auto ad = std::make_shared<AdmobNativeAd>(rig.sandbox->admob(), "n0", 0.001, a);
        // The same view is used for the three ads, so Init must overwrite what the previous ad
        // left behind.
        v.ui->Init(ad);
        EXPECT_TRUE(v.ui->Shown());
        EXPECT_EQ(v.ui->txtCallToAction->text, c.shown);
        Vec2 size = v.ui->adChoice->GetComponent<RectTransform>()->sizeDelta();
        EXPECT_FLOAT_EQ(size.x, c.width) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(size.y, NativeUI::kAdChoiceHeight);
        // Besides drawing the ad, Init has to register the view's parts with it.
        EXPECT_TRUE(ad->HasView("headline") && ad->HasView("adChoices") && ad->HasView("image"));
    }
    // Init with no ad hides the view, so it never stays up with old content.
    v.ui->Init(nullptr);
    EXPECT_FALSE(v.ui->Shown());
}

TEST(Native, HidingAfterTheKeepTimeLoadsAFreshAdButQuittingDoesNot) {
    WaterfallRig rig(NoLatency());
    rig.Start(WaterfallConfig(1, 1), 0, 1, kNative5);
    rig.RunFor(0.2);  // AdMob has started
    rig.native->CheckNative();
    rig.RunFor(0.3);
    ASSERT_TRUE(rig.native->CheckNative());
    View v(rig.engine);
    rig.engine.Frame(1.0f / 60);
    v.ui->Init(rig.native->nativeAd);
    v.ui->Deactive();  // before timeDestroy: the ad is kept
    EXPECT_EQ(rig.Count("admob", "call", "Load:native"), 1u);
    // Uses up the 10 seconds of timeDestroy, so that from here on hiding the view would normally
    // replace the ad.
    rig.RunFor(10);
    v.ui->Init(rig.native->nativeAd);
    // The quit notice has to come before the view is destroyed. Destroying it past the keep time
    // would otherwise count as hiding and request a new ad.
    rig.engine.NotifyApplicationQuit();
    rig.engine.Destroy(v.ui->gameObject());
    rig.engine.Frame(1.0f / 60);
    EXPECT_EQ(rig.Count("admob", "call", "Load:native"), 1u);  // nothing loads at quit
    // A view made after the notice is not held back by it: hiding this one destroys the old ad and
    // requests another, starting again from n0.
    View w(rig.engine);
    rig.engine.Frame(1.0f / 60);
    w.ui->Init(rig.native->nativeAd);
    w.ui->Deactive();
    EXPECT_EQ(rig.Count("admob", "call", "Destroy:native"), 1u);
    EXPECT_EQ(rig.Units("admob", "Load:native"), (Units{"n0", "n0"}));
}

// App-open ads come from MAX for the three mediation types, so the same expectations hold for
// each.
TEST(AppOpen, ShowsOnlyWhenReadyAndNoOtherFullScreenAdIsOn) {
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        WaterfallRig rig(NoLatency());
        rig.Start(type == 0 ? R"({"typeMediation":0,"idOpenAds":"max-open","idFA":"max-fa"})"
                            : WaterfallConfig(type, 1));
        rig.RunFor(0.3);
        // Set by hand to act as another full-screen ad. The app-open ad is refused while the flag
        // is set, and sets it itself once shown.
        rig.control->isShowingAds = true;
        rig.control->ShowOpenAds();
        EXPECT_EQ(rig.Count("max", "call", "ShowAppOpenAd"), 0u);
        rig.control->isShowingAds = false;
        rig.control->ShowOpenAds();
        EXPECT_EQ(rig.Count("max", "call", "ShowAppOpenAd", "max-open"), 1u);
        EXPECT_TRUE(rig.control->isShowingAds);
        rig.control->ShowOpenAds();  // one at a time
        EXPECT_EQ(rig.Count("max", "call", "ShowAppOpenAd"), 1u);
        rig.RunFor(1.5);
        EXPECT_FALSE(rig.control->isShowingAds);
        // One load at start-up and one after the ad closed, so the next show has an ad waiting.
        EXPECT_EQ(rig.Count("max", "call", "LoadAppOpenAd", "max-open"), 2u);  // loaded again
    }
}

TEST(AppOpen, RetryDelayNeverShrinksInARun) {
    SandboxProfile p = NoLatency();
    p.kinds["max.appOpen"] = p.defaults;
    // Seven failures, then one fill; after the script runs out the fill rate of 0 makes later
    // loads fail.
    std::vector<LoadOutcome> script(7, LoadOutcome::NoFill);
    script.push_back(LoadOutcome::Fill);
    p.kinds["max.appOpen"].script = script;
    p.kinds["max.appOpen"].fillRate = 0;
    WaterfallRig rig(p);
    rig.Start(WaterfallConfig(1, 1));
    // The waits after the seven failures double from 2 to 64 seconds and stay there, 190 seconds
    // in all. The eighth load then fills.
    rig.RunFor(2 + 4 + 8 + 16 + 32 + 64 + 64 + 0.5);
    ASSERT_TRUE(rig.max->AppOpenReady());
    rig.control->ShowOpenAds();
    rig.RunFor(1.5);  // shown, closed, loaded again: that load fails
    auto calls = rig.Calls("max", "LoadAppOpenAd");
    // Counted after the reload has failed. Had the fill reset the delay, the next request would
    // come after 2 seconds; instead 63 more seconds bring none, and the 2 after that take it past
    // the 64 second wait.
    size_t n = calls.size();
    rig.RunFor(63);
    EXPECT_EQ(rig.Calls("max", "LoadAppOpenAd").size(), n);  // still waiting the longest delay
    rig.RunFor(2);
    EXPECT_EQ(rig.Calls("max", "LoadAppOpenAd").size(), n + 1);
}

}  // namespace
}  // namespace sl
