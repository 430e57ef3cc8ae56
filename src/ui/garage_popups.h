#pragma once
// The garage's small animated popups: the purchase confirmation, the purchase-done popup, the
// car selector's frame and the rewarded-ad success popup. Each only plays its animations and
// shows or hides its parts; the garage decides when. Desable() deactivates the popup; the end of
// a popup's "Close" animation calls it, except for the confirmation, which times it itself.
#include "platform/core/component.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/animator.h"
#include "ui/anim_dash.h"

namespace sl {

class ConfirmationParentCtrl : public Component {
  public:
    static constexpr float kCloseNotBuySeconds = 0.25f;  // scaled time
    static constexpr float kCloseBuySeconds = 0.55f;     // scaled time
    static constexpr float kFlashSeconds = 0.2f;         // scaled time

    Ref<Animator> anim;              // "Open" and "Close"
    Ref<AnimDash> image_1, image_2;  // the purchase flash

    void Open();
    void CloseNotBuy();
    void CloseBuy();
    void OpenDash();
    void Desable();

    // True from the first close until the popup is opened again. While closing, the popup's
    // buttons take no presses, so a double press cannot buy twice.
    bool IsClosing() const { return closing_; }

    void BindLayout(GameObject& popup);
    void Awake() override;
    void DescribeActions(ActionList& a) const override;

  private:
    void BeginClose(float desableAfter);
    AlphaGroup& Group();
    bool closing_ = false;
    InvokeHandle desable_, flashClose_;
};

class PurchasedParentCtrl : public Component {
  public:
    Ref<AnimDash> bg;
    Ref<Animator> anim;  // "Close", which ends by calling Desable()

    void Open();
    void Close();
    void Desable();

    void BindLayout(GameObject& popup);
    void DescribeActions(ActionList& a) const override;
};

class SelectParentCtrl : public Component {
  public:
    Ref<Animator> anim;  // "Open" and "Close"
    Ref<GameObject> lArrow, rArrow;

    void Open();
    void Close();
    void Desable();

    void BindLayout(GameObject& frame);
    void DescribeActions(ActionList& a) const override;
};

class RewardedAdSuccesCtrl : public Component {
  public:
    static constexpr float kFlashSeconds = 0.4f;  // scaled time

    Ref<Animator> anim;  // "Close", which ends by calling Desable()
    Ref<AnimDash> bg, image_1, image_2;

    void Open();
    void OpenDash();
    void Close();
    void Desable();

    void BindLayout(GameObject& popup);
    void DescribeActions(ActionList& a) const override;

  private:
    InvokeHandle flashClose_;
};

}  // namespace sl
