/*
 * Runs the shop window: diamond-for-cash exchanges, and a free gift that is earned by a rewarded
 * video and paid out by picking one of three cards. BindShop wires the widgets and the content;
 * after that, buttons and the keys read in Update drive the same methods. At most one step of a
 * flow is meant to be open at a time: SubPanelOpen guards the entry points, and the window's own
 * buttons stay disabled until the flow's last panel closes. Balances live in TheManager, are
 * changed there and saved at once, and SetWalletValues copies them to the labels.
 */
#include "offers/shop_manager.h"

#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"

namespace sl {

namespace {

constexpr float kFade = 0.3f;  // real seconds: the shop may be open over a stopped world

// The group wins when an object has both components, so its own graphic's color is then left
// alone.
void SetAlpha(GameObject& g, float a) {
    if (AlphaGroup* group = g.GetComponent<AlphaGroup>())
        group->alpha = a;
    else if (Graphic* gr = g.GetComponent<Graphic>())
        gr->color.a = a;
}
// Tells whether SetAlpha would have any effect; fades are skipped for objects where it would not.
bool HasAlpha(GameObject& g) {
    return g.GetComponent<AlphaGroup>() || g.GetComponent<Graphic>();
}
TweenEngine& Tweens(Engine& e) {
    return TweenEngine::Of(e);
}

}  // namespace

// Both numbers count from 1. With the default table, pack 1 and draw 2 read row 0, cell 1: 20
// diamonds. Anything out of range gives a reward of zero cash and zero diamonds, which RandomGift
// logs as an error.
CardReward GiftCardReward(const OffersContent& content, int32_t packPower, int32_t r) {
    if (packPower < 1 || packPower > int32_t(content.cardTable.size()) || r < 1 || r > 3) return {};
    return content.cardTable[size_t(packPower - 1)][size_t(r - 1)];
}

// Lets other code ask whether key presses belong to the shop without holding a reference to it;
// without a registered shop the answer is false.
bool ShopHoldsKeys() {
    ShopManager* s = TheManager::shopManager.get();
    return s && s->HoldsKeys();
}

// The first shop to wake keeps the shared slot; a later one does not replace it.
void ShopManager::Awake() {
    if (!TheManager::shopManager.get()) TheManager::shopManager = *this;
}

// Clears the slot only if it points here, so destroying a second shop does not unregister the
// first.
void ShopManager::OnDestroy() {
    if (TheManager::shopManager.get() == this) TheManager::shopManager = nullptr;
}

// The balances may have changed while the shop was hidden, so the labels are refreshed on each
// opening.
void ShopManager::OnEnable() {
    SetWalletValues();
}

void ShopManager::SetWalletValues() {
    // The balances this shop shows and changes are the in-memory ones, loaded once from the
    // store if nothing has loaded them yet in this run.
    if (!TheManager::MoneyLoaded()) TheManager::GetMoney();
    SetText(cashWallet, FormatInt(TheManager::cash, "n0"));
    SetText(diamondWallet, FormatInt(TheManager::diamond, "n0"));
    // Stops at the shorter list, as the layout has three labels while the content may hold fewer
    // or more exchanges.
    for (size_t i = 0; i < exchangeLabels.size() && i < exchanges.size(); ++i)
        SetText(exchangeLabels[i], FormatInt(exchanges[i].diamonds, "n0") + " DIAMONDS  >  " +
                                       FormatInt(exchanges[i].cash, "n0") + " CASH");
}

// Covers the exchange, free gift and close buttons that BindShop collects. The buttons of the
// sub-panels are not in the list, so they keep working while the window behind them is disabled.
void ShopManager::SetButtons(bool on) {
    for (const Ref<Button>& b : allButtons)
        if (Button* x = b.get()) x->interactable = on;
}

bool ShopManager::SubPanelOpen() const {
    return Shown(confirmation) || Shown(notEnoughDiamonds) || Shown(completed) ||
           Shown(giftScreen) || Shown(denied);
}

// A panel without anything to fade simply appears at its current scale. Otherwise running tweens
// are cancelled first, since an older one would keep writing over the starting alpha and scale set
// here.
void ShopManager::FadeIn(const Ref<GameObject>& panel) {
    GameObject* p = panel.get();
    if (!p) return;
    p->SetActive(true);
    if (!HasAlpha(*p)) return;
    Tweens(engine()).Cancel(*p);
    SetAlpha(*p, 0);
    Tweens(engine()).Alpha(*p, 1, kFade).SetRealTime();
    if (RectTransform* r = p->GetComponent<RectTransform>()) {
        p->transform().SetLocalScale({0.8f, 0.8f, 1});
        Tweens(engine()).Scale(*p, {1, 1, 1}, kFade).SetEase(Ease::OutBack).SetRealTime();
        (void)r;
    }
}

// Copies the chosen offer into the two amounts that AskConfirmation and Confirm work from. The
// open-panel check comes before the copy, so a press behind an open question cannot change the
// amounts being confirmed.
void ShopManager::AskExchange(int index) {
    if (index < 0 || index >= int(exchanges.size()) || SubPanelOpen()) return;
    requiredDiamond = exchanges[size_t(index)].diamonds;
    cashToBuy = exchanges[size_t(index)].cash;
    AskConfirmation();
}

void ShopManager::AskConfirmation() {
    if (SubPanelOpen()) return;
    if (!TheManager::MoneyLoaded()) TheManager::GetMoney();
    currentDiamond = TheManager::diamond;
    // An exact balance is enough: for a price of 10, a player with 10 is asked and one with 9 is
    // told there are not enough.
    if (currentDiamond < requiredDiamond) {
        FadeIn(notEnoughDiamonds);
    } else {
        SetText(confirmationText, "Are you sure you wish to get " + FormatInt(cashToBuy, "n0") +
                                      " Cash in exchange for " + FormatInt(requiredDiamond, "n0") +
                                      " Diamonds?");
        FadeIn(confirmation);
    }
    // Applies to both outcomes; whichever panel was opened enables the buttons again when it is
    // closed.
    SetButtons(false);
}

// Hides the question before touching the balance, which is what makes a second press fail the
// check on its first line. For an offer of 10 diamonds for 25,000 cash, a balance of 12 diamonds
// and 1,000 cash becomes 2 and 26,000.
void ShopManager::Confirm() {
    if (!Shown(confirmation)) return;  // one exchange per confirmation, however often pressed
    Show(confirmation, false);
    // The balance is read again: whatever changed it since the question counts.
    currentDiamond = TheManager::diamond;
    currentCash = TheManager::cash;
    // The buttons stay disabled on this path because another panel takes over;
    // CloseNotEnoughDiamonds enables them.
    if (currentDiamond < requiredDiamond) {
        FadeIn(notEnoughDiamonds);
        return;
    }
    // Both balances change before the save, so the price and the cash it bought are written
    // together.
    TheManager::AddDiamond(-requiredDiamond);
    TheManager::AddCash(cashToBuy);
    TheManager::SaveMoney();
    SetButtons(true);
    SetWalletValues();
}

void ShopManager::CloseConfirmation() {
    Show(confirmation, false);
    SetButtons(true);
}

void ShopManager::CloseNotEnoughDiamonds() {
    Show(notEnoughDiamonds, false);
    SetButtons(true);
}

// Asks for a rewarded video and continues in one of two callbacks: earned leads to the card pick,
// unavailable to the denied panel. The callbacks hold a Ref and look the shop up again, because
// the shop may be gone by the time a video ends.
void ShopManager::FreeGift() {
    if (SubPanelOpen() || videoPending_) return;
    Ref<ShopManager> self = *this;
    auto earned = [self] {
        if (ShopManager* s = self.get()) {
            s->videoPending_ = false;
            s->TransactionCompleted();
        }
    };
    auto unavailable = [self] {
        if (ShopManager* s = self.get()) {
            s->videoPending_ = false;
            s->TransactionDenied();
        }
    };
    // Set before the request, because a callback may run inside the call; setting it afterwards
    // would undo the callback's reset and block later requests.
    videoPending_ = true;
    // When this hook is set, it replaces the ad objects below completely.
    if (requestRewarded) {
        requestRewarded(earned, unavailable);
        return;
    }
    AdsControl* c = AdsControl::Instance.get();
    AdsManager* m = AdsManager::instance.get();
    if (c && m && c->CheckRW()) {
        m->ShowRewardVideo(earned);
        // A video that is closed before it pays never calls back; the gift may be asked again.
        videoPending_ = false;
    } else {
        unavailable();
    }
}

// Marks one card pick as earned and shows the completed panel. ContinueButton uses the mark up, so
// each completed transaction deals the cards once.
void ShopManager::TransactionCompleted() {
    transactionPending_ = true;
    SetButtons(false);
    FadeIn(completed);
    if (GameObject* v = vortex.get()) {
        Tweens(engine()).Cancel(*v);
        v->transform().SetLocalEulerAngles({0, 0, 0});
        // One turn of 360 degrees every 2 seconds, repeated without end. Linear easing keeps the
        // speed constant at 180 degrees per second, so the seam between turns does not show.
        Tweens(engine())
            .RotateLocal(*v, {0, 0, -360}, 2, RotateMode::Euler)
            .SetLoops(-1)
            .SetEase(Ease::Linear)
            .SetRealTime();
    }
}

// Closes the completed panel and deals the three cards. The cards keep whatever the last pick did
// to them, so position, scale, alpha and labels are all put back here before they can be picked
// again.
void ShopManager::ContinueButton() {
    if (!Shown(completed)) return;
    Show(completed, false);
    if (!transactionPending_) return;
    transactionPending_ = false;
    cardsArmed_ = true;
    lastDrawn = 0;
    Show(giftScreen, true);
    for (const Ref<GameObject>* o : {&giftTitle, &giftBackground, &cardRow}) FadeIn(*o);
    static const float xs[3] = {-260, 0, 260};
    for (int i = 0; i < 3; ++i) {
        Show(cardButtons[size_t(i)], true);
        if (GameObject* c = cards[size_t(i)].get()) {
            // A tween left from the previous pick would otherwise go on moving or fading the card
            // after it is reset.
            Tweens(engine()).Cancel(*c);
            c->SetActive(true);
            c->transform().SetLocalPosition({xs[i], -61, -44});
            // The middle card is dealt slightly larger than its neighbours.
            const float s = i == 1 ? 1.1f : 1;
            c->transform().SetLocalScale({s, s, 1});
            SetAlpha(*c, 1);
        }
        // The reward side is active but fully transparent, so nothing is revealed until PickCard
        // fades it in.
        if (GameObject* g = giftSides[size_t(i)].get()) {
            g->SetActive(true);
            SetAlpha(*g, 0);
        }
        // Both amounts start hidden because PickCard only turns on the one that matches the
        // reward; a label from an earlier pick would otherwise stay visible.
        Show(cashLabels[size_t(i)] ? Ref<GameObject>(cashLabels[size_t(i)]->gameObject()) : nullptr,
             false);
        Show(diamondLabels[size_t(i)] ? Ref<GameObject>(diamondLabels[size_t(i)]->gameObject())
                                      : nullptr,
             false);
    }
    if (GameObject* r = cardRow.get()) r->transform().SetLocalScale({0.8f, 0.8f, 1});
    Show(glow, false);
    // Kept hidden until a card is taken; PickCard fades it in.
    Show(continueButton, false);
}

// Plays the reveal for the chosen card, fades the other two away, then draws and pays the reward.
// The draw does not depend on which card was chosen: the index only decides where the result is
// shown.
void ShopManager::PickCard(int index) {
    // One pick per transaction: the first card taken draws, every later press does nothing.
    if (!cardsArmed_ || index < 0 || index > 2) return;
    cardsArmed_ = false;
    for (int i = 0; i < 3; ++i) Show(cardButtons[size_t(i)], false);
    for (int i = 0; i < 3; ++i) {
        GameObject* c = cards[size_t(i)].get();
        if (!c) continue;
        Tweens(engine()).Cancel(*c);
        if (i == index) {
            // Moves to the middle and turns over: it narrows to an edge, then opens wide.
            Tweens(engine())
                .MoveLocal(*c, {0, -61, -44}, 0.4f)
                .SetEase(Ease::OutQuad)
                .SetRealTime();
            // The completion step runs 0.2 seconds later, when the card may have been destroyed,
            // so it keeps a Ref and checks it.
            Ref<GameObject> card = *c;
            Tweens(engine()).ScaleX(*c, 0, 0.2f).SetRealTime().OnComplete([card, e = &engine()] {
                if (GameObject* g = card.get())
                    TweenEngine::Of(*e)
                        .Scale(*g, {1.25f, 1.25f, 1}, 0.25f)
                        .SetEase(Ease::OutBack)
                        .SetRealTime();
            });
        } else {
            Tweens(engine()).Scale(*c, {0.6f, 0.6f, 1}, 0.3f).SetRealTime();
            if (HasAlpha(*c)) Tweens(engine()).Alpha(*c, 0, 0.3f).SetRealTime();
        }
    }
    if (GameObject* g = giftSides[size_t(index)].get()) {
        g->SetActive(true);
        // The delay equals the time the card takes to narrow to its edge, so the reward side
        // begins to appear as the card opens again.
        Tweens(engine()).Alpha(*g, 1, 0.3f).SetDelay(0.2f).SetRealTime();
    }
    lastDrawn = 0;
    // The reward is paid and saved here, while the animation is still running, so leaving the
    // screen early does not lose it.
    lastReward = RandomGift(packPower);
    Text* cashL = cashLabels[size_t(index)].get();
    Text* diaL = diamondLabels[size_t(index)].get();
    if (lastReward.cash > 0 && cashL) {
        cashL->gameObject().SetActive(true);
        cashL->text = FormatInt(lastReward.cash, "n0");
    }
    if (lastReward.diamonds > 0 && diaL) {
        diaL->gameObject().SetActive(true);
        diaL->text = FormatInt(lastReward.diamonds, "n0");
    }
    if (GameObject* side = giftSides[size_t(index)].get())
        for (Text* t : side->GetComponentsInChildren<Text>(true))
            if (t->gameObject().name() == "Kind")
                t->text = lastReward.cash > 0 ? "CASH" : "DIAMONDS";
    if (GameObject* gl = glow.get())
        if (GameObject* c = cards[size_t(index)].get()) {
            gl->transform().SetLocalPosition({0, -61, -44});
            gl->SetActive(true);
            (void)c;
        }
    FadeIn(continueButton);
}

// Draws, pays and saves in one step, so each call is a new payout. The shop's own generator is
// used when one is set, which lets a caller control the draw; otherwise the global one is used.
CardReward ShopManager::RandomGift(int32_t power) {
    Random& r = rng ? *rng : GlobalRandom();
    const int32_t draw = r.Range(1, 4);
    // Kept so that VisitFields can report which table cell the reward came from.
    lastDrawn = draw;
    const CardReward reward = GiftCardReward(OffersContentOf(engine()), power, draw);
    if (reward.cash == 0 && reward.diamonds == 0)
        Log::Error("shop: no gift-card reward for pack " + std::to_string(power));
    if (reward.cash > 0) TheManager::AddCash(reward.cash);
    if (reward.diamonds > 0) TheManager::AddDiamond(reward.diamonds);
    TheManager::SaveMoney();
    return reward;
}

// Ends the gift flow, and refuses while a card is still to be picked. The wallet labels are
// refreshed here, so they show the reward only after the card screen closes.
void ShopManager::ContinueEndButton() {
    if (!Shown(giftScreen) || cardsArmed_) return;
    Show(giftScreen, false);
    Show(glow, false);
    SetButtons(true);
    SetWalletValues();
}

// Also reached from the ad callback, so it disables the window's buttons itself;
// ContinueTransactionDenied enables them again.
void ShopManager::TransactionDenied() {
    SetButtons(false);
    FadeIn(denied);
}

void ShopManager::ContinueTransactionDenied() {
    Show(denied, false);
    SetButtons(true);
}

void ShopManager::CloseShop() {
    // A sub-panel closes first; a pick the player still owes is not thrown away by a close.
    if (SubPanelOpen()) return;
    // Recorded before the callback runs, so HoldsKeys already answers true for anything that
    // callback triggers in this frame.
    closedFrame_ = engine().time().frameCount;
    if (close) close();
}

// The frame in which the shop closed still counts as its own. Otherwise the Escape press that
// closed it could also be taken, later in the same frame, by whatever lies behind the shop.
bool ShopManager::HoldsKeys() const {
    if (closedFrame_ == engine().time().frameCount) return true;
    return gameObject().activeInHierarchy();
}

// Turns a held control into a single press by comparing it with the previous call. Held for three
// frames, it gives true, false, false. It has to be called every frame, or the remembered state
// goes stale.
bool ShopManager::Edge(const char* control, bool& was) {
    const bool held = engine().controls().Held(control);
    const bool down = held && !was;
    was = held;
    return down;
}

void ShopManager::Update() {
    const InputState& in = engine().input();
    // Edge stands first in each condition so that it always runs; behind a key test that was
    // already true it would be skipped and its state not updated.
    const bool yes = Edge("garage_yes", yesWas_) || in.GetKeyDown("y") || in.GetKeyDown("enter");
    const bool no = Edge("garage_no", noWas_) || in.GetKeyDown("n");
    const bool back =
        Edge("back", backWas_) || in.GetKeyDown("escape") || in.GetKeyDown("backspace");
    int digit = 0;
    // If several digits go down in the same frame, the highest one wins.
    for (int d = 1; d <= 4; ++d)
        if (in.GetKeyDown(std::to_string(d))) digit = d;
    // One chain, so a press acts on a single panel: the Enter that confirms an exchange cannot
    // also reach the window behind it. The first panel found open takes the keys, and the main
    // window gets them only when none is.
    if (Shown(confirmation)) {
        if (yes)
            Confirm();
        else if (no || back)
            CloseConfirmation();
    } else if (Shown(notEnoughDiamonds)) {
        if (yes || no || back) CloseNotEnoughDiamonds();
    } else if (Shown(denied)) {
        if (yes || no || back) ContinueTransactionDenied();
    } else if (Shown(completed)) {
        if (yes || back) ContinueButton();
    } else if (Shown(giftScreen)) {
        // Digits choose a card only while a pick is owed, and yes or back leave only once it is
        // made.
        if (cardsArmed_ && digit >= 1 && digit <= 3)
            PickCard(digit - 1);
        else if (!cardsArmed_ && (yes || back))
            ContinueEndButton();
    } else {
        if (digit >= 1 && digit <= 3)
            AskExchange(digit - 1);
        else if (digit == 4)
            FreeGift();
        else if (back || no)
            CloseShop();
    }
}

// The names are plain strings, separate from the methods, so renaming a method here does not
// change the name it is registered under.
void ShopManager::DescribeActions(ActionList& a) const {
    a.Add("SetWalletValues", &ShopManager::SetWalletValues);
    a.Add("AskConfirmation", &ShopManager::AskConfirmation);
    a.Add("AskExchange1", &ShopManager::AskExchange1);
    a.Add("AskExchange2", &ShopManager::AskExchange2);
    a.Add("AskExchange3", &ShopManager::AskExchange3);
    a.Add("Confirm", &ShopManager::Confirm);
    a.Add("CloseConfirmation", &ShopManager::CloseConfirmation);
    a.Add("CloseNotEnoughDiamonds", &ShopManager::CloseNotEnoughDiamonds);
    a.Add("FreeGift", &ShopManager::FreeGift);
    a.Add("TransactionCompleted", &ShopManager::TransactionCompleted);
    a.Add("ContinueButton", &ShopManager::ContinueButton);
    a.Add("Card1", &ShopManager::Card1);
    a.Add("Card2", &ShopManager::Card2);
    a.Add("Card3", &ShopManager::Card3);
    a.Add("ContinueEndButton", &ShopManager::ContinueEndButton);
    a.Add("TransactionDenied", &ShopManager::TransactionDenied);
    a.Add("ContinueTransactionDenied", &ShopManager::ContinueTransactionDenied);
    a.Add("CloseShop", &ShopManager::CloseShop);
}

// The private flag for an owed pick is reported under a different name, cardsPickable.
void ShopManager::VisitFields(FieldVisitor& v) const {
    v("requiredDiamond", requiredDiamond);
    v("cashToBuy", cashToBuy);
    v("packPower", packPower);
    v("currentCash", currentCash);
    v("currentDiamond", currentDiamond);
    v("lastDrawn", lastDrawn);
    const bool armed = cardsArmed_;
    v("cardsPickable", armed);
}

// Fills the shop from the content and from fixed widget paths under root, so renaming or moving a
// widget in the layout needs the same change here. The widget lists are cleared first, so binding
// again does not add duplicates.
void BindShop(GameObject& root, ShopManager& shop, const OffersContent& content) {
    shop.exchanges = content.exchanges;
    shop.packPower = content.packPower;
    // The first exchange becomes the default, because AskConfirmation can be called directly
    // without AskExchange choosing amounts.
    if (!shop.exchanges.empty()) {
        shop.requiredDiamond = shop.exchanges.front().diamonds;
        shop.cashToBuy = shop.exchanges.front().cash;
    }
    BindWidget(root, "Window/Wallet/Cash", shop.cashWallet);
    BindWidget(root, "Window/Wallet/Diamond", shop.diamondWallet);
    shop.allButtons.clear();
    shop.exchangeLabels.clear();
    // The layout has three rows whatever the content holds. With a single exchange, row 1 shows
    // and rows 2 and 3 are hidden, yet their buttons and labels still enter the lists, so
    // positions keep matching the exchange index. A fourth exchange would have no row.
    for (int i = 1; i <= 3; ++i) {
        const std::string row = "Window/Exchange" + std::to_string(i);
        GameObject& r = FindWidgetObject(root, row);
        // A layout row without an offer of the content is not shown.
        r.SetActive(i <= int(shop.exchanges.size()));
        Ref<Button> b;
        BindWidget(root, row, b);
        shop.allButtons.push_back(b);
        Ref<Text> label;
        BindWidget(root, row + "/Label", label);
        shop.exchangeLabels.push_back(label);
    }
    for (const char* path : {"Window/FreeGift", "Window/Close"}) {
        Ref<Button> b;
        BindWidget(root, path, b);
        shop.allButtons.push_back(b);
    }
    shop.confirmation = FindWidgetObject(root, "Confirmation");
    BindWidget(root, "Confirmation/Window/Question", shop.confirmationText);
    shop.notEnoughDiamonds = FindWidgetObject(root, "NotEnoughDiamonds");
    shop.completed = FindWidgetObject(root, "Completed");
    shop.vortex = FindWidgetObject(root, "Completed/Window/Vortex");
    shop.denied = FindWidgetObject(root, "Denied");
    shop.giftScreen = FindWidgetObject(root, "GiftScreen");
    shop.giftTitle = FindWidgetObject(root, "GiftScreen/Title");
    shop.giftBackground = FindWidgetObject(root, "GiftScreen/Background");
    shop.cardRow = FindWidgetObject(root, "GiftScreen/CardRow");
    shop.glow = FindWidgetObject(root, "GiftScreen/CardRow/Glow");
    shop.continueButton = FindWidgetObject(root, "GiftScreen/Continue");
    // Widget names count from 1 and the arrays from 0: Card1 fills slot 0. The same slot must hold
    // the parts of the same card, since PickCard uses one index for all of them.
    for (int i = 0; i < 3; ++i) {
        const std::string card = "GiftScreen/CardRow/Card" + std::to_string(i + 1);
        shop.cards[size_t(i)] = FindWidgetObject(root, card);
        shop.cardButtons[size_t(i)] = FindWidgetObject(root, card + "/Back");
        shop.giftSides[size_t(i)] = FindWidgetObject(root, card + "/GiftSide");
        BindWidget(root, card + "/GiftSide/CashLabel", shop.cashLabels[size_t(i)]);
        BindWidget(root, card + "/GiftSide/DiamondLabel", shop.diamondLabels[size_t(i)]);
    }
}

}  // namespace sl
