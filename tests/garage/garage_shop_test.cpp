// The showroom and the car shop on the real garage scene.
#include "garage_fixture.h"

#include "car/stock_car_properties.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace sl {
namespace {

TEST_F(GarageFixture, ShowroomHoldsEveryCarInOrderAndShowsTheCurrentOne) {
    // The fixture is seeded with 1,000 cash, and the last check expects that same figure, so
    // opening the garage must neither grant nor charge anything.
    SeenSave(1000);
    prefs().setString("CurrentCarID", "160");
    // A car is owned when the key that is just its ID holds 1. The current car is named
    // separately, under CurrentCarID, so both have to be set up here.
    prefs().setInt("160", 1);
    WriteFirstCarRecord(prefs(), *TheManager::StockCar("160"));
    MainGarageManager& m = Open();
    ASSERT_EQ(m.cars.size(), 12u);
    // The index in this list is also the car's number in the showroom, so the stored "160" must
    // come out as currentCarNumber 3.
    const char* order[] = {"130", "140", "150", "160"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.cars[size_t(i)]->GetComponent<StockCarProperties>()->carID, order[i]);
    EXPECT_EQ(m.currentCarNumber, 3);
    // Counting the active cars catches a second model left switched on, which the check of cars[3]
    // alone would miss.
    int shown = 0;
    for (const auto& c : m.cars) shown += c->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(m.cars[3]->activeSelf());
    EXPECT_EQ(TheManager::cash, 1000);  // the balance is the store's
}

TEST_F(GarageFixture, ACurrentCarThatIsNotInTheShowroomShowsTheFirst) {
    SeenSave(0);
    // No car has this ID, so the lookup finds no index. The garage must fall back to index 0
    // instead of keeping an index outside the list.
    prefs().setString("CurrentCarID", "999");
    MainGarageManager& m = Open();
    EXPECT_EQ(m.currentCarNumber, 0);
    EXPECT_TRUE(m.cars[0]->activeSelf());
}

TEST_F(GarageFixture, PricesShowInTheirOwnCurrency) {
    SeenSave(500000);
    // Two ads watched against a price of five: the counter shows 2, the price 5, and the button
    // offers another ad because 2 is less than 5.
    prefs().setInt("Ads", 2);
    MainGarageManager& m = Open();
    auto text = [&](const char* p) { return Widget(p).GetComponent<Text>()->text; };
    m.NextCar();  // 140: cash
    EXPECT_EQ(text("CarsMenu/CarLocked/CashPrice/PriceLabel"), "12,000");
    EXPECT_TRUE(Widget("CarsMenu/CarLocked/CashPrice").activeSelf());
    EXPECT_FALSE(Widget("CarsMenu/CarLocked/AdsPrice").activeSelf());
    m.NextCar();  // 150: ads
    EXPECT_EQ(text("CarsMenu/CarLocked/AdsPrice/PriceLabel"), "5");
    EXPECT_EQ(text("CarsMenu/CarLocked/AdsPrice/Count"), "2");
    EXPECT_EQ(text("CarsMenu/CarLocked/BuyButton/Label"), "WATCH AD");
    // Car 150 is at index 2, so three more steps pass 160 and 170 and land on index 5.
    for (int i = 0; i < 3; ++i) m.NextCar();  // 180: diamonds
    EXPECT_EQ(text("CarsMenu/CarLocked/DiamondPrice/PriceLabel"), "40");
    EXPECT_TRUE(Widget("CarsMenu/CarLocked/DiamondPrice").activeSelf());
    // The currency panels exclude each other: going to a diamond car must also hide the cash panel
    // that an earlier car used.
    EXPECT_FALSE(Widget("CarsMenu/CarLocked/CashPrice").activeSelf());
}

TEST_F(GarageFixture, TheArrowsStopAtBothEndsOfTheShowroom) {
    SeenSave(0);
    MainGarageManager& m = Open();
    EXPECT_FALSE(Widget("CarsMenu/LeftArrow").GetComponent<Button>()->interactable);
    // A direct call does not go through the button, so its disabled state is no protection here.
    // PreviousCar itself has to hold the number at 0.
    m.PreviousCar();
    EXPECT_EQ(m.currentCarNumber, 0);
    // Twenty steps are more than the eleven needed to reach the last of 12 cars, so the extra nine
    // test the upper stop at index 11.
    for (int i = 0; i < 20; ++i) m.NextCar();
    EXPECT_EQ(m.currentCarNumber, 11);
    EXPECT_FALSE(Widget("CarsMenu/RightArrow").GetComponent<Button>()->interactable);
    EXPECT_TRUE(Widget("CarsMenu/LeftArrow").GetComponent<Button>()->interactable);
}

TEST_F(GarageFixture, BuyingACarChargesOnceWhateverTheConfirmations) {
    SeenSave(12000);  // exactly the price
    MainGarageManager& m = Open();
    m.NextCar();
    Call(m, "BuyCar");
    EXPECT_TRUE(m.ConfirmationPending());
    // The first yes completes the purchase and takes 12,000 from 12,000. The second finds no
    // question open, and the next BuyCar meets a car that is already owned, so the balance must
    // stay at 0.
    Call(m, "ConfirmYes");
    Call(m, "ConfirmYes");
    Call(m, "BuyCar");
    Call(m, "ConfirmYes");
    EXPECT_EQ(TheManager::cash, 0);
    // The balance lives both in TheManager::cash and in the store. Checking both shows that the
    // purchase was saved as well as counted.
    EXPECT_EQ(prefs().getInt("Cash"), 0);
    EXPECT_EQ(prefs().getInt("140"), 1);
    EXPECT_EQ(prefs().getString("CurrentCarID"), "140");
    // A purchase also fits the car's stock rim and marks that rim as owned. The fitted rim is kept
    // per car, while RimID002 carries no car ID.
    EXPECT_EQ(prefs().getString("140CurrentRimID"), "002");
    EXPECT_EQ(prefs().getInt("RimID002"), 1);
}

TEST_F(GarageFixture, TooLittleMoneyBuysNothingAndSaysSo) {
    // One short of the 12,000 price, the nearest balance that must be refused.
    SeenSave(11999);
    MainGarageManager& m = Open();
    m.NextCar();
    Call(m, "BuyCar");
    EXPECT_FALSE(m.ConfirmationPending());
    EXPECT_TRUE(Widget("NotCash").activeSelf());
    EXPECT_EQ(TheManager::cash, 11999);
    EXPECT_EQ(prefs().getInt("140"), 0);
    // The notice has to disappear on its own within this time, with no tap.
    Seconds(2);
    EXPECT_FALSE(Widget("NotCash").activeSelf());
}

TEST_F(GarageFixture, ConfirmingRechecksTheBalanceItWasAskedWith) {
    SeenSave(20000);
    MainGarageManager& m = Open();
    m.NextCar();
    Call(m, "BuyCar");
    ASSERT_TRUE(m.ConfirmationPending());
    // This leaves 10,000, below the price of 12,000. The balance was sufficient when the question
    // was asked, so ConfirmYes must compare again before charging.
    TheManager::AddCash(-10000);  // spent elsewhere while the popup was open
    Call(m, "ConfirmYes");
    EXPECT_EQ(TheManager::cash, 10000);
    EXPECT_EQ(prefs().getInt("140"), 0);
}

TEST_F(GarageFixture, AdCarsSpendTheWatchedAdsCounter) {
    struct Case {
        int32_t ads, left;
    };
    // Car 150 costs five ads: 5 - 5 leaves 0, and 7 - 5 leaves 2, so the price is subtracted and
    // the counter is not simply cleared.
    for (const Case& c : {Case{5, 0}, Case{7, 2}}) {
        TheManager::ResetForTests();
        // Both passes use the same store, so the ownership written by the first has to be undone
        // or the second would find the car already bought.
        prefs().setInt("150", 0);
        SeenSave(0);
        prefs().setInt("Ads", c.ads);
        MainGarageManager& m = Open();
        m.NextCar();
        m.NextCar();
        Call(m, "BuyCar");  // enough ads: bought at once, no popup
        EXPECT_FALSE(m.ConfirmationPending());
        EXPECT_EQ(prefs().getInt("150"), 1);
        EXPECT_EQ(prefs().getInt("Ads"), c.left);
        Call(m, "BuyCar");  // owned now: nothing more is spent
        EXPECT_EQ(prefs().getInt("Ads"), c.left);
    }
}

TEST_F(GarageFixture, TheReadOutsOfTheShownCar) {
    SeenSave(0);
    MainGarageManager& m = Open();
    (void)m;
    // Car 130: top speed 185, handling 0.3 / 1.5 × 80 = 16, off-road 1 × 8 = 8.
    EXPECT_EQ(Widget("Dashboard/SpeedValue").GetComponent<Text>()->text, "185");
    EXPECT_EQ(Widget("Dashboard/HandlingValue").GetComponent<Text>()->text, "16");
    EXPECT_EQ(Widget("Dashboard/OffroadValue").GetComponent<Text>()->text, "8");
    EXPECT_EQ(Widget("Dashboard/CarName").GetComponent<Text>()->text, "Civic Street");
}

TEST_F(GarageFixture, AGiftGrantsOnlyACarNotOwnedAndKeepsAnOwnedCarsTuning) {
    SeenSave(0);
    prefs().setInt("140", 1);
    // The level and the rim differ from what a fresh car would get, so a grant that rewrote the
    // record would show up in the checks below.
    prefs().setInt("140CurrentEngineLevel", 7);
    prefs().setString("140CurrentRimID", "009");
    // The flag and the ID are statics that hand the gift over to the garage scene. Opening the
    // scene consumes the request by clearing the flag, so each part of this test sets it again.
    TheManager::isShowCarRw = true;
    TheManager::idCarRw = "140";
    MainGarageManager& m = Open();
    EXPECT_EQ(m.currentCarID, "140");
    EXPECT_EQ(prefs().getInt("140CurrentEngineLevel"), 7);
    EXPECT_EQ(prefs().getString("140CurrentRimID"), "009");
    EXPECT_FALSE(TheManager::isShowCarRw);

    TheManager::isShowCarRw = true;
    TheManager::idCarRw = "nope";
    MainGarageManager& again = Open();
    EXPECT_EQ(prefs().getString("CurrentCarID"), "140");  // nothing found: nothing granted
    (void)again;

    // Car 160 is not owned yet, so this time the gift writes both the ownership and the stock rim.
    TheManager::isShowCarRw = true;
    TheManager::idCarRw = "160";
    Open();
    EXPECT_EQ(prefs().getInt("160"), 1);
    EXPECT_EQ(prefs().getString("160CurrentRimID"), "004");
}

TEST_F(GarageFixture, ASuggestedCarIsShownNotGranted) {
    SeenSave(0);
    TheManager::isShowCarSuggest = true;
    TheManager::idCarSuggest = "170";
    MainGarageManager& m = Open();
    // The manager's currentCarID follows the car on show, while the stored CurrentCarID stays on
    // 130. Looking at a suggestion must not change which car the player drives.
    EXPECT_EQ(m.currentCarID, "170");
    EXPECT_EQ(prefs().getInt("170"), 0);
    // Testing for the key itself also catches a record written with an empty value.
    EXPECT_FALSE(prefs().hasKey("170CurrentRimID"));
    EXPECT_EQ(prefs().getString("CurrentCarID"), "130");
    EXPECT_TRUE(Widget("CarsMenu/CarLocked").activeSelf());
}

}  // namespace
}  // namespace sl
