#pragma once
// The real garage scene on an in-memory save: the game installed as it ships, the store set up
// as a player who has seen the story, and helpers to run frames and press the garage's widgets.
#include <gtest/gtest.h>

#include <string>

#include "car/car_record.h"
#include "car/stock_car_properties.h"
#include "garage/main_garage_manager.h"
#include "platform/core/engine.h"
#include "platform/store/preference_store.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_system.h"
#include "scenes/registry.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"

namespace sl {

struct GarageFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60;
    Engine engine{EngineOptions{SL_TEST_ASSETS, 1}};

    GarageFixture() {
        TheManager::ResetForTests();
        MainGarageManager::hourSet = false;
        SceneLoaderManager::sceneNameToLoad.clear();
        engine.SetPrefs(PreferenceStore::InMemory());
        InstallGame(engine);
        engine.input().screenSize = {1920, 1080};
    }
    ~GarageFixture() override { TheManager::ResetForTests(); }

    PreferenceStore& prefs() { return engine.prefs(); }
    // A save that has been through the first run, with `cash` in the bank.
    void SeenSave(int32_t cash) {
        prefs().setInt("Story", 1);
        prefs().setInt("GameStatus", 1);
        prefs().setInt("Cash", cash);
        prefs().setString("CurrentCarID", "130");
        prefs().setInt("130", 1);
        prefs().setInt("RimID001", 1);
        if (auto car = TheManager::StockCar("130")) WriteFirstCarRecord(prefs(), *car);
    }
    MainGarageManager& Open() {
        EXPECT_TRUE(engine.scenes().LoadSceneNow("MainGarage"));
        Frames(3);
        MainGarageManager* m = engine.FindObjectOfType<MainGarageManager>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // The garage opened on a save that has seen the story, with `cash` in the bank.
    MainGarageManager* m = nullptr;
    void OpenWith(int32_t cash) {
        SeenSave(cash);
        m = &Open();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    void Seconds(float s) { Frames(int(s / kDt + 0.5f)); }
    GameObject& Widget(const std::string& path) {
        return FindWidgetObject(*engine.Find("GarageCanvas"), path);
    }
    // Clicks through the pointer router; "" when it reached the widget, else why not.
    std::string Click(const std::string& path) {
        return engine.GetSystem<UiSystem>()->Click(engine, Widget(path));
    }
    void Call(MainGarageManager& m, const char* action) {
        ASSERT_TRUE(m.CallAction(action)) << action;
    }
};

}  // namespace sl
