// The boot object: the remote configuration starts the ads, the boot wait leaves the boot
// scene, and the overlay shows what the networks put on screen.
#include <gtest/gtest.h>

#include "ads/admob_manager.h"
#include "ads/ads_boot.h"
#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "ads/ads_overlay.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/store/preference_store.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "services/services_install.h"

namespace sl {
namespace {

constexpr float kFrame = 1.0f / 60;

// A whole game in miniature: preferences kept in memory, sandbox networks following the named
// profile, and the scenes the boot may leave for. Each test loads "Boot" itself, after setting the
// preferences it needs.
struct Boot {
    explicit Boot(const char* profile = "always_fill") : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        engine.SetPrefs(PreferenceStore::InMemory());
        sandbox = &engine.AddSystem<AdSandbox>(
            engine, LoadSandboxProfile(ResolveSandboxProfile(profile, SL_TEST_ASSETS)));
        // The ads start from the remote configuration: here the bundled document.
        InstallServices(engine, sandbox->profile(), {});
        engine.scenes().Register("Boot", 0, [](Engine& e) { CreateAdsBootObject(e); });
        engine.scenes().Register("MainGarage", 1, [](Engine& e) { e.CreateObject("Garage"); });
        engine.scenes().Register("StoryIntro", 4, [](Engine& e) { e.CreateObject("Intro"); });
    }
    // `t` is a point on the unscaled clock, not a duration, so calls in one test name rising
    // times. The small tolerance keeps rounding in the summed frames from costing an extra frame.
    void RunUntil(double t) {
        while (engine.time().unscaledTime + 1e-9 < t) engine.Frame(kFrame);
    }
    Engine engine;
    AdSandbox* sandbox;
};

TEST(AdsBoot, RemoteConfigurationStartsTheAdsAndTheBootWaitLeaves) {
    Boot boot;
    // Written before the scene loads, so the boot finds it whenever it looks; with 1 the test
    // expects MainGarage, not StoryIntro.
    boot.engine.prefs().setInt("Story", 1);
    ASSERT_TRUE(boot.engine.scenes().LoadSceneNow("Boot"));
    boot.RunUntil(0.5);
    AdsControl* control = AdsControl::Instance.get();
    ASSERT_TRUE(control);
    ASSERT_TRUE(control->Configured());
    EXPECT_EQ(control->dataAdsMediationConfig->typeMediation, 0);
    EXPECT_FALSE(AdsManager::instance->structAds.structAds.empty());
    EXPECT_TRUE(control->CheckRW());
    boot.engine.time().timeScale = 0;  // the wait is in real time
    // The two runs bracket the change: still in Boot at 6.7 s, gone by 6.8 s. RunUntil follows
    // unscaled time, so it ends even with the time scale at 0.
    boot.RunUntil(6.7);
    EXPECT_EQ(boot.engine.scenes().ActiveSceneName(), "Boot");
    boot.RunUntil(6.8);
    EXPECT_EQ(boot.engine.scenes().ActiveSceneName(), "MainGarage");
    // The boot object and everything on it outlive the scene change.
    EXPECT_TRUE(AdsManager::instance);
    EXPECT_TRUE(AdsControl::Instance);
    EXPECT_TRUE(AdmobManager::instance);
}

TEST(AdsBoot, OverlayShowsTheVideoAndClosingEarlyPaysNothing) {
    Boot boot;
    ASSERT_TRUE(boot.engine.scenes().LoadSceneNow("Boot"));
    boot.RunUntil(0.3);
    AdsOverlay* overlay = boot.engine.FindObjectOfType<AdsOverlay>();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->banner->activeSelf());
    int paid = 0;
    AdsManager::instance->ShowRewardVideo([&] { ++paid; });
    boot.engine.Frame(kFrame);
    ASSERT_TRUE(overlay->fullScreen->activeSelf());
    EXPECT_FALSE(overlay->banner->activeSelf());
    EXPECT_NE(overlay->adTitle->text.find("Rewarded video"), std::string::npos);
    EXPECT_EQ(overlay->adCountdown->text, "Reward in 1 s");
    EXPECT_EQ(overlay->closeLabel->text, "Skip");
    // Nothing of the unit id appears in full.
    EXPECT_EQ(overlay->adUnit->text.find("sandbox-admob-reward-floor-4"), std::string::npos);
    // Clicked while the countdown still stands at 1 s, before the reward is earned. Running on to
    // 3 s leaves room for a late payment to show up in `paid`.
    overlay->closeButton->Click();
    boot.RunUntil(3);
    EXPECT_FALSE(overlay->fullScreen->activeSelf());
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(AdsControl::Instance->isShowingAds);
}

TEST(AdsBoot, NoAdsPanelAndToastAreOnTheOverlay) {
    // No network has a video under this profile, so the rewarded request must end in the no-ads
    // panel.
    Boot boot("never_fill");
    ASSERT_TRUE(boot.engine.scenes().LoadSceneNow("Boot"));
    boot.RunUntil(0.5);
    AdsOverlay* overlay = boot.engine.FindObjectOfType<AdsOverlay>();
    ASSERT_TRUE(overlay);
    AdsManager::instance->ShowRewardVideo([] { FAIL() << "no video was shown"; });
    GameObject* panel = AdsManager::instance->noAds.get();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->activeSelf());
    // 0.4 s after the request: the fade-in is over and the closing has not begun.
    boot.RunUntil(0.9);
    EXPECT_NEAR(overlay->noAdsGroup->alpha, 1, 1e-4);
    AdmobManager::instance->ShowToast("Connection lost");
    boot.engine.Frame(kFrame);
    EXPECT_TRUE(overlay->toast->activeSelf());
    EXPECT_EQ(overlay->toastText->text, "Connection lost");
    // The panel was opened at 0.5 s and the toast at about 0.9 s; both must have hidden themselves
    // by now.
    boot.RunUntil(3.5);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(overlay->toast->activeSelf());
    // The toast's words are only text: showing them does not change what the connection check
    // answers.
    EXPECT_TRUE(AdmobManager::instance->CheckInternet());
}

}  // namespace
}  // namespace sl
