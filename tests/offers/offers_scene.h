#pragma once
// Free roam built whole from a fresh save, for the rewards' tests.
#include <gtest/gtest.h>

#include "freeroam/freeroam_offers.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/menu_controller.h"
#include "offers/car_offer.h"
#include "offers/gift_ctrl.h"
#include "offers/shop_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "state/the_manager.h"

namespace sl {

class OffersScene : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60;
    OffersScene() : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
        InstallGame(engine);
        EXPECT_TRUE(engine.scenes().LoadSceneNow("Freeroam"));
        Run(0.3f);
        mc = TheManager::menuController.get();
        gpm = engine.FindObjectOfType<GamePlayManager>();
        gift = mc ? mc->giftCtrl.get() : nullptr;
        shop = TheManager::shopManager.get();
        offers = engine.FindObjectOfType<FreeroamOffers>();
    }
    ~OffersScene() override { TheManager::ResetForTests(); }
    // Real seconds of frames (the time scale makes them fewer game seconds).
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) engine.Frame(kFrame);
    }
    PreferenceStore& prefs() { return engine.prefs(); }
    Engine engine;
    MenuController* mc = nullptr;
    GamePlayManager* gpm = nullptr;
    GiftCtrl* gift = nullptr;
    ShopManager* shop = nullptr;
    FreeroamOffers* offers = nullptr;
};

}  // namespace sl
