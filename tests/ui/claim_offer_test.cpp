/*
 * Opens claim offers on a panel built from the play_panel layout and checks what gets paid, how
 * often and at what moment. The fixture connects the controller to a payer that only records, and
 * queues rewarded-ad requests so that a test decides when, or whether, an ad is answered. A pickup
 * opens an offer, elapsed time runs its countdown, and answering a queued ad completes the tripled
 * reward; the payer's list then shows the outcome in order. The last test leaves offers aside and
 * follows the panel's edge groups as they slide in.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "ui/game_play_parent_ctrl.h"
#include "uikit_fixture.h"

namespace sl {
namespace {

// One recorded payout. Comparing whole lists of these checks the number of payments, their order
// and their multipliers in one assertion.
struct Payment {
    std::string what;  // "cash 250" or "diamond D1"
    int32_t multiplier;
    friend bool operator==(const Payment&, const Payment&) = default;
};
// Lives in the same namespace as Payment so that gtest finds it by argument lookup and prints
// entries like "cash 250 x3" when a list comparison fails.
std::ostream& operator<<(std::ostream& os, const Payment& p) {
    return os << p.what << " x" << p.multiplier;
}

// Pays like the free-roam controller: records the payment, then ends a running offer.
class RecordingPayer : public Component, public ClaimRewardPayer {
  public:
    std::vector<Payment> paid;
    // While this is null, payments are recorded without ending any offer.
    GamePlayParentCtrl* ctrl = nullptr;
    void AddCash(int32_t cash, int32_t m) override {
        paid.push_back({"cash " + std::to_string(cash), m});
        // Recording comes before closing because CloseClaim pays the plain reward of a running
        // offer and so re-enters this method. The list then keeps the order of payment, and the
        // nested CloseClaim must find the offer already ended or the two would call each other
        // without end.
        if (ctrl) ctrl->CloseClaim();
    }
    void AddDiamond(const std::string& id, int32_t m) override {
        paid.push_back({"diamond " + id, m});
        if (ctrl) ctrl->CloseClaim();
    }
};

struct ClaimTest : UiKitFixture {
    GameObject* panel = nullptr;
    GamePlayParentCtrl* ctrl = nullptr;
    RecordingPayer* payer = nullptr;
    std::deque<std::function<void()>> pendingAds;  // rewarded requests not yet answered

    ClaimTest() {
        panel = &Layout("play_panel", &Canvas());
        ctrl = &panel->AddComponent<GamePlayParentCtrl>();
        ctrl->BindLayout(*panel);
        payer = &Canvas().AddComponent<RecordingPayer>();
        payer->ctrl = ctrl;
        ctrl->menuCtrl = payer;
        // The action is stored and not run, so an ad can be answered late, after another offer has
        // started, or not at all.
        ctrl->requestRewarded = [this](std::function<void()> action) {
            pendingAds.push_back(std::move(action));
        };
        ctrl->Open(0);
        Frames();
    }
    void CashPickup(int32_t amount) {
        // The controller's fields are filled first because OpenClaimButton takes the kind and
        // amount of the offer from them.
        ctrl->claim = Claim::cash;
        ctrl->cash = amount;
        ctrl->OpenClaimButton();
    }
    // The oldest ad request ends with the reward earned.
    void Watched() {
        // A failed ASSERT returns from this helper only: the test is marked as failed and goes on,
        // but front() is not reached on an empty queue.
        ASSERT_FALSE(pendingAds.empty());
        // Taken off the queue before it runs, so whatever the action sets off sees a queue without
        // this request.
        auto action = std::move(pendingAds.front());
        pendingAds.pop_front();
        action();
    }
    bool ButtonShown() { return ctrl->claimButtonObj->activeSelf(); }
};

TEST_F(ClaimTest, EachOfferPaysExactlyOnceInEveryOrderOfCountdownAdAndClose) {
    using Steps = std::function<void(ClaimTest&)>;
    struct Case {
        const char* name;
        Steps steps;
        std::vector<Payment> want;
    };
    // A watched ad is worth 3 x 250 = 750 in total. If the plain 250 has already been paid, the ad
    // adds only the remaining two shares, 250 + 500 = 750.
    const Payment plain{"cash 250", 1}, tripled{"cash 250", 3}, rest{"cash 250", 2};
    const Case cases[] = {
        {"left alone", [](ClaimTest& t) { t.RealSeconds(4); }, {plain}},
        {"ad watched during the countdown",
         [](ClaimTest& t) {
             t.RealSeconds(1);
             t.ctrl->ClaimBonuss();
             t.RealSeconds(0.5f);
             t.Watched();
             // The ad came 1.5 s into the countdown and ended the offer. Waiting past the three
             // seconds would expose a countdown that still pays.
             t.RealSeconds(4);
         },
         {tripled}},
        {"no ad available",
         [](ClaimTest& t) {
             // The request stays unanswered in the queue; asking for an ad must neither stop the
             // countdown nor cost the plain reward.
             t.ctrl->ClaimBonuss();
             t.RealSeconds(4);
         },
         {plain}},
        // The countdown ran out while the ad played: the ad completes the tripled reward.
        {"ad answered after the countdown paid",
         [](ClaimTest& t) {
             t.ctrl->ClaimBonuss();
             t.RealSeconds(4);
             t.Watched();
         },
         {plain, rest}},
        {"two ads for one offer",
         [](ClaimTest& t) {
             t.ctrl->ClaimBonuss();
             t.ctrl->ClaimBonuss();
             t.Watched();
             // The first answer has already paid the full triple, so the second must add nothing.
             t.Watched();
             t.RealSeconds(4);
         },
         {tripled}},
        {"closed from outside, then the ad",
         [](ClaimTest& t) {
             t.ctrl->ClaimBonuss();
             t.ctrl->CloseClaim();
             // The second close finds no running offer and must not pay again, yet the ad still
             // owes the other two shares.
             t.ctrl->CloseClaim();
             t.Watched();
             t.RealSeconds(4);
         },
         {plain, rest}},
        {"claim pressed after the offer ended",
         [](ClaimTest& t) {
             // Just past the three seconds the button can still be on screen, playing its close,
             // so a late press is possible and must not request an ad.
             t.RealSeconds(3.1f);
             t.ctrl->ClaimBonuss();
             EXPECT_TRUE(t.pendingAds.empty());
         },
         {plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. The "no ad available" case, for one, leaves a request
        // behind that the next case would otherwise answer by mistake.
        payer->paid.clear();
        pendingAds.clear();
        CashPickup(250);
        c.steps(*this);
        EXPECT_EQ(payer->paid, c.want);
        EXPECT_FALSE(ctrl->isClaim);
        // Lets the button finish closing before the next case opens a new offer.
        RealSeconds(0.5f);
    }
}

TEST_F(ClaimTest, CountdownRunsOnGameTimeAndPaysAtThreeSeconds) {
    CashPickup(250);
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(ctrl->claimCashIcon->activeSelf());
    EXPECT_FALSE(ctrl->claimDiamondIcon->activeSelf());
    RealSeconds(1.5f);
    // 1.5 s of three is half the slider; the tolerance allows for the size of a frame step.
    EXPECT_NEAR(ctrl->claimSlider->fillAmount(), 0.5f, 0.02f);
    SetTimeScale(0);  // paused: the countdown stands still
    RealSeconds(10);
    EXPECT_TRUE(payer->paid.empty());
    SetTimeScale(1);
    // Now 1.5 + 1.4 = 2.9 s of game time have passed, the paused ten seconds not counting. The
    // next 0.15 s cross the three-second mark.
    RealSeconds(1.4f);
    EXPECT_TRUE(payer->paid.empty());
    RealSeconds(0.15f);
    EXPECT_EQ(payer->paid, (std::vector<Payment>{{"cash 250", 1}}));
    EXPECT_EQ(ctrl->claimAnim->currentState(), "Close");
    EXPECT_TRUE(ButtonShown());  // hidden once its close has played
    RealSeconds(0.25f);
    EXPECT_FALSE(ButtonShown());
}

TEST_F(ClaimTest, ANewPickupPaysTheRunningOfferAndRestartsTheCountdown) {
    CashPickup(250);
    ctrl->ClaimBonuss();
    RealSeconds(2);
    // Two seconds into the first offer. If the countdown were not restarted, the second offer
    // would end after one more second, well inside the 2.9 s waited below.
    CashPickup(400);
    EXPECT_EQ(payer->paid, (std::vector<Payment>{{"cash 250", 1}}));
    EXPECT_TRUE(ctrl->isClaim);
    RealSeconds(2.9f);
    EXPECT_EQ(payer->paid.size(), 1u);  // the new offer has its own three seconds
    // The first offer's ad comes back now: it completes that offer, and (as any paid reward
    // does) ends the running one, which keeps its plain reward.
    Watched();
    EXPECT_EQ(payer->paid,
              (std::vector<Payment>{{"cash 250", 1}, {"cash 250", 2}, {"cash 400", 1}}));
    RealSeconds(4);
    EXPECT_EQ(payer->paid.size(), 3u);
}

// The id is fixed when the offer opens. Were it read when the ad is answered, the payment would
// name D2.
TEST_F(ClaimTest, DiamondOfferPaysTheDiamondItWasOpenedFor) {
    ctrl->claim = Claim::diamod;
    ctrl->diamondID = "D1";
    ctrl->OpenClaimButton();
    EXPECT_TRUE(ctrl->claimDiamondIcon->activeSelf());
    EXPECT_FALSE(ctrl->claimCashIcon->activeSelf());
    ctrl->ClaimBonuss();
    ctrl->diamondID = "D2";  // the controller's fields move on; the offer does not
    Watched();
    EXPECT_EQ(payer->paid, (std::vector<Payment>{{"diamond D1", 3}}));
}

TEST_F(ClaimTest, AHideScheduledByACloseDoesNotHideTheNextOffersButton) {
    CashPickup(250);
    ctrl->CloseClaim();
    RealSeconds(0.1f);
    CashPickup(100);
    // Long enough for the hide scheduled by the first close to come due, and short enough for the
    // second offer to be still within its three seconds.
    RealSeconds(0.5f);
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(ctrl->isClaim);
}

TEST_F(ClaimTest, AnAdAnsweredAfterThePanelWentAwayPaysNothingAndDoesNotCrash) {
    CashPickup(250);
    ctrl->ClaimBonuss();
    // The payer sits on the canvas and outlives the panel, so it would still record a payment made
    // by the late ad action.
    engine.Destroy(*panel);
    Frames();
    Watched();
    EXPECT_TRUE(payer->paid.empty());
}

TEST_F(ClaimTest, OpenSlidesTheEdgeGroupsInAfterItsDelay) {
    // The fixture has already opened the panel without a delay, so this call must first move the
    // groups back out to their offsets.
    ctrl->Open(0.5f);
    struct Edge {
        Ref<GameObject>* group;
        // Anchored position in which the group waits before sliding to zero.
        Vec2 off;
    };
    const Edge edges[] = {{&ctrl->controllerButton, {0, -600}},
                          {&ctrl->performanceParent, {0, 600}},
                          {&ctrl->leftTop, {-600, 0}},
                          {&ctrl->rightTop, {600, 0}}};
    // Still inside the 0.5 s delay, so nothing may have moved. The second look, at 0.75 s, leaves
    // the slide a quarter of a second to finish.
    RealSeconds(0.45f);
    for (const Edge& e : edges) {
        Vec2 p = (*e.group)->GetComponent<RectTransform>()->anchoredPosition();
        EXPECT_NEAR(p.x, e.off.x, 1e-3f);
        EXPECT_NEAR(p.y, e.off.y, 1e-3f);
    }
    RealSeconds(0.3f);
    for (const Edge& e : edges) {
        Vec2 p = (*e.group)->GetComponent<RectTransform>()->anchoredPosition();
        EXPECT_NEAR(p.x, 0, 1e-3f);
        EXPECT_NEAR(p.y, 0, 1e-3f);
    }
}

}  // namespace
}  // namespace sl
