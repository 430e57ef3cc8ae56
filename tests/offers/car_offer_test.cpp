// The car offer after a challenge: which cars it may offer, when it appears, and that both of
// its buttons (and a withdrawal) leave the time scale, the cameras and the preview car as they
// found them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "car/stock_car_properties.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/menu_controller.h"
#include "offers/car_offer.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "state/the_manager.h"
#include "support/freeroam_scene.h"

namespace sl {
namespace {

// Builds a catalogue entry with just the fields these tests rely on: the ID, the currency and the
// price. The rest keeps its defaults.
std::shared_ptr<const StockCarData> Car(std::string id, Money money, int32_t price) {
    auto c = std::make_shared<StockCarData>();
    c->carID = std::move(id);
    c->money = money;
    c->price = price;
    return c;
}

// Reducing the result to its IDs lets one comparison check both which cars were chosen and their
// order.
std::vector<std::string> Ids(const std::vector<std::shared_ptr<const StockCarData>>& cars) {
    std::vector<std::string> out;
    for (const auto& c : cars) out.push_back(c->carID);
    return out;
}

TEST(OfferCandidates, OnlyCashCarsNotOwnedAndAffordableInCatalogueOrder) {
    auto prefs = PreferenceStore::InMemory();
    const std::vector<std::shared_ptr<const StockCarData>> catalogue = {
        Car("a", Money::cash, 500),  Car("b", Money::cash, 1000),  // exactly the cash
        Car("c", Money::cash, 1001), Car("d", Money::diamond, 1),
        Car("e", Money::ads, 1),     Car("f", Money::cash, 0),  // owned below
        Car("g", Money::cash, 10)};
    prefs->setInt("f", 1);
    // This key holds a number other than 1, so a test for "not zero" would wrongly drop the car
    // from the offer.
    prefs->setInt("g", 2);  // only 1 means owned
    EXPECT_EQ(Ids(OfferCandidates(catalogue, *prefs, 1000)),
              (std::vector<std::string>{"a", "b", "g"}));
    // With a negative balance even the car for 10 is out of reach.
    EXPECT_TRUE(OfferCandidates(catalogue, *prefs, -1).empty());
    // The currencies come from the content's rule.
    EXPECT_EQ(Ids(OfferCandidates(catalogue, *prefs, 1000, {Money::cash, Money::diamond})),
              (std::vector<std::string>{"a", "b", "d", "g"}));
    for (const char* id : {"a", "b", "g"}) prefs->setInt(id, 1);
    // A budget of 1 << 30 is 1,073,741,824, so price rules nothing out. Car "c" at 1,001 is the
    // one unowned cash car left, and owning it as well empties the list.
    EXPECT_TRUE(OfferCandidates(catalogue, *prefs, 1 << 30).empty() == false);  // "c"
    prefs->setInt("c", 1);
    EXPECT_TRUE(OfferCandidates(catalogue, *prefs, 1 << 30).empty());
}

// Loads the freeroam scene and looks up the parts of the offer. The popup stays null if the scene
// has no menu controller, which is why the tests assert it before using it.
class CarOfferScene : public FreeroamScene {
  protected:
    CarOfferScene() {
        LoadFreeroam(0.3f);
        gpm = engine.FindObjectOfType<GamePlayManager>();
        popup = mc ? mc->suggestCarCtrl.get() : nullptr;
    }
    Camera* PreviewCam() const { return popup ? popup->cam.get() : nullptr; }
    GamePlayManager* gpm = nullptr;
    SuggestCarCtrl* popup = nullptr;
};

TEST_F(CarOfferScene, NoCandidateMeansNoPopupAndTheNextEndChecksAgain) {
    ASSERT_NE(popup, nullptr);
    TheManager::cash = 11999;  // the cheapest unowned cash car costs 12,000
    mc->CallSuggestCar();
    // This is longer than the 1.1 seconds after which the other tests see the popup, so a late
    // appearance would be noticed.
    Run(1.5f);
    EXPECT_FALSE(popup->Shown());
    // A call that finds no car must not use up the visit's one offer, or the second call below
    // could not succeed.
    EXPECT_FALSE(gpm->isFirstSuggest);
    EXPECT_EQ(gpm->car.get(), nullptr);
    TheManager::cash = 12000;
    mc->CallSuggestCar();
    // The car is picked within the call itself, so this is checked before any frame has run. The
    // popup follows later.
    EXPECT_TRUE(gpm->isFirstSuggest);
    EXPECT_EQ(gpm->IDCarSuggest(), "140");
}

TEST_F(CarOfferScene, TheLastCandidateIsOfferedOncePerVisitAndNoRestoresEverything) {
    ASSERT_NE(popup, nullptr);
    TheManager::cash = 70000;  // 140, 160, 170 and 190 are affordable; 190 is the last
    Camera* main = TheManager::mainGamePlayCam.get();
    ASSERT_NE(main, nullptr);
    mc->CallSuggestCar();
    EXPECT_EQ(gpm->IDCarSuggest(), "190");
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);  // not before its moment
    Run(1.1f);
    ASSERT_TRUE(popup->Visible());
    EXPECT_FLOAT_EQ(engine.time().timeScale, popup->slowMotion);
    EXPECT_TRUE(PreviewCam()->enabled());
    // The preview camera is added to the main one and does not replace it, so the game stays on
    // screen behind the popup.
    EXPECT_TRUE(main->enabled());
    popup->No();
    // The time scale returns at once on the press, while the popup and its camera get 0.7 seconds
    // to go away.
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    Run(0.7f);
    EXPECT_FALSE(popup->Shown());
    EXPECT_FALSE(PreviewCam()->enabled());
    EXPECT_EQ(gpm->car.get(), nullptr);
    // The pointer being null does not prove that the model is gone, so the scene is searched for
    // it too.
    EXPECT_EQ(engine.Find("CarSuggestTrans/SuggestCar"), nullptr);
    EXPECT_FALSE(TheManager::isShowCarSuggest);
    // Once per visit.
    EXPECT_FALSE(gpm->CheckSuggestCar());
    mc->CallSuggestCar();
    Run(1.5f);
    EXPECT_FALSE(popup->Shown());
}

TEST_F(CarOfferScene, BuyGoesToTheGarageToShowTheCar) {
    ASSERT_NE(popup, nullptr);
    // At this balance the last affordable car is 140, which costs 12,000.
    TheManager::cash = 13000;
    mc->CallSuggestCar();
    Run(1.1f);
    ASSERT_TRUE(popup->Visible());
    popup->BuyNow();
    Run(0.7f);
    EXPECT_TRUE(mc->leaving);
    // The flag and the ID are the handover to the garage, which shows the car without granting it.
    // Closing with No leaves the flag false.
    EXPECT_TRUE(TheManager::isShowCarSuggest);
    EXPECT_EQ(TheManager::idCarSuggest, "140");
    EXPECT_FALSE(PreviewCam()->enabled());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
}

TEST_F(CarOfferScene, ASecondCallWithdrawsTheOfferWithItsSlowMotionAndCamera) {
    ASSERT_NE(popup, nullptr);
    TheManager::cash = 13000;
    mc->CallSuggestCar();
    Run(1.1f);
    ASSERT_TRUE(popup->Visible());
    mc->CallSuggestCar();
    // No frame runs after the second call, so the popup, the slow motion, the camera and the car
    // must all be undone inside it.
    EXPECT_FALSE(popup->Shown());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_FALSE(PreviewCam()->enabled());
    EXPECT_EQ(gpm->car.get(), nullptr);
}

TEST_F(CarOfferScene, ClosingLeavesAScaleSetByAnotherPanel) {
    ASSERT_NE(popup, nullptr);
    TheManager::cash = 13000;
    mc->CallSuggestCar();
    Run(1.1f);
    ASSERT_TRUE(popup->Visible());
    engine.time().timeScale = 0.3f;  // another overlay slowed the world after the popup
    popup->No();
    // The popup may restore the scale only while its own value is still in force. Setting it back
    // to 1 here would end the other overlay's slowdown.
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.3f);
}

TEST_F(CarOfferScene, NoOfferInADriveModeRunAndNoneWhilePausedAtItsMoment) {
    ASSERT_NE(popup, nullptr);
    TheManager::cash = 13000;
    TheManager::driveMode = DriveMode::timer;
    mc->CallSuggestCar();
    // The mode is checked before anything is set up, so neither the offer nor a preview car is
    // used. The same scene can then offer once the mode is free.
    EXPECT_FALSE(gpm->isFirstSuggest);
    EXPECT_EQ(gpm->car.get(), nullptr);
    TheManager::driveMode = DriveMode::free;
    mc->CallSuggestCar();
    ASSERT_TRUE(gpm->isFirstSuggest);
    // The pause begins after the car was picked and before the popup is due, so the popup has to
    // look again when its delay ends.
    mc->paused = true;  // the moment comes while something else holds the screen
    Run(1.2f);
    EXPECT_FALSE(popup->Shown());
    EXPECT_EQ(gpm->car.get(), nullptr);
    EXPECT_FALSE(gpm->isFirstSuggest);  // withdrawn unseen: a later end may offer again
    // The popup was not shown, so its slow motion must not have started either.
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
}

}  // namespace
}  // namespace sl
