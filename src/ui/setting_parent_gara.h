#pragma once
// The garage settings panel: an animated background and three setting groups (controller type,
// graphics quality, distance unit). The garage runs at normal speed, so its waits count game
// time. What each setting changes is the garage's business.
#include "platform/core/component.h"
#include "platform/ui/animator.h"
#include "ui/anim_dash.h"

namespace sl {

class SettingParentGara : public Component {
  public:
    static constexpr float kShowGroupsSeconds = 0.2f;  // scaled time
    static constexpr float kCloseDashSeconds = 0.25f;  // scaled time
    static constexpr float kDeactivateSeconds = 0.3f;  // scaled time, after the dash closes

    Ref<AnimDash> bg, imageBg;
    Ref<GameObject> controler, graphic, unit;
    Ref<Animator> contrlAnim, grapAnim;  // "Closectrl" and "Closegrap"

    void Open();
    void ClosePopUp();

    // Binds the fields to the widgets of a panel built from assets/ui/garage_settings.json.
    void BindLayout(GameObject& panel);

    void DescribeActions(ActionList& a) const override;

  private:
    Sequence ShowGroupsLater();
    Sequence CloseLater();
    void ShowGroups(bool on);
    SequenceHandle open_, close_;
};

}  // namespace sl
