// Dual-network mediation: which AdMob unit is challenged, which ready ad is shown, and how
// failed loads are retried.
#include <gtest/gtest.h>

#include <vector>

#include "ads/ads_rig.h"

namespace sl {
namespace {

using testing::AdsRig;
using testing::InstantProfile;
using testing::kPlacements;

size_t ShowsOn(AdsRig& rig, const char* network) {
    return std::string(network) == "max" ? rig.Count("max", "call", "ShowInterstitial")
                                         : rig.Count("admob", "call", "Show:interstitial");
}

TEST(DualMediation, ChallengerUnitIsTheFirstFloorAboveMaxsPrice) {
    struct Case {
        std::vector<StructID> list;
        float valueAdd;
        double maxRevenue;  // one impression
        const char* id;
        double floor;
    };
    const std::vector<StructID> three{{"u2", 2}, {"u5", 5}, {"u9", 9}};
    const Case cases[] = {
        {three, 0.5f, 0.003, "u5", 5},  // 3.5 per thousand: the 5 floor
        {three, 0.5f, 0.02, "u9", 9},   // above every floor: the top one
        {three, 0, 0.002, "u2", 2},     // equal to a floor qualifies
        {{{"only", 40}}, 0, 0.5, "only", 40},
        {{{"only", 40}}, 0, 0.0001, "only", 40},
        {{}, 0.5f, 0.003, "", 0},
    };
    for (const Case& c : cases) {
        AdsRig rig(InstantProfile());
        rig.dual->isInit = true;
        rig.dual->listManualIDFA = c.list;
        rig.dual->valueAdd = c.valueAdd;
        EXPECT_EQ(rig.dual->GetIDFA(c.maxRevenue), c.id) << c.maxRevenue;
        EXPECT_DOUBLE_EQ(rig.dual->valueFAAdmob, c.floor);
    }
    // No challenge before AdMob has started or while one is loading.
    AdsRig rig(InstantProfile());
    rig.dual->listManualIDFA = three;
    EXPECT_EQ(rig.dual->GetIDFA(0.003), "");
    rig.dual->isInit = true;
    rig.dual->isLoadingFAAdmob = true;
    EXPECT_EQ(rig.dual->GetIDFA(0.003), "");
}

TEST(DualMediation, InitSortsTheUnitListsAndTheChallengeLoadsTheChosenUnit) {
    AdsRig rig(InstantProfile());
    rig.manager->StartInit("", kPlacements);
    rig.Frames(8);
    ASSERT_EQ(rig.dual->listManualIDFA.size(), 3u);
    EXPECT_EQ(*rig.dual->listManualIDFA[0].id, "am-fa-2");
    EXPECT_EQ(*rig.dual->listManualIDFA[2].id, "am-fa-9");
    // MAX pays 0.002 an impression: 2 + 0.5 per thousand, so the 5 floor is challenged.
    EXPECT_EQ(rig.Count("admob", "call", "Load:interstitial", "am-fa-5"), 1u);
    EXPECT_EQ(rig.Count("admob", "call", "Load:rewarded", "am-rw-4"), 1u);
    EXPECT_TRUE(rig.dual->GetFA());
    EXPECT_TRUE(rig.dual->CheckRewardReady());
}

TEST(DualMediation, ShowPicksTheBetterPayingReadyNetwork) {
    struct Case {
        const char* what;
        double maxRevenue;
        double admobFill;
        const char* shown;
    };
    const Case cases[] = {
        // 2 per thousand against the 5 floor chosen above it.
        {"AdMob's floor pays more", 0.002, 1, "admob"},
        // 12 per thousand: no floor lies above, the top one (9) is challenged and MAX pays more.
        {"MAX pays more than the top floor", 0.012, 1, "max"},
        {"only MAX is ready", 0.002, 0, "max"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SandboxProfile p = InstantProfile();
        p.kinds["max.interstitial"] = p.defaults;
        p.kinds["max.interstitial"].revenue = c.maxRevenue;
        p.kinds["admob.interstitial"] = p.defaults;
        p.kinds["admob.interstitial"].fillRate = c.admobFill;
        AdsRig rig(p);
        rig.manager->StartInit("", kPlacements);
        rig.Frames(8);
        rig.dual->ShowForceAds();
        EXPECT_EQ(ShowsOn(rig, "max") + ShowsOn(rig, "admob"), 1u);
        EXPECT_EQ(ShowsOn(rig, c.shown), 1u);
        EXPECT_TRUE(rig.control->isShowingAds);
        // A second show while one is on screen does nothing.
        rig.dual->ShowForceAds();
        EXPECT_EQ(ShowsOn(rig, "max") + ShowsOn(rig, "admob"), 1u);
        rig.RunFor(2);
        EXPECT_FALSE(rig.control->isShowingAds);
    }
}

TEST(DualMediation, OnlyAdmobReadyShowsAdmob) {
    // MAX fills once and never again; MAX pays more, so it is shown first.
    SandboxProfile p = InstantProfile();
    p.kinds["max.interstitial"] = p.defaults;
    p.kinds["max.interstitial"].revenue = 0.012;
    p.kinds["max.interstitial"].script = {LoadOutcome::Fill};
    p.kinds["max.interstitial"].fillRate = 0;
    AdsRig rig(p);
    rig.manager->StartInit("", kPlacements);
    rig.Frames(8);
    rig.dual->ShowForceAds();
    EXPECT_EQ(ShowsOn(rig, "max"), 1u);
    rig.RunFor(1.5);
    ASSERT_TRUE(rig.dual->GetFA());
    rig.dual->ShowForceAds();
    EXPECT_EQ(ShowsOn(rig, "admob"), 1u);
}

TEST(DualMediation, FailedMaxLoadsRetryOnACappedDoublingDelay) {
    for (int n = 1; n <= 8; ++n) {
        const float want[] = {0, 2, 4, 8, 16, 32, 64, 64, 64};
        EXPECT_FLOAT_EQ(AdmobVsMaxMediationManager::RetryDelaySeconds(n), want[n]);
    }
    SandboxProfile p = InstantProfile();
    p.kinds["max.interstitial"] = p.defaults;
    p.kinds["max.interstitial"].fillRate = 0;
    AdsRig rig(p);
    rig.manager->StartInit("", kPlacements);
    rig.RunFor(2 + 4 + 8 + 16 + 32 + 64 + 64 + 64 + 1);
    std::vector<double> loads;
    for (const SdkRecord& r : rig.sandbox->recorder().Records())
        if (r.network == "max" && r.name == "LoadInterstitial") loads.push_back(r.time);
    ASSERT_GE(loads.size(), 9u);
    const double want[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(loads[i + 1] - loads[i], want[i], 0.05) << i;
    EXPECT_EQ(rig.dual->interstitialRetryAttempt, 9);  // the ninth load has failed too
}

TEST(DualMediation, SuccessfulLoadResetsTheRetryCount) {
    SandboxProfile p = InstantProfile();
    p.kinds["max.rewarded"] = p.defaults;
    p.kinds["max.rewarded"].script = {LoadOutcome::NoFill, LoadOutcome::NetworkError,
                                      LoadOutcome::Fill};
    AdsRig rig(p);
    rig.manager->StartInit("", kPlacements);
    rig.RunFor(1);
    EXPECT_EQ(rig.dual->rewardedRetryAttempt, 1);
    rig.RunFor(2.1);
    EXPECT_EQ(rig.dual->rewardedRetryAttempt, 2);
    rig.RunFor(4.1);
    EXPECT_EQ(rig.dual->rewardedRetryAttempt, 0);
    EXPECT_TRUE(rig.dual->CheckRewardReady());
}

TEST(DualMediation, MaxLoadDuringTheAdmobReloadStartsNoSecondLoad) {
    AdsRig rig(InstantProfile());
    rig.manager->StartInit("", kPlacements);
    rig.Frames(8);
    rig.dual->ShowForceAds();  // AdMob's 5 floor beats MAX's 2
    ASSERT_EQ(ShowsOn(rig, "admob"), 1u);
    size_t before = rig.Count("admob", "call", "Load:interstitial");
    // Run until the close has started the reload wait, then let MAX report a load.
    while (!rig.dual->isLoadingFAAdmob) rig.Frames(1);
    rig.sandbox->max().LoadInterstitial("max-fa");
    rig.Frames(3);
    EXPECT_EQ(rig.Count("admob", "call", "Load:interstitial"), before);
    rig.RunFor(0.5);
    // The reload challenges once, at MAX's price, so the same 5 floor is asked for again.
    EXPECT_EQ(rig.Count("admob", "call", "Load:interstitial"), before + 1);
    EXPECT_EQ(rig.Count("admob", "call", "Load:interstitial", "am-fa-5"), 2u);
}

TEST(DualMediation, NetworkCallbacksRunOnTheMainThread) {
    // The stand-ins raise events on their own thread; the manager must only ever act on the
    // main thread. Every listener is wrapped, so state changes arrive with the frame's drain.
    AdsRig rig(InstantProfile());
    rig.manager->StartInit("", kPlacements);
    rig.engine.Frame(testing::kFrame);  // start-up reported on the worker at the frame's end
    EXPECT_FALSE(rig.dual->isInit);
    EXPECT_GT(rig.engine.mainQueue().Pending(), 0u);
    rig.engine.Frame(testing::kFrame);
    EXPECT_TRUE(rig.dual->isInit);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// An ad that did not fill is an answer from the network, logged as information; a load that
// failed on the network is an error.
TEST(DualMediation, NoFillIsInformationAndANetworkFailureAnError) {
    struct Case {
        LoadOutcome outcome;
        bool error;
    };
    for (const Case& c :
         {Case{LoadOutcome::NoFill, false}, Case{LoadOutcome::NetworkError, true}}) {
        SCOPED_TRACE(std::string(LoadOutcomeName(c.outcome)));
        SandboxProfile p = InstantProfile();
        p.kinds["admob.interstitial"] = p.defaults;
        p.kinds["admob.interstitial"].script = {c.outcome};
        LogCapture log;
        AdsRig rig(p);
        rig.manager->StartInit("", kPlacements);
        rig.Frames(8);
        EXPECT_TRUE(log.Contains("interstitial ad failed to load an ad"));
        EXPECT_EQ(log.Contains("error: interstitial ad failed to load an ad"), c.error);
    }
}

}  // namespace
}  // namespace sl
