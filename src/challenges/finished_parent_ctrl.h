#pragma once
// The results screen: the win page counts up the league bonus, the player's own earnings and
// the total, then offers continue; the lose page offers retry and leave (home in a drive-mode
// run). Every wait and animation runs on real time, whatever the time scale.
#include "platform/core/component.h"

namespace sl {

class Text;
class AnimDash;
class NativeUI;

class FinishedParentCtrl : public Component {
  public:
    Ref<GameObject> win;
    Ref<AnimDash> winParent, winBg;
    Ref<GameObject> winIcon;
    Ref<GameObject> totalObj, yourObj, leagueObj;
    Ref<Text> totalTxt, yourTxt, leagueTxt;
    Ref<GameObject> continueObj;
    Ref<GameObject> lose;
    Ref<AnimDash> loseParent, loseBg;
    Ref<GameObject> loseIcon;
    Ref<GameObject> retryObj, leaveObj, homeObj;
    Ref<GameObject> completedObj;
    Ref<GameObject> doubleObj;  // the rewarded double prize
    Ref<Text> promotionTxt;     // "NEW LEAGUE: ..." when a win reached one
    Ref<NativeUI> native;

    void OpenWin();
    void OpenLose();
    // The completed banner, the continue control, the lose page's controls.
    void ShowCompleted();
    void ShowContinue();
    // The league a win reached; empty hides the line.
    void ShowPromotion(const std::string& league);
    void ShowLoseControls(bool driveMode);
    // Shows `line` and counts `label` up from 0 to `to` over 1 s of real time (shown as the
    // whole part; 0 or less shows "0").
    void OpenPlus(float to, const Ref<Text>& label, const Ref<GameObject>& line);
    void Close();

    void VisitFields(FieldVisitor& v) const override;

  private:
    void PopIn(GameObject& obj, float seconds, float delay = 0);
    Sequence FillNative();
    Sequence CountUp(float to, Ref<Text> label);
    Sequence DeactivateLater();
};

}  // namespace sl
