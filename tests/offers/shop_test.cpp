// The diamond shop: the exchange with enough, exactly enough and too few diamonds and what the
// store holds after a later save in the scene; the gift cards' draws over the table, one pick
// per transaction; the free gift's video, paid or not available; the content's checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "car/car_catalogue.h"
#include "offers/offers_content.h"
#include "offers/offers_scene.h"
#include "platform/core/format.h"
#include "platform/core/random.h"
#include "platform/json/json.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace sl {
namespace {

class ShopTest : public OffersScene {
  protected:
    // Sets both balances in memory and stores them at once, so later checks of TheManager and of
    // the prefs start from the same numbers.
    void Balances(int32_t cash, int32_t diamonds) {
        TheManager::cash = cash;
        TheManager::diamond = diamonds;
        TheManager::SaveMoney();
    }
    // The ASSERT returns only from this helper: after a failure here the calling test still runs
    // its next lines.
    void Open() {
        offers->OpenShop();
        ASSERT_TRUE(offers->ShopOpen());
    }
    // A null reference counts as hidden, so a caller needs no null check of its own.
    bool Shown(const Ref<GameObject>& o) const { return o && o->activeSelf(); }
};

TEST_F(ShopTest, TheExchangeWithEnoughExactlyEnoughAndTooFewDiamonds) {
    ASSERT_NE(shop, nullptr);
    ASSERT_GE(shop->exchanges.size(), 2u);
    const DiamondExchange first = shop->exchanges[0];
    struct Case {
        int32_t diamonds;
        bool allowed;
    };
    // The balances are set relative to the price in the content, so the cases hold when the price
    // changes: at a price of 10 they are 15, 10, 9 and 0.
    for (const Case c : {Case{first.diamonds + 5, true}, Case{first.diamonds, true},
                         Case{first.diamonds - 1, false}, Case{0, false}}) {
        SCOPED_TRACE(c.diamonds);
        Balances(1000, c.diamonds);
        Open();
        shop->AskExchange1();
        EXPECT_EQ(Shown(shop->confirmation), c.allowed);
        EXPECT_EQ(Shown(shop->notEnoughDiamonds), !c.allowed);
        // Whichever of the two panels came up, every button in the list is locked under it;
        // closing the panel has to unlock them all again, as the second loop checks.
        for (const Ref<Button>& b : shop->allButtons) EXPECT_FALSE(b->interactable);
        if (c.allowed) {
            EXPECT_EQ(shop->confirmationText->text,
                      "Are you sure you wish to get " + FormatInt(first.cash, "n0") +
                          " Cash in exchange for " + FormatInt(first.diamonds, "n0") +
                          " Diamonds?");
            shop->Confirm();
            shop->Confirm();  // a second press of a closed confirmation exchanges nothing
        } else {
            shop->CloseNotEnoughDiamonds();
        }
        for (const Ref<Button>& b : shop->allButtons) EXPECT_TRUE(b->interactable);
        // Only an allowed exchange moves money, and only once despite the two presses. At a price
        // of 10 diamonds, a balance of 15 ends at 5 with the cash raised one time; a balance of 9
        // stays 9 with 1000 cash. The result must agree in memory, in the store and on the wallet
        // labels.
        const int32_t cash = c.allowed ? 1000 + first.cash : 1000;
        const int32_t diamonds = c.allowed ? c.diamonds - first.diamonds : c.diamonds;
        EXPECT_EQ(TheManager::cash, cash);
        EXPECT_EQ(TheManager::diamond, diamonds);
        EXPECT_EQ(prefs().getInt("Cash"), cash);
        EXPECT_EQ(prefs().getInt("Diamond"), diamonds);
        EXPECT_EQ(shop->cashWallet->text, FormatInt(cash, "n0"));
        EXPECT_EQ(shop->diamondWallet->text, FormatInt(diamonds, "n0"));
        offers->CloseShop();
    }
}

TEST_F(ShopTest, TheExchangeSurvivesALaterSaveInTheScene) {
    ASSERT_NE(shop, nullptr);
    // 60 diamonds have to cover the second exchange's price, as the sums below count on it going
    // through.
    Balances(10000, 60);
    Open();
    shop->AskExchange2();
    shop->Confirm();
    offers->CloseShop();
    const int32_t cash = 10000 + shop->exchanges[1].cash;
    const int32_t diamonds = 60 - shop->exchanges[1].diamonds;
    // A pickup pays and saves the balances the way every payout of the scene does.
    mc->AddCash(200, 1);
    // The payout has to add to the exchanged balance. If the scene paid from a cash count of its
    // own, taken before the exchange, the store would hold 10200 here and the exchange would be
    // lost.
    EXPECT_EQ(prefs().getInt("Cash"), cash + 200);
    EXPECT_EQ(prefs().getInt("Diamond"), diamonds);
    TheManager::SaveMoney();
    EXPECT_EQ(prefs().getInt("Diamond"), diamonds);
}

TEST_F(ShopTest, TheConfirmationRechecksTheBalance) {
    ASSERT_NE(shop, nullptr);
    // The balance is exactly the price, so the loss of a single diamond is enough to fall short:
    // at a price of 10, the question is asked with 10 and confirmed with 9.
    Balances(0, shop->exchanges[0].diamonds);
    Open();
    shop->AskExchange1();
    ASSERT_TRUE(Shown(shop->confirmation));
    TheManager::AddDiamond(-1);  // spent elsewhere while the question was up
    shop->Confirm();
    EXPECT_TRUE(Shown(shop->notEnoughDiamonds));
    // A refused confirmation does neither half of the exchange: no cash comes in, and the only
    // diamond gone is the one spent elsewhere.
    EXPECT_EQ(TheManager::cash, 0);
    EXPECT_EQ(TheManager::diamond, shop->exchanges[0].diamonds - 1);
}

TEST_F(ShopTest, GiftCardDrawsFollowTheTableForEveryPack) {
    ASSERT_NE(shop, nullptr);
    const OffersContent& content = OffersContentOf(engine);
    // The table as the game ships it.
    const int32_t table[4][3][2] = {{{50000, 0}, {0, 20}, {30000, 0}},
                                    {{100000, 0}, {0, 40}, {70000, 0}},
                                    {{200000, 0}, {0, 100}, {170000, 0}},
                                    {{500000, 0}, {0, 200}, {300000, 0}}};
    // Two generators with the same seed: the shop draws from the first, and the second foretells
    // each draw. They stay in step only while RandomGift takes exactly one Range(1, 4) per call;
    // an extra draw would shift every later expectation.
    Random rng(42);
    shop->rng = &rng;
    Random expectRng(42);
    int seen[3] = {0, 0, 0};
    for (int power = 1; power <= 4; ++power)
        for (int n = 0; n < 12; ++n) {
            // The upper bound is excluded, so r is 1, 2 or 3, and r - 1 indexes both the tally and
            // the table. Pack 2 with r = 3 reads table[1][2], which is 70,000 cash and no
            // diamonds.
            const int r = expectRng.Range(1, 4);
            ++seen[r - 1];
            const int32_t cash = TheManager::cash, diamonds = TheManager::diamond;
            const CardReward got = shop->RandomGift(power);
            EXPECT_EQ(shop->lastDrawn, r);
            EXPECT_EQ(got.cash, table[power - 1][r - 1][0]);
            EXPECT_EQ(got.diamonds, table[power - 1][r - 1][1]);
            // The plain lookup, which takes the card number as an argument, has to agree with what
            // the random draw paid.
            EXPECT_EQ(GiftCardReward(content, power, r).cash, got.cash);
            EXPECT_EQ(TheManager::cash, cash + got.cash);
            EXPECT_EQ(TheManager::diamond, diamonds + got.diamonds);
            // Each draw is stored as soon as it is paid, with no separate save by the caller.
            EXPECT_EQ(prefs().getInt("Cash"), TheManager::cash);
            EXPECT_EQ(prefs().getInt("Diamond"), TheManager::diamond);
        }
    for (int s : seen) EXPECT_GT(s, 0);  // the seed reaches every card
    // A pack the table does not hold grants nothing.
    for (int power : {0, 5}) {
        const int32_t cash = TheManager::cash, diamonds = TheManager::diamond;
        const CardReward got = shop->RandomGift(power);
        EXPECT_EQ(got.cash + got.diamonds, 0);
        EXPECT_EQ(TheManager::cash, cash);
        EXPECT_EQ(TheManager::diamond, diamonds);
    }
}

TEST_F(ShopTest, OnePickPerCompletedTransactionShownInTheNumberFormat) {
    ASSERT_NE(shop, nullptr);
    Balances(0, 0);
    // A seed whose first draw is the third card: pack 2 then pays 70,000 cash.
    uint64_t seed = 0;
    while (Random(seed).Range(1, 4) != 3) ++seed;
    // The search used up a draw of each generator it tried, so a new one is built from the seed
    // found; its first draw is again 3.
    Random rng(seed);
    shop->rng = &rng;
    Open();
    // This press must not draw either: it would use up the first number of the seed, and the pick
    // further down would no longer be the one arranged.
    shop->Card1();  // no transaction: nothing to pick
    EXPECT_EQ(TheManager::cash + TheManager::diamond, 0);
    // Setting the pack by hand stands in for a purchase. TransactionCompleted shows the completed
    // panel, and ContinueButton leads from there to the gift screen, where one pick is allowed.
    shop->packPower = 2;
    shop->TransactionCompleted();
    EXPECT_TRUE(Shown(shop->completed));
    shop->ContinueButton();
    EXPECT_TRUE(Shown(shop->giftScreen));
    EXPECT_EQ(shop->cards[1]->transform().LocalPosition(), Vec3(0, -61, -44));
    EXPECT_FLOAT_EQ(shop->cards[1]->transform().LocalScale().x, 1.1f);
    EXPECT_FLOAT_EQ(shop->cardRow->transform().LocalScale().x, 0.8f);
    EXPECT_FALSE(Shown(shop->glow));
    shop->ContinueEndButton();  // not before a card is picked
    EXPECT_TRUE(Shown(shop->giftScreen));
    shop->Card3();
    const int32_t afterOne = TheManager::cash + TheManager::diamond;
    EXPECT_GT(afterOne, 0);
    shop->Card1();
    shop->Card3();
    EXPECT_EQ(TheManager::cash + TheManager::diamond, afterOne);
    EXPECT_TRUE(Shown(shop->glow));
    // The number drawn decides the reward, which is why the seed was searched for. With pack 2 and
    // a draw of 3 the table gives cash only, so the cash label is shown and the diamond label
    // stays hidden.
    EXPECT_EQ(shop->lastDrawn, 3);
    EXPECT_EQ(TheManager::cash, 70000);
    EXPECT_EQ(prefs().getInt("Cash"), 70000);
    EXPECT_TRUE(shop->cashLabels[2]->gameObject().activeSelf());
    EXPECT_FALSE(shop->diamondLabels[2]->gameObject().activeSelf());
    EXPECT_EQ(shop->cashLabels[2]->text, "70,000");
    Run(0.5f);
    shop->ContinueEndButton();
    EXPECT_FALSE(Shown(shop->giftScreen));
    EXPECT_EQ(shop->cashWallet->text, FormatInt(TheManager::cash, "n0"));
    // The screen does not come back without another transaction.
    shop->ContinueButton();
    // The one pick of the transaction is already spent, so a card pressed now pays nothing.
    shop->Card2();
    EXPECT_EQ(TheManager::cash + TheManager::diamond, afterOne);
}

TEST_F(ShopTest, TheFreeGiftIsPaidByAVideoOrDeniedWithoutOne) {
    ASSERT_NE(shop, nullptr);
    Open();
    bool fill = false;
    // Takes the place of the rewarded video and answers at once, so the panels can be checked
    // right after FreeGift. It holds fill by reference: flipping the variable later changes the
    // answer without installing a new callback.
    shop->requestRewarded = [&fill](std::function<void()> earned,
                                    std::function<void()> unavailable) {
        if (fill)
            earned();
        else
            unavailable();
    };
    shop->FreeGift();
    EXPECT_TRUE(Shown(shop->denied));
    EXPECT_FALSE(Shown(shop->completed));
    shop->ContinueTransactionDenied();
    EXPECT_FALSE(Shown(shop->denied));
    fill = true;
    shop->FreeGift();
    EXPECT_TRUE(Shown(shop->completed));
}

TEST_F(ShopTest, TheWorldStopsWhileShoppingAndGetsItsOwnScaleBack) {
    ASSERT_NE(shop, nullptr);
    Open();
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0);
    EXPECT_TRUE(ShopHoldsKeys());
    EXPECT_TRUE(mc->ReadOfferKeys(false, false, true));  // the controller leaves the keys alone
    shop->AskExchange1();
    // With a question up, this call leaves the shop open and the world stopped. The same call
    // after the question is gone closes the shop and restores the time scale.
    shop->CloseShop();  // a question is open: it closes first
    EXPECT_TRUE(offers->ShopOpen());
    shop->CloseNotEnoughDiamonds();
    shop->CloseShop();
    EXPECT_FALSE(offers->ShopOpen());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
}

