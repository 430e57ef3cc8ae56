// The placement gate, the rewarded hand-over, the no-ads panel and the router's choice of
// configuration, on the stand-in networks.
#include <gtest/gtest.h>

#include <thread>

#include "ads/ads_rig.h"
#include "platform/core/log.h"

namespace sl {
namespace {

using testing::AdsRig;
using testing::InstantProfile;
using testing::kFrame;
using testing::kPlacements;
using P = AdsManager::PositionAds;

// Starts the networks and runs until both rewarded and interstitial ads are loaded.
void StartAndLoad(AdsRig& rig) {
    // Nothing is passed as fetched configuration, so the rig's built-in one is used.
    rig.manager->StartInit("", kPlacements);
    rig.Frames(8);
}

TEST(AdsPlacements, RulesDecideWhichRequestReachesTheNetworks) {
    struct Case {
        const char* what;
        P placement;
        double clock;    // game seconds at the request
        float lastTime;  // time of the last request that passed
        bool testNoAds;
        bool passes;
    };
    // The time since lastTime must be strictly greater than the quiet time. For menu_settings that
    // is 30 s: 31 - 0 passes, 30 - 0 does not, and 50 - 25 = 25 is held although the clock itself
    // is past 30. With a quiet time of 0, 5.01 - 5 passes and 5 - 5 does not.
    const Case cases[] = {
        {"after its quiet time", P::menu_settings, 31, 0, false, true},
        {"exactly at its quiet time", P::menu_settings, 30, 0, false, false},
        {"first request before the quiet time", P::menu_settings, 12, 0, false, false},
        {"measured from any placement's request", P::menu_settings, 50, 25, false, false},
        {"quiet time 0 once the clock moved", P::gameplay_finish, 5.01, 5, false, true},
        {"quiet time 0, same instant", P::gameplay_finish, 5, 5, false, false},
        {"placement switched off", P::menu_buyCar, 100, 0, false, false},
        {"placement absent", P::menu_openCars, 100, 0, false, false},
        {"key differs in letter case only", P::menu_Play, 100, 0, false, false},
        {"test switch on", P::menu_settings, 100, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row, so neither the request count nor lastTime carries over from the
        // row before.
        AdsRig rig(InstantProfile());
        // Only the placement table is loaded and no network is started, so the row tests the gate
        // alone, through interstitialRequests and not through ads shown.
        rig.manager->InitDataShow(kPlacements);
        rig.manager->isTestNoAds = c.testNoAds;
        rig.manager->lastTime = c.lastTime;
        // The clock is set by hand and no frame runs before the request, which keeps the boundary
        // rows exact.
        rig.engine.time().time = c.clock;
        int ran = 0;
        rig.manager->ShowInterstial(c.placement, [&] { ++ran; });
        EXPECT_EQ(ran, 1);  // the caller's action always runs, and at once
        EXPECT_EQ(rig.manager->interstitialRequests, c.passes ? 1 : 0);
        // A held request leaves lastTime alone; otherwise repeated requests would keep pushing the
        // quiet time ahead of them.
        EXPECT_FLOAT_EQ(rig.manager->lastTime, c.passes ? float(c.clock) : c.lastTime);
    }
}

TEST(AdsPlacements, ActionRunsBeforeTheAdAndSecondRequestWithinQuietTimeIsHeld) {
    AdsRig rig(InstantProfile());
    StartAndLoad(rig);
    ASSERT_TRUE(rig.dual->GetFA());
    rig.engine.time().time = 40;
    size_t showsBefore = 0;
    // The count is taken inside the action, so it tells what had been shown at the moment the
    // action ran. The two call names belong to different networks and are summed because either
    // may win the show.
    rig.manager->ShowInterstial(P::menu_settings, [&] {
        showsBefore =
            rig.Count("", "call", "ShowInterstitial") + rig.Count("", "call", "Show:interstitial");
    });
    EXPECT_EQ(showsBefore, 0u);
    EXPECT_EQ(
        rig.Count("", "call", "ShowInterstitial") + rig.Count("", "call", "Show:interstitial"), 1u);
    EXPECT_TRUE(rig.control->isShowingAds);
    // 41 - 40 = 1 s, well within the 30 s this placement asks for. lastTime staying at 40 is the
    // sign that the request was held; a null action is accepted here.
    rig.engine.time().time = 41;
    rig.manager->ShowInterstial(P::menu_settings, nullptr);
    EXPECT_FLOAT_EQ(rig.manager->lastTime, 40);
}

TEST(AdsRewarded, FilledVideoRunsTheActionOnceOnTheMainThreadOneFrameAfterTheReward) {
    AdsRig rig(InstantProfile());
    StartAndLoad(rig);
    ASSERT_TRUE(rig.control->CheckRW());
    int runs = 0;
    double ranAt = -1;
    std::thread::id ranOn;
    rig.manager->ShowRewardVideo([&] {
        ++runs;
        ranAt = rig.engine.time().unscaledTime;
        ranOn = std::this_thread::get_id();
    });
    // The request only starts the video; the action has to wait for the reward.
    EXPECT_EQ(runs, 0);
    rig.RunFor(2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // -1 stands for "no reward recorded", which the assertion below turns into a failure. The loop
    // accepts either network's reward event.
    double rewardAt = -1;
    for (const SdkRecord& r : rig.sandbox->recorder().Records())
        if (r.name == "onUserEarnedReward" || r.name == "onAdReceivedReward") rewardAt = r.time;
    ASSERT_GE(rewardAt, 0);
    // The reward is noted in one frame and the action runs in the next, so the gap is exactly one
    // frame.
    EXPECT_NEAR(ranAt - rewardAt, kFrame, 1e-6);
    EXPECT_FALSE(rig.manager->NoAdsPanelOpen());
    EXPECT_FALSE(rig.control->isShowingAds);
}

TEST(AdsRewarded, NothingReadyOpensThePanelForOnePointThreeSecondsAndNeverRunsTheAction) {
    SandboxProfile none = InstantProfile();
    // No request is ever filled, so after loading there is still nothing to show on either
    // network.
    none.defaults.fillRate = 0;
    AdsRig rig(none);
    StartAndLoad(rig);
    int runs = 0;
    rig.manager->ShowRewardVideo([&] { ++runs; });
    EXPECT_TRUE(rig.panel->activeSelf());
    // 0.32 s after opening, the panel has finished appearing: alpha and scale have both settled at
    // 1.
    rig.RunFor(0.32);
    EXPECT_NEAR(rig.manager->popUpNoAdsAlpha, 1, 1e-4);
    EXPECT_NEAR(rig.manager->popUpNoAdsScale, 1, 1e-4);
    rig.RunFor(0.66);  // ~0.98 s after opening: still fully shown
    EXPECT_NEAR(rig.manager->popUpNoAdsAlpha, 1, 1e-4);
    rig.RunFor(0.17);  // half way through closing
    // Closing fades and enlarges at the same time, so at about 1.15 s alpha is falling while the
    // scale is already past 1.5. The object stays active until the fade has ended.
    EXPECT_LT(rig.manager->popUpNoAdsAlpha, 0.9);
    EXPECT_GT(rig.manager->popUpNoAdsScale, 1.5);
    EXPECT_TRUE(rig.panel->activeSelf());
    rig.RunFor(0.18);  // ~1.33 s: gone
    EXPECT_FALSE(rig.panel->activeSelf());
    EXPECT_FALSE(rig.manager->NoAdsPanelOpen());
    // A long wait after the panel has gone, to catch an action that was kept and run late.
    rig.RunFor(5);
    EXPECT_EQ(runs, 0);
}

TEST(AdsRewarded, DuplicateRewardReportPaysOnce) {
    SandboxProfile p = InstantProfile();
    p.defaults.show = ShowOutcome::DuplicateReward;
    AdsRig rig(p);
    StartAndLoad(rig);
    int runs = 0;
    rig.manager->ShowRewardVideo([&] { ++runs; });
    rig.RunFor(3);
    // Proves that the sandbox really reported the reward twice; without it, a single run of the
    // action would say nothing about duplicates.
    EXPECT_EQ(
        rig.Count("", "event", "onUserEarnedReward") + rig.Count("", "event", "onAdReceivedReward"),
        2u);
    EXPECT_EQ(runs, 1);
}

TEST(AdsRewarded, RequestChainedFromInsideTheActionIsNotLost) {
    AdsRig rig(InstantProfile());
    StartAndLoad(rig);
    int first = 0, second = 0;
    rig.manager->ShowRewardVideo([&] {
        ++first;
        // Asked for while the first action is still running. A hand-over that cleared the waiting
        // action after calling it, and not before, would wipe this one.
        rig.manager->ShowRewardVideo([&] { ++second; });
    });
    rig.RunFor(4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(AdsRewarded, PanelOpenedAgainWhileClosingStaysOpen) {
    SandboxProfile none = InstantProfile();
    none.defaults.fillRate = 0;
    AdsRig rig(none);
    // The networks were never started, so this opens the panel at once. It would be gone at 1.3 s;
    // the second request comes at 1.15 s, in the middle of the fade. At 1.65 s the panel must
    // still be full, and at 2.65 s it is gone, since the second opening ends at about 1.15 + 1.3 =
    // 2.45 s.
    rig.manager->ShowRewardVideo(nullptr);
    rig.RunFor(1.15);  // closing
    rig.manager->ShowRewardVideo(nullptr);
    rig.RunFor(0.5);  // the first close would have ended here
    EXPECT_TRUE(rig.panel->activeSelf());
    EXPECT_NEAR(rig.manager->popUpNoAdsAlpha, 1, 1e-4);
    rig.RunFor(1);
    EXPECT_FALSE(rig.panel->activeSelf());
}

TEST(AdsRewarded, RewardReportedAfterTheCloseStillPays) {
    SandboxProfile p = InstantProfile();
    p.defaults.show = ShowOutcome::RewardAfterClose;
    AdsRig rig(p);
    StartAndLoad(rig);
    int runs = 0;
    rig.manager->ShowRewardVideo([&] { ++runs; });
    // At 1.2 s the video has closed but its reward is still on the way. The close must therefore
    // not drop the waiting action, which is paid within the next second.
    rig.RunFor(1.2);
    EXPECT_FALSE(rig.control->isShowingAds);
    EXPECT_EQ(runs, 0);
    rig.RunFor(1);
    EXPECT_EQ(runs, 1);
}

// The first video's reward comes after it closed and after the player asked for a second
// video: each request is still paid its own action, once. MAX's reward carries no callback of
// its own, so it is matched by the show's label; AdMob's by the show's own callback.
TEST(AdsRewarded, LateRewardAfterASecondRequestPaysEachRequestOnce) {
    struct Case {
        const char* what;
        double revenue;  // decides which network's video is worth more
        size_t maxShows;
    };
    // At 0.02 both videos come from MAX; at 0.002 AdMob's is worth more and goes first, and MAX
    // serves the second request. maxShows is the number of shows expected on MAX, so AdMob gets 2
    // - maxShows.
    for (const Case& c : {Case{"both on MAX", 0.02, 2}, Case{"AdMob, then MAX", 0.002, 1}}) {
        SCOPED_TRACE(c.what);
        SandboxProfile p = InstantProfile();
        p.defaults.show = ShowOutcome::RewardAfterClose;
        p.defaults.revenue = c.revenue;
        AdsRig rig(p);
        StartAndLoad(rig);
        std::vector<std::string> paid;
        rig.manager->ShowRewardVideo([&] { paid.push_back("first"); });
        rig.RunFor(1.15);  // the first video has closed; its reward is still to come
        // Both conditions are needed to place the second request between the first close and the
        // first reward: nothing on screen, and another video loaded.
        ASSERT_FALSE(rig.control->isShowingAds);
        ASSERT_TRUE(rig.control->CheckRW());
        rig.manager->ShowRewardVideo([&] { paid.push_back("second"); });
        rig.RunFor(4);
        EXPECT_EQ(rig.Count("max", "call", "ShowRewardedAd"), c.maxShows);
        EXPECT_EQ(rig.Count("admob", "call", "Show:rewarded"), 2 - c.maxShows);
        // The order counts as well as the number: a reward matched to the wrong request would swap
        // the entries, and one paid twice would add a third.
        EXPECT_EQ(paid, (std::vector<std::string>{"first", "second"}));
        EXPECT_FALSE(rig.control->rwAction);
    }
}

TEST(AdsRewarded, SkippedOrFailedVideoGrantsNothing) {
    // One video is left early and the other never appears. Both must also lower isShowingAds, not
    // just withhold the action.
    for (ShowOutcome outcome : {ShowOutcome::Skip, ShowOutcome::DisplayFailure}) {
        SCOPED_TRACE(std::string(ShowOutcomeName(outcome)));
        SandboxProfile p = InstantProfile();
        p.defaults.show = outcome;
        AdsRig rig(p);
        StartAndLoad(rig);
        int runs = 0;
        rig.manager->ShowRewardVideo([&] { ++runs; });
        rig.RunFor(3);
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(rig.control->isShowingAds);
    }
}

TEST(AdsRewarded, RewardWithNoActionWaitingClearsTheFlagAndRunsNothing) {
    AdsRig rig(InstantProfile());
    StartAndLoad(rig);
    // Goes straight to the control, past the manager, so the reward arrives with no action to pay.
    // The flag must still be consumed, or it would stay raised for a later request.
    rig.control->ShowReward(nullptr);
    rig.RunFor(2);
    EXPECT_FALSE(rig.control->isGetReward);
    EXPECT_FALSE(rig.control->rwAction);
}

TEST(AdsControlInit, MalformedFetchedConfigurationFallsBackToTheLastGoodOne) {
    // The built-in configuration is empty, so the stored copy is the only place a usable one can
    // come from.
    AdsRig rig(InstantProfile(), "");
    rig.engine.prefs().setString(AdsControl::nameDefaultData, testing::kDualConfig);
    LogCapture log;
    // The text breaks off in the middle of an object, as a cut-off download would.
    rig.control->Init(R"({"typeMediation": 0, "idFA": )");
    EXPECT_TRUE(rig.control->isInit);
    ASSERT_TRUE(rig.control->Configured());
    EXPECT_EQ(StringOrEmpty(rig.control->dataAdsMediationConfig->idFA), "max-fa");
    EXPECT_TRUE(log.Contains("unreadable"));
    // The broken text is never stored over the good copy.
    EXPECT_EQ(rig.engine.prefs().getString(AdsControl::nameDefaultData), testing::kDualConfig);
}

TEST(AdsControlInit, ConfigurationIsChosenFromFetchedStoredAndBuiltIn) {
    // The three texts differ only in idFA, so reading it back tells which source was chosen.
    const std::string fetched = R"({"typeMediation": 0, "idFA": "fetched"})";
    const std::string stored = R"({"typeMediation": 0, "idFA": "stored"})";
    const std::string builtIn = R"({"typeMediation": 0, "idFA": "built-in"})";
    struct Case {
        const char* what;
        std::string data, stored, builtIn;
        const char* idFA;  // nullptr: no configuration
        std::string storedAfter;
    };
    // The order is fetched, stored, built-in, and a source that is empty, null or unreadable
    // passes the choice on. Only a readable fetched text is written to the store: the built-in one
    // leaves it empty, and a broken stored copy stays as it was.
    const Case cases[] = {
        {"fetched is used and stored", fetched, stored, builtIn, "fetched", fetched},
        {"fetched null: the stored copy", "null", stored, builtIn, "stored", stored},
        {"nothing fetched: the stored copy", "", stored, builtIn, "stored", stored},
        {"nothing stored: the built-in one", "", "", builtIn, "built-in", ""},
        {"broken stored copy: the built-in one", "", "{oops", builtIn, "built-in", "{oops"},
        {"everything broken: no ads", "{", "{", "{", nullptr, "{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsRig rig(InstantProfile(), c.builtIn);
        // An empty entry means that the key is not written at all, as on a first start.
        if (!c.stored.empty()) rig.engine.prefs().setString(AdsControl::nameDefaultData, c.stored);
        rig.control->Init(c.data);
        // Initialisation counts as finished even when no configuration was found; Configured() is
        // what tells the two apart.
        EXPECT_TRUE(rig.control->isInit);
        if (c.idFA) {
            ASSERT_TRUE(rig.control->Configured());
            EXPECT_EQ(StringOrEmpty(rig.control->dataAdsMediationConfig->idFA), c.idFA);
        } else {
            EXPECT_FALSE(rig.control->Configured());
            EXPECT_FALSE(rig.control->CheckRW());
        }
        EXPECT_EQ(rig.engine.prefs().getString(AdsControl::nameDefaultData), c.storedAfter);
    }
}

TEST(AdsControlInit, UnknownMediationTypeStartsNothingAndRewardedOpensThePanel) {
    // The ids are filled in, so the unknown type alone keeps the networks from starting.
    AdsRig rig(InstantProfile(), R"({"typeMediation": 3, "idFA": "max-fa", "idRW": "max-rw"})");
    rig.manager->StartInit("", kPlacements);
    rig.RunFor(1);
    EXPECT_TRUE(rig.control->isInit);
    EXPECT_EQ(rig.Count("max", "call", "InitializeSdk"), 0u);
    // 100 s is past the 30 s quiet time, so the placement gate would let this request through and
    // the silence must come from the control.
    rig.engine.time().time = 100;
    rig.manager->ShowInterstial(P::menu_settings, nullptr);
    int runs = 0;
    rig.manager->ShowRewardVideo([&] { ++runs; });
    EXPECT_TRUE(rig.manager->NoAdsPanelOpen());
    rig.RunFor(2);
    EXPECT_EQ(runs, 0);
    // Stricter than the check on InitializeSdk: no call and no event from any network, through
    // both requests.
    EXPECT_EQ(rig.sandbox->recorder().Records().size(), 0u);
}

TEST(AdsManagerStart, BannerIsShownOnceItIsReady) {
    AdsRig rig(InstantProfile());
    rig.manager->StartInit("", kPlacements);
    // Starting does not show the banner yet: it has to load first, which the six frames below
    // allow for.
    EXPECT_EQ(rig.Count("max", "call", "ShowBanner"), 0u);
    rig.Frames(6);
    EXPECT_TRUE(rig.control->isCanShowBanner);
    EXPECT_EQ(rig.Count("max", "call", "ShowBanner"), 1u);
    EXPECT_TRUE(rig.sandbox->max().IsBannerVisible("max-bn"));
    rig.Frames(10);
    // Ten more frames must not show it again; the count stays at 1.
    EXPECT_EQ(rig.Count("max", "call", "ShowBanner"), 1u);
}

TEST(AdsManagerStart, MalformedPlacementTableMeansNoInterstitialsAndNoBanner) {
    AdsRig rig(InstantProfile());
    // `tru` is not valid JSON, so the whole table is dropped and not just this entry. The banner
    // depends on the table too, so it stays hidden.
    rig.manager->StartInit("", R"({"structAds": {"menu_settings": {"isShow": tru}}})");
    rig.Frames(8);
    EXPECT_TRUE(rig.manager->structAds.structAds.empty());
    EXPECT_EQ(rig.Count("max", "call", "ShowBanner"), 0u);
    // Late enough for menu_settings to pass with a good table, which leaves the empty table as the
    // reason nothing is shown.
    rig.engine.time().time = 100;
    rig.manager->ShowInterstial(P::menu_settings, nullptr);
    EXPECT_EQ(
        rig.Count("", "call", "ShowInterstitial") + rig.Count("", "call", "Show:interstitial"), 0u);
}

TEST(AdsManagerStart, SecondFacadeRemovesItsOwnObject) {
    AdsRig rig(InstantProfile());
    GameObject& other = rig.engine.CreateObject("AdsManager2");
    other.AddComponent<AdsManager>();
    // The extra object is removed during this frame, so `other` must not be used after it. The
    // first manager stays the shared instance.
    rig.Frames(1);
    EXPECT_EQ(AdsManager::instance.get(), rig.manager);
    EXPECT_EQ(rig.engine.Find("AdsManager2"), nullptr);
}

TEST(AdsManagerStart, HelperRunsTheActionWhenThereIsNoFacade) {
    // No rig is made here: the shared instance has to be null again once the engines of earlier
    // tests are gone.
    ASSERT_EQ(AdsManager::instance.get(), nullptr);
    int ran = 0;
    // Callers hand their next step to this helper, so it has to run even where no ads exist.
    ShowInterstialOrRun(P::menu_settings, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace sl
