// The gift box and the diamond shop never open over a challenge: not by their keys, not by the
// HUD's buttons, and a gift bar that fills during the offer, the start, the run or the results
// waits to pop its box until the challenge is over.
#include "challenge_fixture.h"
#include "freeroam/freeroam_offers.h"
#include "offers/gift_ctrl.h"
#include "platform/ui/named_action.h"
#include "platform/ui/ui_system.h"

namespace sl {
namespace {

class OffersWaitTest : public ChallengeSceneTest {
  protected:
    void Load() {
        prefs().setInt("FirstTimer", 1);
        ChallengeSceneTest::Load();
        gift = mc->giftCtrl.get();
        offers = engine.FindObjectOfType<FreeroamOffers>();
        ASSERT_NE(gift, nullptr);
        ASSERT_NE(offers, nullptr);
        gift->visitKm = [this] { return km; };
    }
    // A key held for one frame (a tap), then let go.
    void Tap(const char* control) {
        engine.controls().Set(control, 1);
        engine.Frame(kFrame);
        engine.controls().Set(control, 0);
        engine.Frame(kFrame);
    }
    // Clicks a HUD button like the pointer would; a button under another panel may be out of
    // reach, so its action is also called by name, as the button would call it.
    void Press(const std::string& path) {
        GameObject* b = engine.Find(path);
        ASSERT_NE(b, nullptr) << path;
        if (UiSystem* ui = engine.GetSystem<UiSystem>()) (void)ui->Click(engine, *b);
        const std::string action =
            path.ends_with("ShopButton") ? "FreeroamOffers.OpenShop" : "GiftCtrl.OpenBox";
        EXPECT_EQ(CallNamedAction(*b, action), "");
    }
    // Every way in to the box and the shop, tried now.
    void TryEveryWayIn() {
        Tap("gift_box");
        Tap("shop");
        Press("Canvas/Offers/GiftView/BarParent/Box");
        Press("Canvas/Offers/ShopButton");
    }
    GiftCtrl* gift = nullptr;
    FreeroamOffers* offers = nullptr;
    float km = 0;
};

TEST_F(OffersWaitTest, TheBoxAndTheShopWaitForTheOfferTheStartTheRunAndTheResults) {
    Load();
    Touch("TimeTrial", "0");
    km = 15;  // the gift fills during the challenge
    struct Phase {
        const char* state;
        std::function<void()> reach;  // from the phase before
    };
    const Phase phases[] = {
        {"offered", [&] { Run(0.6f); }},
        {"starting", [&] { mc->ButtonStartEvent(); }},
        {"running", [&] { Run(4.6f); }},
        {"lost",
         [&] {
             mc->FailedEvent();
             Run(2.1f);
         }},
    };
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.state);
        p.reach();
        ASSERT_EQ(state(), p.state);
        const float scale = engine.time().timeScale;
        TryEveryWayIn();
        EXPECT_EQ(state(), p.state);
        EXPECT_FALSE(gift->isOpenGift) << "the box popped up";
        EXPECT_FALSE(gift->PanelOpen());
        EXPECT_FALSE(offers->ShopOpen());
        EXPECT_FLOAT_EQ(engine.time().timeScale, scale);  // the challenge's clock runs on
    }
    mc->LeaveButton();
    Run(0.4f);
    ASSERT_EQ(state(), "free roam");
    // Over: the box pops, its key opens it, and the shop's button opens the shop.
    EXPECT_TRUE(gift->isOpenGift);
    Tap("gift_box");
    EXPECT_TRUE(gift->PanelOpen());
    gift->Later();
    Run(1.5f);
    ASSERT_FALSE(gift->PanelOpen());
    GameObject* shopButton = engine.Find("Canvas/Offers/ShopButton");
    ASSERT_NE(shopButton, nullptr);
    EXPECT_EQ(engine.GetSystem<UiSystem>()->Click(engine, *shopButton), "");
    EXPECT_TRUE(offers->ShopOpen());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0);
}

TEST_F(OffersWaitTest, AReadyBoxIsNotOpenedDuringAChallengeEither) {
    Load();
    km = 15;
    Run(0.1f);
    ASSERT_TRUE(gift->isOpenGift);  // ready before the challenge came
    StartRun("TimeTrial", "0");
    TryEveryWayIn();
    EXPECT_FALSE(gift->PanelOpen());
    EXPECT_FALSE(offers->ShopOpen());
    EXPECT_EQ(state(), "running");
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
}

TEST_F(OffersWaitTest, AStarterTouchedUnderTheGiftPanelOrTheShopOffersNothing) {
    Load();
    km = 15;
    Run(0.1f);
    Tap("gift_box");
    ASSERT_TRUE(gift->PanelOpen());
    Touch("TimeTrial", "0");
    Run(0.6f);
    EXPECT_EQ(state(), "free roam");
    EXPECT_TRUE(gift->PanelOpen());
    gift->Later();
    Run(1.5f);
    ASSERT_FALSE(gift->PanelOpen());

    Tap("shop");
    ASSERT_TRUE(offers->ShopOpen());
    Touch("TimeTrial", "0");
    Run(0.6f);
    EXPECT_EQ(state(), "free roam");
    EXPECT_TRUE(offers->ShopOpen());
    offers->CloseShop();
    Run(0.1f);
    ASSERT_FALSE(offers->ShopOpen());

    // Once they are closed the same starter offers its challenge again.
    Touch("TimeTrial", "0");
    Run(0.6f);
    EXPECT_EQ(state(), "offered");
}

}  // namespace
}  // namespace sl
