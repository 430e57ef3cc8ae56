// The garage's first run, the loading scene, the scene opener button and the music player, on
// the real scenes of the build list.
#include <gtest/gtest.h>

#include <string>

#include "car/stock_car_properties.h"
#include "garage/main_garage_manager.h"
#include "garage/story_intro.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/layers.h"
#include "platform/store/preference_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "scenes/registry.h"
#include "state/game_layers.h"
#include "state/music_player.h"
#include "state/scene_loader_manager.h"
#include "state/splash.h"
#include "state/the_manager.h"
#include "ui/scene_opener_button.h"

namespace sl {
namespace {

// Time in these tests advances only by the frames they run, in steps this long, so a window such
// as 6.7 to 6.8 s is six frames wide.
constexpr float kFrame = 1.0f / 60;

class SceneFlowTest : public ::testing::Test {
  protected:
    SceneFlowTest() : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        // These three are static and outlive an engine. Without the clearing, a test would start
        // with the car, hour or target scene left by the one before it.
        TheManager::ResetForTests();
        MainGarageManager::hourSet = false;
        SceneLoaderManager::sceneNameToLoad.clear();
        // The in-memory store goes in before the game is installed. Tests write their preferences
        // after this and before LoadSceneNow, so the scene finds them when it starts.
        engine.SetPrefs(PreferenceStore::InMemory());
        InstallGame(engine);
    }
    ~SceneFlowTest() override { TheManager::ResetForTests(); }
    PreferenceStore& prefs() { return engine.prefs(); }
    std::string Scene() { return engine.scenes().ActiveSceneName(); }
    // Runs frames until `seconds` of real time have passed since the engine started.
    void RunUntil(double seconds) {
        while (engine.time().unscaledTime + 1e-9 < seconds) engine.Frame(kFrame);
    }
    Engine engine;
};

// The boot object waits 6.5 s and 0.25 s of real time, then picks the intro or the garage.
TEST_F(SceneFlowTest, FreshInstallBootsIntoTheIntro) {
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Boot"));
    engine.time().timeScale = 0;  // real time: a paused clock does not hold the splash
    // RunUntil takes a point in time, not a duration: the next call adds only 0.1 s. The two waits
    // end at 6.5 + 0.25 = 6.75 s, between the two checks.
    RunUntil(6.7);
    EXPECT_EQ(Scene(), "Boot");
    RunUntil(6.8);
    EXPECT_EQ(Scene(), "StoryIntro");
}

TEST_F(SceneFlowTest, BootGoesToTheGarageOnceItHasBeenSeen) {
    // This flag alone turns the boot towards the garage. The garage writes it on its first frame,
    // so a fresh store leads to the intro instead.
    prefs().setInt("Story", 1);
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Boot"));
    // Meanwhile the splash bar fills in 8 s of game time.
    RunUntil(4.0);
    auto* splash = engine.FindObjectOfType<Splash>();
    ASSERT_TRUE(splash && splash->fillImage);
    // 4 s of 8 s is half the bar. The tolerance of 0.01 is 0.08 s, about five frames.
    EXPECT_NEAR(splash->fillImage->fillAmount(), 0.5f, 0.01f);
    RunUntil(6.7);
    EXPECT_EQ(Scene(), "Boot");
    RunUntil(6.8);
    EXPECT_EQ(Scene(), "MainGarage");
}

TEST_F(SceneFlowTest, IntroEndsInTheGarage) {
    ASSERT_TRUE(engine.scenes().LoadSceneNow("StoryIntro"));
    UIGaraCtrl* dialog = engine.FindObjectOfType<UIGaraCtrl>();
    ASSERT_NE(dialog, nullptr);
    RunUntil(5);
    // Every line in turn; the tap after the last closes the bubble, further taps change nothing.
    const int lines = int(dialog->talk.size());
    // With a single line the loop below would not tap at all, and the test would prove nothing
    // about stepping.
    ASSERT_GT(lines, 1);
    for (int i = 1; i < lines; ++i) {
        dialog->CallAction("TapToContinue");
        EXPECT_EQ(dialog->numTalk, i);
    }
    dialog->CallAction("TapToContinue");
    dialog->CallAction("TapToContinue");
    // The index stays on the last valid line, so extra taps cannot run it past the end of talk.
    EXPECT_EQ(dialog->numTalk, lines - 1);
    RunUntil(7);
    EXPECT_EQ(Scene(), "StoryIntro");  // the intro waits for the player to get in
    dialog->CallAction("EnterCar");
    dialog->CallAction("EnterCar");  // one walk
    // The player gets in at 7 s. The walk is still under way 3 s later and has ended in the garage
    // by 9 s.
    RunUntil(10);
    EXPECT_EQ(Scene(), "StoryIntro");
    RunUntil(16);
    EXPECT_EQ(Scene(), "MainGarage");
}

TEST_F(SceneFlowTest, FirstGarageStartSetsUpAndDrivesOut) {
    // The store is empty. The values checked before the first frame must already be written while
    // the scene loads, not on a later update.
    ASSERT_TRUE(engine.scenes().LoadSceneNow("MainGarage"));
    EXPECT_EQ(prefs().getInt("Cash"), 10000);
    // Store and memory must agree, otherwise a later SaveMoney would write the stale balance over
    // the starting cash.
    EXPECT_EQ(TheManager::cash, 10000);
    EXPECT_TRUE(prefs().hasKey("Ads"));
    EXPECT_EQ(prefs().getString("CurrentCarID"), "130");
    EXPECT_EQ(prefs().getInt("130"), 1);
    EXPECT_EQ(prefs().getInt("GameStatus"), 1);
    EXPECT_EQ(prefs().getString("DistanceUnit"), "KM");
    EXPECT_EQ(TheManager::theGameHour, 12);
    EXPECT_EQ(TheManager::mainGarageOpenedCount, 1);
    EXPECT_FALSE(prefs().hasKey("Story"));  // written when the scene starts
    engine.Frame(kFrame);
    EXPECT_EQ(prefs().getInt("Story"), 1);

    // The two waits add up to 3.3 s, so 3.2 s is just before leaving and 3.5 s just after.
    RunUntil(3.2);
    EXPECT_EQ(Scene(), "MainGarage");  // 3 s, then 0.3 s before leaving
    RunUntil(3.5);
    EXPECT_EQ(Scene(), "SceneLoader");
    EXPECT_EQ(TheManager::driveMode, DriveMode::free);
    // The loading scene holds for 4 real seconds, so the drive starts at about 3.3 + 4 = 7.3 s.
    RunUntil(8.0);
    EXPECT_EQ(Scene(), "Freeroam");
    // The manager's name for the driving scene differs from the scene's own name, so code
    // comparing the two must use the right one.
    EXPECT_EQ(TheManager::currentScene, "Gameplay");
    ASSERT_TRUE(TheManager::scp);
    EXPECT_EQ(TheManager::scp->carID, "130");
}

TEST_F(SceneFlowTest, SetUpAgainWithoutDrivingWhenOnlyTheStatusIsMissing) {
    // Only GameStatus is left out. Set-up then resets the car from 140 to 130 but keeps the 777
    // cash, where an empty store would have been given 10000.
    prefs().setInt("Story", 1);
    prefs().setInt("Cash", 777);
    prefs().setString("CurrentCarID", "140");
    ASSERT_TRUE(engine.scenes().LoadSceneNow("MainGarage"));
    EXPECT_EQ(prefs().getString("CurrentCarID"), "130");
    EXPECT_EQ(prefs().getInt("Cash"), 777);
    EXPECT_EQ(prefs().getInt("GameStatus"), 1);
    // Well past the 3.3 s at which a first run drives away: with Story stored, the garage stays.
    RunUntil(6.0);
    EXPECT_EQ(Scene(), "MainGarage");
}

TEST_F(SceneFlowTest, LoadingSceneWaitsFourRealSecondsEvenWhenPaused) {
    prefs().setString("CurrentCarID", "130");
    // The target travels in this static, so it has to be set before the loading scene starts.
    SceneLoaderManager::sceneNameToLoad = "Freeroam";
    ASSERT_TRUE(engine.scenes().LoadSceneNow("SceneLoader"));
    // Paused after loading. The 4 s wait has to run on real time or the game would never leave
    // this scene.
    engine.time().timeScale = 0;
    RunUntil(3.9);
    EXPECT_EQ(Scene(), "SceneLoader");
    auto* loader = engine.FindObjectOfType<SceneLoaderManager>();
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->loadingProgress, 0);       // the bar follows game time
    EXPECT_EQ(TheManager::currentCarID, "130");  // the record was loaded for the next scene
    RunUntil(4.1);
    EXPECT_EQ(Scene(), "Freeroam");
}

