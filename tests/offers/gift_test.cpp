// The distance gift: the bar toward each gift's distance across visits, the box's timings in
// slow motion, take (granted at once, never twice) and decline, and the end after gift 3.
#include <gtest/gtest.h>

#include <string>

#include "car/stock_car_properties.h"
#include "offers/offers_scene.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

class GiftTest : public OffersScene {
  protected:
    GiftTest() {
        if (gift) gift->visitKm = [this] { return visit; };
    }
    // A new visit: the stored gift and total distance as the scene would read them.
    void Visit(int giftNo, float storedKm, float visitKm) {
        prefs().setInt("Gift", giftNo);
        prefs().setFloat("DriveKM", storedKm);
        visit = visitKm;
        gift->StartGift();
        gift->Update();
    }
    float PictureX() const {
        return gift->picture->GetComponent<RectTransform>()->anchoredPosition().x;
    }
    float Alpha(const Ref<GameObject>& o) const { return o->GetComponent<AlphaGroup>()->alpha; }
    std::string Label(const Ref<Text>& t) const { return t->text; }
    float visit = 0;
};

TEST_F(GiftTest, AFreshSaveStartsAtGiftOneTowardTenKm) {
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(prefs().getInt("Gift"), 1);
    EXPECT_EQ(gift->numOfGift, 1);
    EXPECT_FLOAT_EQ(gift->kmTarget, 10);
    EXPECT_TRUE(gift->view->activeSelf());
    EXPECT_EQ(Label(gift->targetKmLabel), "10.0");
    EXPECT_EQ(gift->barParent->GetComponent<RectTransform>()->anchoredPosition(), Vec2(0, -162.5f));
}