// ---- the content ----

class OffersContentFile : public ::testing::Test {
  protected:
    // Each call overwrites the same file. The stream is a temporary, closed at the end of its
    // statement, so the text is on disk before a loader reads it. The file name matters: the error
    // test looks for it in the message.
    std::filesystem::path Write(const std::string& text) {
        const auto dir = std::filesystem::temp_directory_path() / "sl_offers_content_test";
        std::filesystem::create_directories(dir);
        const auto file = dir / "offers.json";
        std::ofstream(file) << text;
        return file;
    }
    // The loader checks the gifts' car ids against this catalogue, so it has to be the real one:
    // "150" is accepted from it and "999" is refused.
    std::vector<StockCarData> cars =
        LoadCarCatalogue(std::filesystem::path(SL_TEST_ASSETS) / "cars");
};

TEST_F(OffersContentFile, TheShippedContentLoads) {
    const OffersContent c =
        LoadOffersContent(std::filesystem::path(SL_TEST_ASSETS) / "offers" / "offers.json", cars);
    ASSERT_EQ(c.gifts.size(), 3u);
    EXPECT_FLOAT_EQ(c.gifts[0].km, 10);
    EXPECT_FLOAT_EQ(c.gifts[1].km, 20);
    EXPECT_FLOAT_EQ(c.gifts[2].km, 50);
    for (const GiftContent& g : c.gifts)
        for (const std::string& id : g.cars) {
            auto it = std::find_if(cars.begin(), cars.end(),
                                   [&](const StockCarData& s) { return s.carID == id; });
            // Stops the test before the iterator is read, as an id missing from the catalogue
            // leaves it at the end.
            ASSERT_NE(it, cars.end());
            EXPECT_NE(it->money, Money::cash) << id << ": a gift is a car not sold for cash";
        }
    EXPECT_EQ(c.cardTable.size(), 4u);
}