TEST_F(SceneFlowTest, LongFrameTakesTheLabelPastAHundredPercent) {
    prefs().setString("CurrentCarID", "130");
    SceneLoaderManager::sceneNameToLoad = "Freeroam";
    ASSERT_TRUE(engine.scenes().LoadSceneNow("SceneLoader"));
    auto* loader = engine.FindObjectOfType<SceneLoaderManager>();
    ASSERT_TRUE(loader);
    engine.Frame(kFrame);
    // Placed just below full so that one long frame must overshoot: the smallest step gives 0.95 +
    // 1/9 = 1.06 and the largest 0.95 + 1/5 = 1.15.
    loader->loadingProgress = 0.95f;
    engine.Frame(1.0f);  // adds 1/5 .. 1/9
    EXPECT_GT(loader->loadingProgress, 1.0f);
    std::string label = loader->loadingText->text;
    // stoi reads the leading digits and stops at the percent sign, so the label is compared as a
    // number.
    EXPECT_GT(std::stoi(label), 100) << label;
    EXPECT_EQ(label.back(), '%');
    float x = loader->loadingText->transform().Position().x;
    // The label moves with the same progress and is not held at the end marker, so it overshoots
    // too.
    EXPECT_GT(x, loader->endPos->transform().Position().x);
    engine.Frame(1.0f);
    float over = loader->loadingProgress;
    engine.Frame(1.0f);
    EXPECT_EQ(loader->loadingProgress, over);  // stops growing past 1
    // The three long frames bring the clock to about 3 s. A full bar does not shorten the wait;
    // the 4 s alone decide when the scene changes.
    RunUntil(3.9);
    EXPECT_EQ(Scene(), "SceneLoader");
    RunUntil(4.1);
    EXPECT_EQ(Scene(), "Freeroam");
}