TEST_F(GiftTest, TheBarFillsAndOpensAtEachThresholdAcrossVisits) {
    ASSERT_NE(gift, nullptr);
    struct Case {
        int gift;
        float stored, visit;
        float fill;
        bool open;
        const char *current, *target;
    };
    const Case cases[] = {
        {1, 0, 5, 0.5f, false, "05.00", "10.0"},
        {1, 9.99f, 0, 0.999f, false, "09.99", "10.0"},
        {1, 7, 3, 1, true, "10.00", "10.0"},   // exactly the target
        {1, 12, 0, 1, true, "12.00", "10.0"},  // ready at once from the stored total
        {2, 12, 7.5f, 0.975f, false, "19.50", "20.0"},
        {2, 12, 8, 1, true, "20.00", "20.0"},
        {3, 20, 10, 0.6f, false, "30.00", "50.0"},
        {3, 49, 1.25f, 1, true, "50.25", "50.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gift) + " at " + c.current);
        Visit(c.gift, c.stored, c.visit);
        EXPECT_FLOAT_EQ(gift->kmTarget, c.gift == 1 ? 10.f : c.gift == 2 ? 20.f : 50.f);
        EXPECT_NEAR(gift->barFill->fillAmount(), c.fill, 1e-4);
        EXPECT_EQ(gift->isOpenGift, c.open);
        EXPECT_EQ(Label(gift->currentKmLabel), c.current);
        EXPECT_EQ(Label(gift->targetKmLabel), c.target);
        // The box rides the bar and stops at its end.
        const float start = gift->startMarker->GetComponent<RectTransform>()->anchoredPosition().x;
        const float end = gift->endMarker->GetComponent<RectTransform>()->anchoredPosition().x;
        const float box = gift->bar->GetComponent<RectTransform>()->anchoredPosition().x;
        EXPECT_NEAR(box, start + (end - start) * c.fill, 0.01f);
    }
    // Driving on in the same visit opens the box once the target is passed.
    Visit(1, 0, 9);
    EXPECT_FALSE(gift->isOpenGift);
    visit = 10.5f;
    gift->Update();
    EXPECT_TRUE(gift->isOpenGift);
}

TEST_F(GiftTest, TheBoxTakesItsTimeInRealSecondsUnderSlowMotion) {
    ASSERT_NE(gift, nullptr);
    Visit(1, 12, 0);
    gift->OpenBox();
    EXPECT_FLOAT_EQ(engine.time().timeScale, GiftCtrl::kSlowMotion);
    EXPECT_TRUE(gift->rewardPanel->activeSelf());
    EXPECT_TRUE(gift->backdrop->activeSelf());
    EXPECT_FALSE(gift->takeButton->activeSelf());
    EXPECT_TRUE(gift->carIcons[0]->activeSelf());
    EXPECT_FALSE(gift->carIcons[1]->activeSelf());
    // 0.5 × 0.2 game seconds of delay are half a real second: the picture still waits.
    Run(0.4f);
    EXPECT_FLOAT_EQ(PictureX(), GiftCtrl::kOffX);
    EXPECT_FLOAT_EQ(Alpha(gift->picture), 0);
    // Then half a real second of slide, and the take button follows.
    Run(0.7f);
    EXPECT_NEAR(PictureX(), GiftCtrl::kPictureX, 0.01f);
    EXPECT_NEAR(Alpha(gift->picture), 1, 1e-4);
    EXPECT_NEAR(Alpha(gift->laterButton), 1, 1e-4);
    EXPECT_TRUE(gift->takeButton->activeSelf());
    EXPECT_TRUE(gift->TakeReady());
    Run(0.6f);
    EXPECT_NEAR(gift->takeButton->GetComponent<RectTransform>()->anchoredPosition().x, 0, 0.01f);
    // Declining: the panel goes after one more real second and the box stays ready.
    gift->Later();
    Run(0.9f);
    EXPECT_TRUE(gift->rewardPanel->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(gift->rewardPanel->activeSelf());
    EXPECT_FALSE(gift->backdrop->activeSelf());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_TRUE(gift->isOpenGift);
    EXPECT_EQ(prefs().getInt("Gift"), 1);
    EXPECT_EQ(prefs().getInt("150"), 0);
    gift->OpenBox();
    EXPECT_TRUE(gift->PanelOpen());
}

TEST_F(GiftTest, TakingGrantsTheCarAtOnceAndOnlyOnce) {
    ASSERT_NE(gift, nullptr);
    Visit(1, 12, 0);
    gift->OpenBox();
    gift->Unlock();  // before the take button is up: nothing
    EXPECT_FALSE(gift->isUnlock);
    Run(1.2f);
    ASSERT_TRUE(gift->TakeReady());
    gift->Unlock();
    // Granted and counted the moment it is taken, before any scene change.
    EXPECT_EQ(prefs().getInt("150"), 1);
    EXPECT_EQ(prefs().getInt("RimID" + TheManager::StockCar("150")->stockRimID), 1);
    EXPECT_TRUE(prefs().hasKey(TheManager::CarKey("150", "CurrentRimID")));
    EXPECT_EQ(prefs().getInt("Gift"), 2);
    gift->Unlock();
    gift->Later();
    gift->OpenBox();
    EXPECT_EQ(prefs().getInt("Gift"), 2);
    Run(1.2f);
    EXPECT_TRUE(mc->leaving);
    EXPECT_TRUE(TheManager::isShowCarRw);
    EXPECT_EQ(TheManager::idCarRw, "150");
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(prefs().getInt("Gift"), 2);
    EXPECT_EQ(gift->numOfGift, 2);
    EXPECT_FALSE(gift->isOpenGift);  // the next gift needs its own 20 km
    // The way out saved the visit's distance into the total; the count goes on from the
    // visit's start, not from what was saved on the way.
    EXPECT_FLOAT_EQ(gift->kmTarget, 20);
    visit = 3;
    gift->Update();
    EXPECT_FLOAT_EQ(gift->kmCurrent, 15);
}

TEST_F(GiftTest, AGiftOffersACarNotOwnedAndGiftThreeEndsTheGifts) {
    ASSERT_NE(gift, nullptr);
    prefs().setInt("220", 1);  // gift 3's first choice was bought meanwhile
    Visit(3, 55, 0);
    EXPECT_EQ(gift->idCarRw[2], "240");
    gift->OpenBox();
    EXPECT_TRUE(gift->carIcons[2]->activeSelf());
    Run(1.2f);
    gift->Unlock();
    Run(1.2f);
    EXPECT_EQ(prefs().getInt("240"), 1);
    EXPECT_EQ(prefs().getInt("Gift"), 4);
    EXPECT_FALSE(gift->view->activeSelf());
    // From then on the view stays hidden, whatever the distance.
    Visit(4, 500, 0);
    EXPECT_FALSE(gift->view->activeSelf());
    gift->OpenBox();
    EXPECT_FALSE(gift->PanelOpen());
}

TEST_F(GiftTest, ASecondOpenBoxChangesNothingAndClosingKeepsAnotherScale) {
    ASSERT_NE(gift, nullptr);
    Visit(1, 12, 0);
    gift->OpenBox();
    Run(1.2f);
    const float x = PictureX();
    gift->OpenBox();  // the panel is up: no second box, no restarted slide
    EXPECT_FLOAT_EQ(PictureX(), x);
    EXPECT_TRUE(gift->TakeReady());
    gift->Later();
    Run(1.2f);
    // The scale before the box was 1, not the box's own 0.2.
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    // Another panel slows the world while the box closes: its scale stays.
    gift->OpenBox();
    Run(1.2f);
    engine.time().timeScale = 0.3f;
    gift->Later();
    Run(1.5f);
    EXPECT_FALSE(gift->PanelOpen());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.3f);
}

TEST_F(GiftTest, TheRewardPanelTakesTheKeysAndStaysShutOverOtherPanels) {
    ASSERT_NE(gift, nullptr);
    Visit(1, 12, 0);
    mc->paused = true;  // a press on the box under the pause panel
    gift->OpenBox();
    EXPECT_FALSE(gift->PanelOpen());
    mc->paused = false;
    offers->OpenShop();
    gift->OpenBox();
    EXPECT_FALSE(gift->PanelOpen());
    offers->CloseShop();
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_TRUE(mc->ReadOfferKeys(false, false, false) == false);
    gift->OpenBox();
    Run(1.2f);
    mc->paused = true;  // under the pause panel the keys are the pause panel's
    EXPECT_FALSE(mc->ReadOfferKeys(false, true, false));
    EXPECT_TRUE(gift->PanelOpen());
    mc->paused = false;
    EXPECT_TRUE(mc->ReadOfferKeys(false, true, false));  // N: later
    Run(1.2f);
    EXPECT_FALSE(gift->PanelOpen());
    EXPECT_EQ(prefs().getInt("Gift"), 1);
}

}  // namespace
}  // namespace sl