TEST_F(OffersContentFile, BrokenContentNamesTheFileAndTheField) {
    // A small but complete content with one gift, one exchange and one pack of three cards. Each
    // case below replaces a piece of this text, so the pieces must match it character for
    // character.
    const std::string good =
        R"({"gifts":[{"km":10,"cars":["150"]}],"exchanges":[{"diamonds":10,"cash":100}],)"
        R"("giftCards":{"packPower":1,"table":[[{"cash":1},{"diamonds":2},{"cash":3}]]},)"
        R"("carOffer":{"currencies":["cash"],"pick":"last","appearSeconds":1,"slowMotion":0.2,)"
        R"("turnDegreesPerSecond":-50}})";
    // The unchanged text has to load first; otherwise a refusal below could not be put down to the
    // one change made.
    EXPECT_NO_THROW(LoadOffersContent(Write(good), cars));
    struct Case {
        std::string from, to, field;
    };
    // In order: an unknown car, a zero distance, a card paying both currencies, a pack with two
    // cards, a pack number beyond the one-row table, an unknown pick and a misspelt key. The
    // indexes in the expected field count from 0, so "table[0][2]" is the third card of the first
    // pack.
    const Case cases[] = {
        {R"("cars":["150"])", R"("cars":["999"])", "cars[0]"},
        {R"("km":10)", R"("km":0)", "km"},
        {R"({"cash":3})", R"({"cash":3,"diamonds":1})", "table[0][2]"},
        {R"(,{"cash":3}])", "]", "table[0]"},
        {R"("packPower":1)", R"("packPower":2)", "packPower"},
        {R"("pick":"last")", R"("pick":"best")", "pick"},
        {R"("exchanges")", R"("exchange")", "exchange"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const size_t at = text.find(c.from);
        // A piece that no longer occurs in the text ends the test here, before replace would throw
        // on a position past the end.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        try {
            LoadOffersContent(Write(text), cars);
            // Reached only when the loader accepts the broken text. An exception of another type
            // is not caught here and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const JsonError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("offers.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace sl
