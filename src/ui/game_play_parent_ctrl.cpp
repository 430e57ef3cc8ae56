/*
 * Slides the play panel's edge groups in and runs the claim offer from pickup to payment.
 * OpenClaimButton copies the pickup into a numbered record, Update counts it down, and CloseClaim
 * ends it and pays the plain reward. ClaimBonuss asks for an ad whose callback may come after the
 * offer has ended. Both routes pay through PayUpTo, which adds only what the record still lacks,
 * so their order does not change the total.
 */
#include "ui/game_play_parent_ctrl.h"

#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace sl {

void GamePlayParentCtrl::Awake() {
    // No offer runs when the scene starts. (Awake, not Start: a pickup may open an offer in the
    // very frame that first shows the panel, before its Start.)
    isClaim = false;
    // A requester set before Awake is kept; only an empty one gets the default.
    if (!requestRewarded)
        requestRewarded = [](std::function<void()> action) {
            ShowRewardVideoIfAvailable(std::move(action));
        };
}

void GamePlayParentCtrl::Open(float delay) {
    gameObject().SetActive(true);
    struct Edge {
        Ref<GameObject>* group;
        Vec2 offScreen;
    };
    // Each group starts 600 units beyond its own edge and slides to {0, 0}, its resting place.
    const Edge edges[] = {{&controllerButton, {0, -600}},
                          {&performanceParent, {0, 600}},
                          {&leftTop, {-600, 0}},
                          {&rightTop, {600, 0}}};
    TweenEngine& tweens = TweenEngine::Of(engine());
    for (const Edge& e : edges) {
        GameObject* obj = e.group->get();
        if (!obj) continue;
        tweens.Cancel(*obj);  // a second Open starts the slide again rather than racing the first
        // Moved out at once, before the delay, so the groups stay off screen until the slide
        // begins. With a delay of 1 they are in place at 1.2 s.
        EnsureRect(*obj).SetAnchoredPosition(e.offScreen);
        tweens.Anchored(*obj, {0, 0}, kSlideSeconds).SetDelay(delay);
    }
}

// Reads claim, cash and diamondID, so the caller must set them first. An offer still running is
// settled from its own record, which the new values do not touch.
void GamePlayParentCtrl::OpenClaimButton() {
    // A pickup while an offer runs: the earlier pickup keeps its plain reward.
    if (isClaim) CloseClaim();
    // The hide scheduled by an earlier close belongs to that offer's button, not this one's.
    disable_.Cancel();
    // Ids start at 1 and are not reused, which leaves 0 free to mean "no offer" and lets a late ad
    // find exactly the record it was asked for.
    uint64_t id = nextId_++;
    offers_[id] = Offer{claim, cash, diamondID, 0};
    current_ = id;
    if (GameObject* b = claimButtonObj.get()) b->SetActive(true);
    if (GameObject* o = claimDiamondIcon.get()) o->SetActive(claim == Claim::diamod);
    if (GameObject* o = claimCashIcon.get()) o->SetActive(claim != Claim::diamod);
    if (Image* bar = claimSlider.get()) bar->SetFillAmount(1);
    isClaim = true;
    time = 0;
}

void GamePlayParentCtrl::Update() {
    if (!isClaim) return;
    if (time < kOfferSeconds) {
        // After 1.5 of the 3 seconds the bar stands at 1 - 1.5 / 3 = 0.5. The bar is set before
        // time moves on, so the offer closes on the update after the limit is reached.
        if (Image* bar = claimSlider.get()) bar->SetFillAmount(1 - time / kOfferSeconds);
        time += engine().time().deltaTime;
        return;
    }
    CloseClaim();  // settles the plain reward
}

