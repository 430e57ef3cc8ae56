#pragma once
// The first-run guide: the first time the player starts a time trial, a parkour or a drift, a
// guide slides in with a speech bubble and a banner naming the challenge, while a tutorial
// camera behind the car turns towards the course; then the guide leaves and the chase camera
// returns. The challenges decide when it is shown and start their countdown late enough for it.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

class Text;
class Camera;
class Animator;
class AlphaGroup;

enum class BossStart : int { firstOpen = 0, firstParkua = 1, firtsTime = 2, firstDrift = 3 };

class BossCtrl : public Component {
  public:
    Ref<GameObject> rect;     // the guide's portrait
    Ref<GameObject> talkObj;  // the speech bubble
    Ref<Text> textTalk;       // the bubble's text
    Ref<Animator> animTalk;   // the bubble's animator, with a "Close" state
    BossStart bossStart = BossStart::firstOpen;
    Ref<GameObject> cameraMission;  // the tutorial camera
    Ref<GameObject> camPivot;       // turns the tutorial camera
    Ref<AlphaGroup> bgCanvas;       // the full-screen cover that fades
    Ref<GameObject> nameMissionRect;
    Ref<Text> nameMissionTxt;
    Ref<GameObject> camTrs, carTrs;  // taken when the guide opens

    // The verbatim texts of each kind of guide (banner, bubble).
    static const char* BannerText(BossStart s);  // null: the banner keeps its text
    static const char* TalkText(BossStart s);    // null: outside the enumeration

    void OpenAnim();
    void SetText(BossStart s);
    void MoveCamToCheckPoint();
    void DisableTutorial();
    void CloseAnim();
    void Disable();

    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

    bool tutorialCameraOn() const { return tutorialCameraOn_; }

  private:
    bool tutorialCameraOn_ = false;
};

}  // namespace sl
