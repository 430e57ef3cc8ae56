#pragma once
// The diamond shop: diamonds exchanged for cash behind a confirmation, and a pick-one-of-three
// gift-card screen that follows a completed transaction (a rewarded video here) and pays a
// random amount of cash or diamonds from the content's table.
//
// Every grant and charge goes through TheManager's money path (memory and store together), so a
// later save anywhere in the scene writes the new balance, never the old one.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "offers/offers_content.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class Button;
class Engine;
class Random;
class Text;

// The reward of gift card draw r (1..3) for a pack; nothing for a pack or draw the table does
// not hold.
CardReward GiftCardReward(const OffersContent& content, int32_t packPower, int32_t r);

class ShopManager : public Component {
  public:
    // ---- set in the scene ----
    int32_t requiredDiamond = 0, cashToBuy = 0;  // the exchange being asked about
    int32_t packPower = 1;
    std::vector<DiamondExchange> exchanges;  // the panel's offers (AskExchange1..3)
    std::vector<Ref<Button>> allButtons;
    Ref<Text> cashWallet, diamondWallet;
    std::vector<Ref<Text>> exchangeLabels;  // one per offer
    Ref<GameObject> confirmation, notEnoughDiamonds, completed, vortex, denied;
    Ref<Text> confirmationText;
    Ref<GameObject> giftScreen, giftTitle, giftBackground, cardRow, glow, continueButton;
    std::array<Ref<GameObject>, 3> cards, cardButtons, giftSides;
    std::array<Ref<Text>, 3> cashLabels, diamondLabels;
    // How the free gift is paid for: a rewarded video through the ad facade by default. The
    // first callback runs once the reward is earned, the second when no video can be shown.
    std::function<void(std::function<void()> earned, std::function<void()> unavailable)>
        requestRewarded;
    // Closing the whole shop (the scene hides the panel and gives back what it took).
    std::function<void()> close;

    // ---- state ----
    int32_t currentCash = 0, currentDiamond = 0;
    int32_t lastDrawn = 0;  // the last card draw, 1..3 (0: none yet)
    CardReward lastReward;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

    void SetWalletValues();
    void AskConfirmation();
    void AskExchange(int index);  // picks offer `index` (0-based), then asks
    void AskExchange1() { AskExchange(0); }
    void AskExchange2() { AskExchange(1); }
    void AskExchange3() { AskExchange(2); }
    void Confirm();
    void CloseConfirmation();
    void CloseNotEnoughDiamonds();
    void FreeGift();  // a rewarded video, then the gift cards
    void TransactionCompleted();
    void ContinueButton();
    void Card1() { PickCard(0); }
    void Card2() { PickCard(1); }
    void Card3() { PickCard(2); }
    void ContinueEndButton();
    void TransactionDenied();
    void ContinueTransactionDenied();
    void CloseShop();

    // Draws r from {1, 2, 3} and grants the table's reward for the pack; the labels show it.
    CardReward RandomGift(int32_t power);

    // Whether the shop is taking the keys (open, or closed by a key in this very frame).
    bool HoldsKeys() const;
    bool SubPanelOpen() const;
    bool CardsPickable() const { return cardsArmed_; }

    // The generator the draws use (the game's own by default; tests seed their own).
    Random* rng = nullptr;

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void SetButtons(bool on);
    void PickCard(int index);
    void FadeIn(const Ref<GameObject>& panel);
    bool Edge(const char* control, bool& was);

    bool transactionPending_ = false;  // a completed transaction whose cards are still to come
    bool cardsArmed_ = false;          // the cards are up and one may be picked
    bool videoPending_ = false;
    int64_t closedFrame_ = -1;
    bool yesWas_ = false, noWas_ = false, backWas_ = false;
};

// Binds a shop to the widgets of the "diamond_shop" layout and gives it the content's offers.
void BindShop(GameObject& root, ShopManager& shop, const OffersContent& content);

// The scene's shop is taking the keys (see ShopManager::HoldsKeys).
bool ShopHoldsKeys();

}  // namespace sl
