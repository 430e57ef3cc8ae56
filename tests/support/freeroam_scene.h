#pragma once
// The free-roam scene built whole (the game installed, its challenges and offers included) from
// a fresh in-memory save, for the tests that play in it. The shared game state is cleared before
// and after each test, so no test sees another's car, money or controller.
#include <gtest/gtest.h>

#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "state/the_manager.h"

namespace sl {

class FreeroamScene : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60;

    FreeroamScene() : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
    }
    ~FreeroamScene() override { TheManager::ResetForTests(); }

    // Installs the game, loads free roam and runs `settleSeconds` of frames; preferences set
    // before this land in the scene. False (and a failure) when the scene did not load.
    bool LoadFreeroam(float settleSeconds) {
        InstallGame(engine);
        const bool loaded = engine.scenes().LoadSceneNow("Freeroam");
        EXPECT_TRUE(loaded) << "the Freeroam scene did not load";
        Run(settleSeconds);
        mc = TheManager::menuController.get();
        return loaded && mc;
    }
    // Frames of 1/60 s until `seconds` of frame time have run.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) engine.Frame(kFrame);
    }
    PreferenceStore& prefs() { return engine.prefs(); }

    Engine engine;
    MenuController* mc = nullptr;
};

}  // namespace sl