TEST_F(SceneFlowTest, InstallingTheGameNamesItsLayers) {
    EXPECT_EQ(LayerMask::NameToLayer("Car"), kLayerCar);
    EXPECT_EQ(LayerMask::LayerToName(kLayerTrigger), "Trigger");
    // A mask has one bit for each named layer, so two names give two bits joined by OR.
    EXPECT_EQ(LayerMask::GetMask({"Terrain", "Props"}).value,
              (1u << kLayerTerrain) | (1u << kLayerProps));
    EXPECT_EQ(LayerMask::NameToLayer("Default"), kLayerDefault);  // the built-ins stay
}

TEST_F(SceneFlowTest, SceneOpenerButtonLeavesAfterOneRealSecond) {
    prefs().setString("CurrentCarID", "130");
    // Freeroam is loaded directly here, so the car ID that the loading scene would have put in
    // memory is set by hand.
    TheManager::currentCarID = "130";
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Freeroam"));
    auto* button = engine.FindObjectOfType<SceneOpenerButton>();
    ASSERT_TRUE(button);
    ASSERT_EQ(button->sceneName, "MainGarage");
    engine.Frame(kFrame);
    // Raised by hand so that the checks can tell when the button clears it: on leaving, not on the
    // press.
    TheManager::isShowCarRw = true;
    engine.time().timeScale = 0;  // pressed from the pause panel
    // RunUntil counts from the engine's start, so the press time is the base for both checks
    // around the 1 s delay.
    double pressed = engine.time().unscaledTime;
    ASSERT_TRUE(button->CallAction("OnClick"));
    RunUntil(pressed + 0.95);
    EXPECT_EQ(Scene(), "Freeroam");
    EXPECT_TRUE(TheManager::isShowCarRw);
    RunUntil(pressed + 1.05);
    EXPECT_EQ(Scene(), "SceneLoader");
    EXPECT_FALSE(TheManager::isShowCarRw);
    // The clock is set going again on the way out; otherwise the next scene would begin paused.
    EXPECT_EQ(engine.time().timeScale, 1);
    // The button does not open its scene directly: it names the target and goes through the
    // loading scene.
    EXPECT_EQ(SceneLoaderManager::sceneNameToLoad, "MainGarage");
}

