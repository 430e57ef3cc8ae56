#pragma once
// The free-roam pause panel: two tabs (general statistics and settings) behind an animated
// background. It opens while the game stands at time scale 0, so everything it does before the
// player resumes counts real time; only its final deactivation waits on game time.
#include "platform/core/component.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"
#include "ui/anim_dash.h"

namespace sl {

class PauseParentCtrl : public Component {
  public:
    static constexpr float kTabSwitchSeconds = 0.25f;   // real time
    static constexpr float kDeactivateSeconds = 0.25f;  // scaled time

    Ref<AnimDash> bg, imageBg;
    Ref<Animator> anim;  // "Open" and "Close"; the end of "Close" calls DeactiveAnim()
    Ref<GameObject> generalButtonOn, generalButtonOff, settingButtonOn, settingButtonOff;
    Ref<GameObject> generalPopUp, settingPopUp;
    Ref<Animator> generalAnim, settingAnim;  // each with a "Close" state
    Ref<Text> driveText, driftText, jumpText;

    void Open();
    void General();
    void Setting();
    void Close();
    void DeactiveAnim();

    // Binds the fields to the widgets of a panel built from assets/ui/pause_panel.json.
    void BindLayout(GameObject& panel);

    void DescribeActions(ActionList& a) const override;

  private:
    Sequence HideLater(Ref<GameObject> page);
    Sequence ShowLater(Ref<GameObject> page);
    Sequence DeactivateLater();
    SequenceHandle deactivate_;
};

}  // namespace sl
