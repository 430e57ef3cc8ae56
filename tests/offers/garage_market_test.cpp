// The diamond shop in the garage: opened from the garage's own screen only, by the BANK button
// or the shop key, and closed by the back key (a question first) without the garage also
// taking that key.
#include <gtest/gtest.h>

#include "garage/garage_market.h"
#include "garage/main_garage_manager.h"
#include "offers/shop_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "scenes/registry.h"
#include "state/the_manager.h"

namespace sl {
namespace {

constexpr float kFrame = 1.0f / 60;

class GarageMarketTest : public ::testing::Test {
  protected:
    GarageMarketTest() : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
        engine.prefs().setInt("Story", 1);
        engine.prefs().setInt("Diamond", 30);
        InstallGame(engine);
        EXPECT_TRUE(engine.scenes().LoadSceneNow("MainGarage"));
        Run(0.5f);
        mg = engine.FindObjectOfType<MainGarageManager>();
        market = engine.FindObjectOfType<GarageMarket>();
    }
    ~GarageMarketTest() override { TheManager::ResetForTests(); }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) engine.Frame(kFrame);
    }
    void Tap(const char* control) {
        engine.controls().Set(control, 1);
        engine.Frame(kFrame);
        engine.controls().Set(control, 0);
        engine.Frame(kFrame);
    }
    Engine engine;
    MainGarageManager* mg = nullptr;
    GarageMarket* market = nullptr;
};

TEST_F(GarageMarketTest, TheShopKeyOpensItAndBackClosesOnlyTheShop) {
    ASSERT_NE(market, nullptr);
    ASSERT_NE(mg, nullptr);
    EXPECT_TRUE(mg->bankButton && mg->bankButton->activeSelf());
    Tap("shop");
    ASSERT_TRUE(market->MarketOpen());
    EXPECT_EQ(TheManager::marketParent.get(), &market->shop->gameObject());
    EXPECT_EQ(market->shop->diamondWallet->text, "30");
    EXPECT_EQ(engine.prefs().getInt("BankOpened"), 1);
    market->shop->AskExchange3();  // too few diamonds: the shop says so
    ASSERT_TRUE(market->shop->SubPanelOpen());
    Tap("back");
    EXPECT_FALSE(market->shop->SubPanelOpen());
    EXPECT_TRUE(market->MarketOpen());
    Tap("back");
    EXPECT_FALSE(market->MarketOpen());
    EXPECT_FALSE(mg->exitGameConfirmation && mg->exitGameConfirmation->activeSelf());
    EXPECT_EQ(mg->currentMenu, "Garage");
    // The next back is the garage's again: on its own screen it asks whether to quit.
    Tap("back");
    EXPECT_TRUE(mg->exitGameConfirmation && mg->exitGameConfirmation->activeSelf());
}

TEST_F(GarageMarketTest, TheShopOpensOnlyFromTheGaragesOwnScreen) {
    ASSERT_NE(market, nullptr);
    mg->OpenUpgrade();
    Run(0.5f);
    ASSERT_EQ(mg->currentMenu, "Upgrade");
    Tap("shop");
    market->OpenMarket();
    EXPECT_FALSE(market->MarketOpen());
}

}  // namespace
}  // namespace sl