// Every scene a player can enter has a way back, by key (the named controls a key press
// drives) and by an on-screen button: the driving scenes go back to the garage, the garage
// leaves the game. The pause control stops the clock on the way.
TEST(SceneFlow, EverySceneAPlayerEntersHasAWayBackByKeyAndByButton) {
    // A plain TEST without the fixture, because each of the ten runs (five scenes, two ways out)
    // needs an engine of its own.
    struct Case {
        const char* scene;
        const char* button;  // the on-screen way back
        const char* after;   // "" : the game quits
        bool pauses;
    };
    const Case cases[] = {
        {"testdrive", "PauseBack/Panel/GarageButton", "MainGarage", true},
        {"Freeroam", "PauseBack/Panel/GarageButton", "MainGarage", true},
        {"race", "PauseBack/Panel/GarageButton", "MainGarage", true},
        {"race_auto", "PauseBack/Panel/GarageButton", "MainGarage", true},
        {"MainGarage", "GarageCanvas/UpBar/ExitButton", "", false},
    };
    for (const Case& c : cases) {
        for (bool byButton : {false, true}) {
            SCOPED_TRACE(std::string(c.scene) + (byButton ? " by button" : " by key"));
            TheManager::ResetForTests();
            Engine fresh(EngineOptions{SL_TEST_ASSETS, 1});
            fresh.SetPrefs(PreferenceStore::InMemory());
            // Story and GameStatus mark the first run as done. Without them the garage would set
            // itself up and drive out on its own, and the scene change would not come from the
            // control under test.
            fresh.prefs().setInt("Story", 1);
            fresh.prefs().setInt("GameStatus", 1);
            fresh.prefs().setString("CurrentCarID", "130");
            InstallGame(fresh);
            ASSERT_TRUE(fresh.scenes().LoadSceneNow(c.scene));
            for (int i = 0; i < 5; ++i) fresh.Frame(kFrame);
            // Press and release each get a frame, so a second tap of the same control is seen as a
            // new press.
            auto tap = [&](const char* control) {
                fresh.controls().Set(control, 1);
                fresh.Frame(kFrame);
                fresh.controls().Set(control, 0);
                fresh.Frame(kFrame);
            };
            if (c.pauses) {
                AudioListener* ears = fresh.FindObjectOfType<AudioListener>();
                tap("pause");
                EXPECT_EQ(fresh.time().timeScale, 0);
                // A scene without a listener counts as silent.
                const float volume = ears ? ears->volume : 0;
                EXPECT_EQ(volume, 0);  // and silent
                // The same control toggles: the second tap resumes the clock and brings the sound
                // back.
                tap("pause");
                EXPECT_EQ(fresh.time().timeScale, 1);
                if (ears) {
                    EXPECT_EQ(ears->volume, 1);
                }
            }
            // A failed ASSERT in here leaves only the lambda. The test goes on, and the checks on
            // the scene or the quit still run.
            auto click = [&](const char* path) {
                GameObject* obj = fresh.Find(path);
                ASSERT_NE(obj, nullptr) << path;
                Button* b = obj->GetComponent<Button>();
                ASSERT_NE(b, nullptr) << path;
                EXPECT_TRUE(b->Click()) << path;
                fresh.Frame(kFrame);
            };
            const bool garage = std::string(c.scene) == "MainGarage";
            if (byButton) {
                // The way-back button sits inside the pause panel, so the panel has to be opened
                // first. The garage's exit button needs no such step.
                if (c.pauses) {
                    click("PauseBack/PauseButton");  // the panel opens ...
                    EXPECT_EQ(fresh.time().timeScale, 0);
                }
                click(c.button);  // ... and its GARAGE button leaves
                // The garage asks before it quits.
                if (garage) click("GarageCanvas/ExitConfirm/Window/YesButton");
            } else {
                // The key works without opening the pause panel first. In the garage it brings up
                // the question, which submit answers with yes.
                tap("back");
                if (garage) tap("submit");
            }
            // At most 480 frames, or 8 s: room for the button's 1 s and the loading scene's 4 s.
            // The loop ends early on arrival or on a quit.
            for (int i = 0; i < 60 * 8 && fresh.scenes().ActiveSceneName() != c.after &&
                            !fresh.QuitRequested();
                 ++i)
                fresh.Frame(kFrame);
            // An empty name stands for quitting, since no scene follows.
            if (*c.after) {
                EXPECT_EQ(fresh.scenes().ActiveSceneName(), c.after);
                EXPECT_EQ(fresh.time().timeScale, 1);
            } else {
                EXPECT_TRUE(fresh.QuitRequested());
            }
        }
    }
    // There is no fixture destructor here to clear the shared state for the tests that follow.
    TheManager::ResetForTests();
}

