/*
 * Opens and closes the garage popups by combining animator states, AnimDash masks and timers.
 * BindLayout finds the parts and sets the timing of the dashes, so it has to run before the first
 * opening for anything to move. The confirmation closes itself on a timer and ignores further
 * closes meanwhile; the other popups stay active after Close until Desable is called. Delayed
 * calls are kept as handles so that a new opening can cancel them.
 */
#include "ui/garage_popups.h"

#include "platform/core/game_object.h"
#include "platform/ui/layout.h"

namespace sl {
namespace {

// An unbound animator is skipped, so a popup without one still opens and closes.
void PlayState(const Ref<Animator>& anim, std::string_view state) {
    if (Animator* a = anim.get()) a->Play(state);
}
void Dash(const Ref<AnimDash>& d, bool open) {
    if (AnimDash* a = d.get()) open ? a->OpenAnim() : a->CloseAnim();
}
// A short white flash over a window, revealed by its own mask.
AnimDash& Flash(GameObject& root, std::string_view path, MoveFrom move) {
    // AttachAnimDash may hand back a component already in use, so the move, the steps and the
    // times are all set again here.
    AnimDash& d = AttachAnimDash(root, path);
    // Closing must leave nothing showing: the centre flash closes in two steps, the edge flash
    // runs off to the right.
    d.move = move;
    d.twoStep = move == MoveFrom::center;
    // Leaves a strip 20 units wide and 20 high at the start; only the centre flash uses these two
    // values.
    d.minusW = 10;
    d.minusH = 10;
    // Quick enough to be fully open before the confirmation closes it 0.2 s later.
    d.timeStepH = 0.06f;
    // The centre flash takes 0.06 + 0.1 = 0.16 s in all, the edge flash just this 0.1 s.
    d.timeStepW = 0.1f;
    return d;
}

void Activate(GameObject& obj) {
    if (!obj.activeSelf()) obj.SetActive(true);
}

}  // namespace

// ---------------------------------------------------------------- confirmation

void ConfirmationParentCtrl::Awake() {
    if (!anim) anim = gameObject().GetComponent<Animator>();
}

// Adds the group on first use, so callers can rely on getting one.
AlphaGroup& ConfirmationParentCtrl::Group() {
    AlphaGroup* g = gameObject().GetComponent<AlphaGroup>();
    return g ? *g : gameObject().AddComponent<AlphaGroup>();
}

void ConfirmationParentCtrl::Open() {
    // A close still under way must not deactivate (or lock) the popup opened again.
    desable_.Cancel();
    flashClose_.Cancel();
    closing_ = false;
    // Undoes the lock that BeginClose put on the buttons; without it a popup opened again would
    // take no presses.
    Group().interactable = true;
    Activate(gameObject());
    PlayState(anim, "Open");
}

// Shared end of both ways to close. Callers check closing_ first, so one Desable is pending at a
// time and desable_ is enough for Open to cancel it.
void ConfirmationParentCtrl::BeginClose(float desableAfter) {
    closing_ = true;
    Group().interactable = false;
    PlayState(anim, "Close");
    desable_ = Invoke([this] { Desable(); }, desableAfter);
}

void ConfirmationParentCtrl::CloseNotBuy() {
    if (closing_) return;
    BeginClose(kCloseNotBuySeconds);
}

// Times the purchase flash inside the closing: it is open by 0.16 s, starts to close at 0.2 s, and
// is gone by about 0.36 s, ahead of the deactivation at 0.55 s. A shorter kCloseBuySeconds would
// cut it off.
void ConfirmationParentCtrl::CloseBuy() {
    if (closing_) return;
    OpenDash();
    BeginClose(kCloseBuySeconds);
    flashClose_ = Invoke(
        [this] {
            Dash(image_1, false);
            Dash(image_2, false);
        },
        kFlashSeconds);
}

void ConfirmationParentCtrl::OpenDash() {
    Dash(image_1, true);
    Dash(image_2, true);
}

// Leaves closing_ set, so the popup counts as closing while hidden, until Open clears it.
void ConfirmationParentCtrl::Desable() {
    gameObject().SetActive(false);
}

void ConfirmationParentCtrl::BindLayout(GameObject& popup) {
    BindWidget(popup, "", anim);
    image_1 = &Flash(popup, "Window/Flash1", MoveFrom::center);
    image_2 = &Flash(popup, "Window/Flash2", MoveFrom::right);
}

void ConfirmationParentCtrl::DescribeActions(ActionList& a) const {
    a.Add("Open", &ConfirmationParentCtrl::Open);
    a.Add("CloseNotBuy", &ConfirmationParentCtrl::CloseNotBuy);
    a.Add("CloseBuy", &ConfirmationParentCtrl::CloseBuy);
    a.Add("OpenDash", &ConfirmationParentCtrl::OpenDash);
    a.Add("Desable", &ConfirmationParentCtrl::Desable);
}

// ---------------------------------------------------------------- purchased

void PurchasedParentCtrl::Open() {
    // Activated before the dash starts, as the animation belongs to a part inside this popup.
    Activate(gameObject());
    Dash(bg, true);
}

void PurchasedParentCtrl::Close() {
    PlayState(anim, "Close");
}

void PurchasedParentCtrl::Desable() {
    gameObject().SetActive(false);
}

void PurchasedParentCtrl::BindLayout(GameObject& popup) {
    BindWidget(popup, "", anim);
    AnimDash& shade = AttachAnimDash(popup, "Bg");
    shade.move = MoveFrom::center;
    shade.twoStep = true;
    // The shade starts as a strip 100 units wide and 6 high, grows to full height in 0.12 s, then
    // to full width in 0.18 s, 0.3 s in total.
    shade.minusW = 50;
    shade.minusH = 3;
    shade.timeStepH = 0.12f;
    shade.timeStepW = 0.18f;
    bg = &shade;
}

void PurchasedParentCtrl::DescribeActions(ActionList& a) const {
    a.Add("Open", &PurchasedParentCtrl::Open);
    a.Add("Close", &PurchasedParentCtrl::Close);
    a.Add("Desable", &PurchasedParentCtrl::Desable);
}

// ---------------------------------------------------------------- car selector frame

void SelectParentCtrl::Open() {
    Activate(gameObject());
    PlayState(anim, "Open");
    // The arrows are separate objects, shown and hidden at once rather than by the frame's
    // animation.
    if (GameObject* o = lArrow.get()) o->SetActive(true);
    if (GameObject* o = rArrow.get()) o->SetActive(true);
}

void SelectParentCtrl::Close() {
    PlayState(anim, "Close");
    if (GameObject* o = lArrow.get()) o->SetActive(false);
    if (GameObject* o = rArrow.get()) o->SetActive(false);
}

void SelectParentCtrl::Desable() {
    gameObject().SetActive(false);
}

void SelectParentCtrl::BindLayout(GameObject& frame) {
    BindWidget(frame, "", anim);
    BindWidget(frame, "LeftArrow", lArrow);
    BindWidget(frame, "RightArrow", rArrow);
}

void SelectParentCtrl::DescribeActions(ActionList& a) const {
    a.Add("Open", &SelectParentCtrl::Open);
    a.Add("Close", &SelectParentCtrl::Close);
    a.Add("Desable", &SelectParentCtrl::Desable);
}

// ---------------------------------------------------------------- rewarded-ad success

void RewardedAdSuccesCtrl::Open() {
    Activate(gameObject());
    Dash(bg, true);
    OpenDash();
    // Opening again restarts the wait, so an earlier timer cannot close the new flash too soon.
    flashClose_.Cancel();
    flashClose_ = Invoke(
        [this] {
            Dash(image_1, false);
            Dash(image_2, false);
        },
        kFlashSeconds);
}

void RewardedAdSuccesCtrl::OpenDash() {
    Dash(image_1, true);
    Dash(image_2, true);
}

// Only starts the animation; no timer here hides the popup.
void RewardedAdSuccesCtrl::Close() {
    PlayState(anim, "Close");
}

void RewardedAdSuccesCtrl::Desable() {
    gameObject().SetActive(false);
}

void RewardedAdSuccesCtrl::BindLayout(GameObject& popup) {
    BindWidget(popup, "", anim);
    AnimDash& shade = AttachAnimDash(popup, "Bg");
    shade.move = MoveFrom::center;
    shade.minusW = 50;
    // On a canvas 1080 units high, half the height is 540 and the vertical inset 540 - 540 = 0.
    // The shade therefore starts at full height, 100 units wide, and a single width step is
    // enough.
    shade.minusH = 540;
    shade.timeStepW = 0.2f;
    bg = &shade;
    // Uses the same quick flash as the confirmation, but here it stays open longer, since this
    // class waits 0.4 s instead of 0.2 s.
    image_1 = &Flash(popup, "Bg/Flash1", MoveFrom::center);
    image_2 = &Flash(popup, "Bg/Flash2", MoveFrom::right);
}

void RewardedAdSuccesCtrl::DescribeActions(ActionList& a) const {
    a.Add("Open", &RewardedAdSuccesCtrl::Open);
    a.Add("OpenDash", &RewardedAdSuccesCtrl::OpenDash);
    a.Add("Close", &RewardedAdSuccesCtrl::Close);
    a.Add("Desable", &RewardedAdSuccesCtrl::Desable);
}

}  // namespace sl
