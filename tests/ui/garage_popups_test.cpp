/*
 * Plays the garage popups' opening and closing against the clock and checks when each one
 * deactivates itself. The confirmation popup is worked through its own buttons, whose listeners
 * count purchases and start the matching close; it must ignore presses while closing and survive
 * being reopened. The remaining popups are opened and closed by calls to their controllers, and
 * leave when their "Close" animation ends. Flash images are judged by their insets, which are all
 * zero when the image is fully shown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/ui/controls.h"
#include "ui/garage_popups.h"
#include "ui/popup_faders.h"
#include "uikit_fixture.h"

namespace sl {
namespace {

struct ConfirmationTest : UiKitFixture {
    GameObject* popup = nullptr;
    ConfirmationParentCtrl* ctrl = nullptr;
    // Counts the "yes" presses that got through, so a double purchase shows up as 2.
    int bought = 0;

    // Binds the controller before adding the listeners, which call into it when a button is
    // pressed.
    ConfirmationTest() {
        popup = &Layout("confirmation_popup", &Canvas());
        ctrl = &popup->AddComponent<ConfirmationParentCtrl>();
        ctrl->BindLayout(*popup);
        // The garage's "yes": buy, then close as bought.
        At(*popup, "Window/YesButton").GetComponent<Button>()->AddListener([this] {
            ++bought;
            ctrl->CloseBuy();
        });
        At(*popup, "Window/NoButton").GetComponent<Button>()->AddListener([this] {
            ctrl->CloseNotBuy();
        });
    }
};

TEST_F(ConfirmationTest, DeactivatesItselfAfterItsCloseOnGameTime) {
    struct Case {
        const char* button;
        float seconds;
    };
    // The two closes differ in length: 0.55 s after a purchase, 0.25 s after a refusal. Running
    // both in one fixture also shows that the popup can be opened again after it has deactivated
    // itself.
    for (const Case& c : {Case{"Window/YesButton", 0.55f}, Case{"Window/NoButton", 0.25f}}) {
        SCOPED_TRACE(c.button);
        ctrl->Open();
        EXPECT_EQ(ctrl->anim->currentState(), "Open");
        RealSeconds(0.3f);
        // Click returns an empty string when the press was taken. Without a taken press no close
        // would start and the timing checks below would mean nothing.
        ASSERT_EQ(Click(*popup, c.button), "");
        EXPECT_EQ(ctrl->anim->currentState(), "Close");
        SetTimeScale(0);
        RealSeconds(1);
        EXPECT_TRUE(popup->activeSelf());  // game time stands still
        SetTimeScale(1);
        // Looks 0.05 s before and 0.02 s after the expected moment. For the bought close that is
        // 0.50 s, still active, and 0.57 s, gone.
        RealSeconds(c.seconds - 0.05f);
        EXPECT_TRUE(popup->activeSelf());
        RealSeconds(0.07f);
        EXPECT_FALSE(popup->activeSelf());
    }
}

TEST_F(ConfirmationTest, ClosingAsBoughtFlashesAndClosesTheFlash) {
    ctrl->Open();
    RealSeconds(0.3f);
    ctrl->CloseBuy();
    EXPECT_TRUE(ctrl->image_1->IsAnimating());
    EXPECT_TRUE(ctrl->image_2->IsAnimating());
    // Chosen to fall after the flash has fully opened and before it starts closing at 0.2 s.
    RealSeconds(0.18f);
    EXPECT_EQ(ctrl->image_1->rect->insets, (Vec4{0, 0, 0, 0}));  // fully flashed
    EXPECT_EQ(ctrl->image_2->rect->insets, (Vec4{0, 0, 0, 0}));
    RealSeconds(0.3f);
    // The flash closed again after 0.2 s: nothing of it shows.
    Vec4 edge = ctrl->image_2->rect->insets;
    EXPECT_NEAR(edge.z, ctrl->image_2->w, 1e-3f);
}

TEST_F(ConfirmationTest, ADoublePressWhileClosingBuysOnce) {
    ctrl->Open();
    RealSeconds(0.3f);
    ASSERT_EQ(Click(*popup, "Window/YesButton"), "");
    // The text is kept because a refused press returns a non-empty one; only its being non-empty
    // matters here.
    std::string second = Click(*popup, "Window/YesButton");
    EXPECT_NE(second, "");  // the closing popup takes no presses
    EXPECT_EQ(Click(*popup, "Window/NoButton").empty(), false);
    ctrl->CloseBuy();  // nor a second close from code
    // Had this close taken effect, the popup would have been gone after 0.25 s, long before the
    // check at 0.5 s.
    ctrl->CloseNotBuy();
    EXPECT_EQ(bought, 1);
    RealSeconds(0.5f);
    EXPECT_TRUE(
        popup->activeSelf());  // still the bought close's 0.55 s, not restarted or cut short
    // 0.6 s after the purchase, just past the 0.55 s its close takes.
    RealSeconds(0.1f);
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(ConfirmationTest, ReopenedWhileClosingStaysOpenAndLive) {
    ctrl->Open();
    RealSeconds(0.3f);
    ctrl->CloseNotBuy();
    // Reopens 0.1 s into a 0.25 s close, so the pending deactivation has to be cancelled. The
    // second that follows would let it strike if it were not.
    RealSeconds(0.1f);
    ctrl->Open();
    RealSeconds(1);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_FALSE(ctrl->IsClosing());
    // Presses are refused while closing, so a taken press proves that reopening made the buttons
    // live again.
    EXPECT_EQ(Click(*popup, "Window/YesButton"), "");
    EXPECT_EQ(bought, 1);
}

// The other popups close by their "Close" animation, whose end calls Desable().
TEST_F(UiKitFixture, PopupsDeactivateAtTheEndOfTheirCloseAnimation) {
    struct Case {
        const char* layout;
        // The popups have different controller types, so the table holds functions that add, and
        // later look up, the right one.
        std::function<void(GameObject&)> attachAndOpen;
        std::function<void(GameObject&)> close;
    };
    const Case cases[] = {
        {"purchased_popup",
         [](GameObject& o) {
             auto& c = o.AddComponent<PurchasedParentCtrl>();
             c.BindLayout(o);
             c.Open();
             EXPECT_TRUE(c.bg->IsAnimating());
         },
         [](GameObject& o) { o.GetComponent<PurchasedParentCtrl>()->Close(); }},
        {"reward_success_popup",
         [](GameObject& o) {
             auto& c = o.AddComponent<RewardedAdSuccesCtrl>();
             c.BindLayout(o);
             c.Open();
             EXPECT_TRUE(c.bg->IsAnimating());
             EXPECT_TRUE(c.image_1->IsAnimating());
         },
         [](GameObject& o) { o.GetComponent<RewardedAdSuccesCtrl>()->Close(); }},
        {"select_car_frame",
         [](GameObject& o) {
             auto& c = o.AddComponent<SelectParentCtrl>();
             c.BindLayout(o);
             c.Open();
             EXPECT_TRUE(c.lArrow->activeSelf());
             EXPECT_TRUE(c.rArrow->activeSelf());
         },
         [](GameObject& o) {
             auto* c = o.GetComponent<SelectParentCtrl>();
             c->Close();
             // The arrows go at once, while the frame itself is still playing its close.
             EXPECT_FALSE(c->lArrow->activeSelf());
             EXPECT_FALSE(c->rArrow->activeSelf());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        GameObject& popup = Layout(c.layout, &Canvas());
        c.attachAndOpen(popup);
        EXPECT_TRUE(popup.activeSelf());
        // Standing open for a second shows that the popup does not leave by itself, only after a
        // close.
        RealSeconds(1);
        EXPECT_TRUE(popup.activeSelf());
        c.close(popup);
        EXPECT_EQ(popup.GetComponent<Animator>()->currentState(), "Close");
        // The animation must end between 0.2 s and 0.3 s after the close.
        RealSeconds(0.2f);
        EXPECT_TRUE(popup.activeSelf());
        RealSeconds(0.1f);
        EXPECT_FALSE(popup.activeSelf());
    }
}

TEST_F(UiKitFixture, RewardPopupClosesItsFlashAfterAMomentOfGameTime) {
    GameObject& popup = Layout("reward_success_popup", &Canvas());
    auto& c = popup.AddComponent<RewardedAdSuccesCtrl>();
    c.BindLayout(popup);
    c.Open();
    // The flash is held longer here than in the confirmation popup: still full at 0.35 s, closed
    // again by 0.65 s.
    RealSeconds(0.35f);
    EXPECT_EQ(c.image_2->rect->insets, (Vec4{0, 0, 0, 0}));  // still flashed
    RealSeconds(0.3f);
    EXPECT_NEAR(c.image_2->rect->insets.z, c.image_2->w, 1e-3f);  // closed off to the right
}

TEST_F(UiKitFixture, InGamePopupOpensByActivationAndLeavesAtTheEndOfClose) {
    // The layout starts inactive with "Open" as its default state, so activating the object is
    // enough to start the fade from 0 to 1. "Close" fades back, and its event at 0.3 s calls
    // Desable by name, which is what takes the popup away. Renaming that method or dropping the
    // event would leave it active.
    GameObject& popup = BuildUiLayout(engine,
                                      JsonReader(ParseJson(R"({
      "name": "Score", "active": false, "group": {}, "animator": {"default": "Open", "states": {
        "Open": {"length": 0.3, "tracks": [{"path": "", "property": "alpha", "keys": [[0, 0], [0.3, 1]]}]},
        "Close": {"length": 0.3, "tracks": [{"path": "", "property": "alpha", "keys": [[0, 1], [0.3, 0]]}],
                  "events": [{"time": 0.3, "call": "Desable"}]}}}})",
                                                           "score.json"),
                                                 "score.json"),
                                      &Canvas());
    auto& ctrl = popup.AddComponent<AnimPopUpInGameCtrl>();
    // Set by hand because BindLayout is not called in this test.
    ctrl.anim = popup.GetComponent<Animator>();
    ctrl.Open();
    EXPECT_TRUE(popup.activeSelf());
    EXPECT_EQ(ctrl.anim->currentState(), "Open");
    RealSeconds(0.5f);
    ctrl.Close();
    // 0.25 s is short of the event at 0.3 s; the next 0.1 s pass it.
    RealSeconds(0.25f);
    EXPECT_TRUE(popup.activeSelf());
    RealSeconds(0.1f);
    EXPECT_FALSE(popup.activeSelf());
}

}  // namespace
}  // namespace sl