// A silent clip of 1000 samples per second: 2.0 s gives 2000 zeros. Only the length matters to the
// test.
std::shared_ptr<AudioClip> Clip(const char* name, float seconds) {
    return std::make_shared<AudioClip>(name, 1000, 1, std::vector<float>(size_t(seconds * 1000)));
}

TEST_F(SceneFlowTest, MusicPlaysTheIntroThenLoops) {
    auto loop = Clip("loop", 2.0f);
    GameObject& a = engine.CreateObject("MusicA");
    a.AddComponent<AudioSource>();
    // The clips are assigned after the component is added, so the player must not choose one
    // before its first frame.
    a.AddComponent<MusicPlayer>().loop = loop;
    engine.Frame(kFrame);
    EXPECT_EQ(a.GetComponent<AudioSource>()->clip, loop);  // no intro: loop from the start
    EXPECT_TRUE(a.GetComponent<AudioSource>()->loop);
    EXPECT_TRUE(a.GetComponent<AudioSource>()->isPlaying());

    auto intro = Clip("intro", 1.0f);
    GameObject& b = engine.CreateObject("MusicB");
    AudioSource& source = b.AddComponent<AudioSource>();
    MusicPlayer& player = b.AddComponent<MusicPlayer>();
    player.intro = intro;
    player.loop = loop;
    engine.Frame(kFrame);
    // Taken after the frame that starts the intro, and in game time, so the 1 s intro is measured
    // from its real start.
    double started = engine.time().time;
    EXPECT_EQ(source.clip, intro);
    // The intro must not loop, or it would never end and hand over to the loop clip.
    EXPECT_FALSE(source.loop);
    while (engine.time().time < started + 0.95) engine.Frame(kFrame);
    EXPECT_EQ(source.clip, intro);
    while (engine.time().time < started + 1.0) engine.Frame(kFrame);
    EXPECT_EQ(source.clip, loop);
    EXPECT_TRUE(source.loop);
}

}  // namespace
}  // namespace sl
