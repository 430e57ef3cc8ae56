// Floor-price waterfalls (types 1 and 2) beside the second network: the order units are asked
// in, the pause between failures, the value of a fill, the router's choice of network, and
// rewards that are paid once whatever the videos report.
#include <gtest/gtest.h>

#include "ads/waterfall_rig.h"

namespace sl {
namespace {

using testing::NoLatency;
using testing::WaterfallConfig;
using testing::WaterfallRig;
using Units = std::vector<std::string>;

SandboxProfile AdmobNeverFills() {
    SandboxProfile p = NoLatency();
    SandboxUnitProfile none = p.defaults;
    none.fillRate = 0;
    p.kinds["admob.interstitial"] = none;
    p.kinds["admob.rewarded"] = none;
    return p;
}

TEST(Waterfall, FailingLoadsWalkFromTheHighestFloorWithAPauseOfAtLeastOneSecond) {
    struct Case {
        int type;
        float delay;
        double gap;
        Units interstitials;
        Units rewarded;
    };
    const Case cases[] = {
        // Type 1 cycles its list for ever.
        {1,
         2,
         2,
         {"am-5", "am-3", "am-1", "am-5", "am-3"},
         {"rw-5", "rw-3", "rw-1", "rw-5", "rw-3"}},
        // A pause of 0 or less would ask every frame: it is held at one second.
        {1,
         0,
         1,
         {"am-5", "am-3", "am-1", "am-5", "am-3"},
         {"rw-5", "rw-3", "rw-1", "rw-5", "rw-3"}},
        {1,
         -3,
         1,
         {"am-5", "am-3", "am-1", "am-5", "am-3"},
         {"rw-5", "rw-3", "rw-1", "rw-5", "rw-3"}},
        // Type 2 adds its fallbacks after the list for interstitials; its rewarded side starts
        // again from the top once the lowest floor has failed, instead of stopping for good.
        {2,
         1.5f,
         1.5,
         {"am-5", "am-3", "am-1", "am-hi", "am-me"},
         {"rw-5", "rw-3", "rw-1", "rw-5", "rw-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", delay " + std::to_string(c.delay));
        WaterfallRig rig(AdmobNeverFills());
        rig.Start(WaterfallConfig(c.type, c.delay, R"(,"idHi":"am-hi","idMe":"am-me")"));
        rig.RunFor(c.gap * 4 + 0.5);
        auto calls = rig.Calls("admob", "Load:interstitial");
        ASSERT_GE(calls.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(calls[i].first, c.interstitials[i]) << i;
            if (i > 0) {
                EXPECT_NEAR(calls[i].second - calls[i - 1].second, c.gap, 0.05) << i;
            }
        }
        Units rw = rig.Units("admob", "Load:rewarded");
        ASSERT_GE(rw.size(), 5u);
        EXPECT_EQ(Units(rw.begin(), rw.begin() + 5), c.rewarded);
    }
}

TEST(Waterfall, EmptyUnitsAreNeverSentToTheNetwork) {
    {
        // Only idHi: the empty idMe position is passed over, so idHi is asked once a second.
        WaterfallRig rig(AdmobNeverFills());
        rig.Start(R"({"typeMediation":2,"timeDelayLoad":0,"dataAdmobAutoFloorFA":{"idHi":"am-hi"},
                  "dataAdmobAutoFloorRW":{"listManualID":[{"id":null,"value":2}]}})");
        rig.RunFor(4.5);
        Units fa = rig.Units("admob", "Load:interstitial");
        ASSERT_GE(fa.size(), 2u);
        for (const std::string& u : fa) EXPECT_EQ(u, "am-hi");
        EXPECT_LE(fa.size(), 5u);  // no request storm
        EXPECT_EQ(rig.Count("admob", "call", "Load:rewarded"), 0u);
        for (const std::string& u : rig.Units("admob", "Load:rewarded")) EXPECT_FALSE(u.empty());
    }
    // Records that are null, or lists of nothing but empty units, start nothing at all.
    WaterfallRig none(AdmobNeverFills());
    none.Start(R"({"typeMediation":2,"dataAdmobAutoFloorFA":null,"dataAdmobAutoFloorRW":
                  {"listManualID":[null, {"id":""}]}})");
    none.RunFor(3);
    EXPECT_EQ(none.Count("admob", "call", "Load:interstitial"), 0u);
    EXPECT_EQ(none.Count("admob", "call", "Load:rewarded"), 0u);
    EXPECT_FALSE(none.control->CheckRW());
}

TEST(Waterfall, FillSetsTheValueAndTheNextLoadAfterACloseStartsAtTheTop) {
    SandboxProfile p = NoLatency();
    p.units["am-5"] = p.defaults;
    p.units["am-5"].script = {LoadOutcome::NoFill};
    WaterfallRig rig(p);
    rig.Start(WaterfallConfig(1, 1));
    rig.RunFor(1.5);
    EXPECT_EQ(rig.Units("admob", "Load:interstitial"), (Units{"am-5", "am-3"}));
    EXPECT_DOUBLE_EQ(rig.manual->valueFA, double(3.0f / 1000.0f));
    EXPECT_DOUBLE_EQ(rig.manual->GetFA(), rig.manual->valueFA);
    EXPECT_EQ(rig.manual->indexInList, 0);
    rig.manual->ShowFAAd();
    rig.RunFor(1.5);
    EXPECT_FALSE(rig.control->isShowingAds);
    EXPECT_EQ(rig.Units("admob", "Load:interstitial"), (Units{"am-5", "am-3", "am-5"}));
}

TEST(Waterfall, RouterShowsTheBetterPayingNetworkForTheConfiguredType) {
    struct Case {
        int type;
        double maxRevenue;  // one impression; AdMob's top floor 5 is 0.005
        const char* shown;
    };
    const Case cases[] = {
        {1, 0.002, "admob"},
        {1, 0.01, "max"},
        // Type 2 prefers its AdMob ad whenever one is ready.
        {2, 0.01, "admob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " max " + std::to_string(c.maxRevenue));
        SandboxProfile p = NoLatency();
        p.kinds["max.interstitial"] = p.defaults;
        p.kinds["max.interstitial"].revenue = c.maxRevenue;
        WaterfallRig rig(p);
        rig.Start(WaterfallConfig(c.type, 1));
        rig.RunFor(0.5);
        EXPECT_EQ(int(rig.control->Mode()), c.type);
        EXPECT_TRUE(rig.control->CheckRW());
        rig.control->ShowFAAds();
        bool admob = rig.Count("admob", "call", "Show:interstitial") == 1;
        bool max = rig.Count("max", "call", "ShowInterstitial") == 1;
        EXPECT_EQ(admob, std::string(c.shown) == "admob");
        EXPECT_EQ(max, std::string(c.shown) == "max");
    }
}

TEST(Waterfall, SecondNetworkRetriesOnACappedDoublingDelayAndResetsOnAFill) {
    SandboxProfile p = NoLatency();
    p.kinds["max.interstitial"] = p.defaults;
    p.kinds["max.interstitial"].script = std::vector<LoadOutcome>(8, LoadOutcome::NoFill);
    WaterfallRig rig(p);
    rig.Start(WaterfallConfig(1, 1));
    rig.RunFor(2 + 4 + 8 + 16 + 32 + 64 + 64 + 64 + 1);
    auto calls = rig.Calls("max", "LoadInterstitial");
    ASSERT_EQ(calls.size(), 9u);  // eight failures, then the fill
    const double want[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_NEAR(calls[i].second - calls[i - 1].second, want[i - 1], 0.05) << i;
    EXPECT_EQ(rig.max->interstitialRetryAttempt, 0);
    EXPECT_GT(rig.max->GetFA(), 0);
    EXPECT_EQ(rig.max->GetRW() > 0, true);
}

TEST(Waterfall, RewardsArePaidOnceWhateverTheVideosReport) {
    for (int type : {1, 2}) {
        for (ShowOutcome o :
             {ShowOutcome::Complete, ShowOutcome::DuplicateReward, ShowOutcome::RewardAfterClose,
              ShowOutcome::Skip, ShowOutcome::DisplayFailure}) {
            SCOPED_TRACE("type " + std::to_string(type) + " " + std::string(ShowOutcomeName(o)));
            SandboxProfile p = NoLatency();
            p.defaults.show = o;  // whichever network's video is shown behaves so
            WaterfallRig rig(p);
            rig.Start(WaterfallConfig(type, 1));
            rig.RunFor(0.5);
            int paid = 0;
            rig.manager->ShowRewardVideo([&] { ++paid; });
            rig.RunFor(3);
            bool pays = o != ShowOutcome::Skip && o != ShowOutcome::DisplayFailure;
            EXPECT_EQ(paid, pays ? 1 : 0);
            EXPECT_FALSE(rig.control->isShowingAds);
            // A later video pays its own request, never the first one again.
            int second = 0;
            ASSERT_TRUE(rig.control->CheckRW());
            rig.manager->ShowRewardVideo([&] { ++second; });
            rig.RunFor(3);
            EXPECT_EQ(paid, pays ? 1 : 0);
            EXPECT_EQ(second, pays ? 1 : 0);
        }
    }
}

TEST(Waterfall, ALateRewardPaysTheRequestItWasEarnedFor) {
    SandboxProfile p = NoLatency();
    p.kinds["max.rewarded"] = p.defaults;
    p.kinds["max.rewarded"].show = ShowOutcome::RewardAfterClose;  // 0.5 s after the close
    p.kinds["max.rewarded"].revenue = 0.5;                         // MAX's video is chosen
    WaterfallRig rig(p);
    rig.Start(WaterfallConfig(1, 1));
    rig.RunFor(0.5);
    std::vector<int> paid;
    rig.manager->ShowRewardVideo([&] { paid.push_back(1); });
    rig.RunFor(1.2);  // closed, its reward still to come
    ASSERT_TRUE(rig.control->CheckRW());
    rig.manager->ShowRewardVideo([&] { paid.push_back(2); });
    rig.RunFor(3);
    EXPECT_EQ(paid, (std::vector<int>{1, 2}));
    EXPECT_EQ(rig.Count("max", "call", "ShowRewardedAd"), 2u);
}

}  // namespace
}  // namespace sl