void GamePlayParentCtrl::ClaimBonuss() {
    if (!isClaim || current_ == 0) return;  // the offer has already ended
    // The id is captured by value because current_ may belong to another offer when the ad is
    // done.
    uint64_t id = current_;
    Ref<GamePlayParentCtrl> self(this);
    requestRewarded([self, id] {
        GamePlayParentCtrl* ctrl = self.get();
        if (!ctrl) return;
        // Paying before closing matters: the full payment erases the record, so CloseClaim then
        // finds nothing to add. If the countdown ended first, 1 is already paid and this adds 2.
        ctrl->PayUpTo(id, kClaimMultiplier);
        // A late ad for an earlier offer must not close the one running now.
        if (ctrl->isClaim && ctrl->current_ == id) ctrl->CloseClaim();
    });
}

void GamePlayParentCtrl::CloseClaim() {
    if (!isClaim) return;
    // The running state is cleared before paying, so a call back into this panel from the payer
    // finds no offer to close again.
    isClaim = false;
    uint64_t id = current_;
    current_ = 0;
    if (Animator* a = claimAnim.get()) a->Play("Close");
    disable_.Cancel();
    // Leaves the "Close" animation 0.22 s before the button is hidden.
    disable_ = Invoke([this] { DisableClaim(); }, kDisableSeconds);
    PayUpTo(id, 1);
}

void GamePlayParentCtrl::DisableClaim() {
    if (GameObject* b = claimButtonObj.get()) b->SetActive(false);
}

void GamePlayParentCtrl::PayUpTo(uint64_t offerId, int32_t multiplier) {
    auto it = offers_.find(offerId);
    // A fully claimed offer has no record left, so a second ad for it pays nothing.
    if (it == offers_.end()) return;
    // A copy, because the record may be erased before the payer is called.
    Offer offer = it->second;
    // A plain settlement after a full one gives 1 - 3 or no record at all, and nothing is taken
    // back.
    int32_t owed = multiplier - offer.paid;
    if (owed > 0) it->second.paid = multiplier;
    // A fully claimed offer can gain nothing more; keep plain-paid ones for a late ad.
    if (it->second.paid >= kClaimMultiplier) offers_.erase(it);
    if (owed <= 0) return;
    // An unset menuCtrl and a component of another type both give null here and end in the logged
    // error.
    auto* payer = dynamic_cast<ClaimRewardPayer*>(menuCtrl.get());
    if (!payer) {
        Log::Error("GamePlayParentCtrl: no controller to pay the claimed " +
                   (offer.claim == Claim::diamod ? "diamond " + offer.diamondID
                                                 : std::to_string(offer.cash) + " cash"));
        return;
    }
    if (offer.claim == Claim::diamod)
        payer->AddDiamond(offer.diamondID, owed);
    else
        payer->AddCash(offer.cash, owed);
}

void GamePlayParentCtrl::BindLayout(GameObject& panel) {
    BindWidget(panel, "Controls", controllerButton);
    BindWidget(panel, "Performance", performanceParent);
    BindWidget(panel, "LeftTop", leftTop);
    BindWidget(panel, "RightTop", rightTop);
    BindWidget(panel, "ClaimButton", claimButtonObj);
    // The same widget is bound twice, once as the object to show and hide and once for its
    // animator.
    BindWidget(panel, "ClaimButton", claimAnim);
    BindWidget(panel, "ClaimButton/CashIcon", claimCashIcon);
    BindWidget(panel, "ClaimButton/DiamondIcon", claimDiamondIcon);
    BindWidget(panel, "ClaimButton/Countdown", claimSlider);
}

void GamePlayParentCtrl::DescribeActions(ActionList& a) const {
    a.Add("Open", &GamePlayParentCtrl::Open);
    a.Add("OpenClaimButton", &GamePlayParentCtrl::OpenClaimButton);
    a.Add("ClaimBonuss", &GamePlayParentCtrl::ClaimBonuss);
    a.Add("CloseClaim", &GamePlayParentCtrl::CloseClaim);
    a.Add("DisableClaim", &GamePlayParentCtrl::DisableClaim);
}

void GamePlayParentCtrl::VisitFields(FieldVisitor& v) const {
    v("DiamondID", diamondID);
    v("Cash", cash);
    v("claim", static_cast<int32_t>(claim));
    v("isClaim", isClaim);
    v("time", time);
}

}  // namespace sl
