#pragma once
// The story intro, shown once on a fresh install: the guide talks in a speech bubble, the
// player's character walks to the car and gets in, the camera swings towards the city and the
// scene fades into the garage. Nothing is stored here; the garage marks the story seen.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class Animator;
class AlphaGroup;
class Text;
class CameraGaraCtrl;
class PlayerCtrl;

class UIGaraCtrl : public Component {
  public:
    Ref<GameObject> bossRec, talkObj, getCarObj, continueObj, bg;
    Ref<Animator> talkAnim;
    Ref<PlayerCtrl> playerCtrl;
    Ref<Text> talkText;
    std::vector<std::string> talk;
    int numTalk = 0;

    void Start() override;
    void TapToContinue();
    void EnterCar();
    // Leaves the intro at once for the garage (the player has seen it before on another device,
    // or simply does not want it).
    void Skip();
    void HideTalk();
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    Sequence Opening();
    bool closing_ = false, entering_ = false;
};

class CameraGaraCtrl : public Component {
  public:
    Ref<GameObject> camera_1, camera_2, camera_3;
    void Awake() override;
    void MoveCamTo();
    void MoveToCity();
};

class PlayerCtrl : public Component {
  public:
    Ref<GameObject> player_1, player_2;
    Ref<Animator> anim;  // "Walking", "EnterCar"
    Ref<CameraGaraCtrl> cam;
    Ref<GameObject> windown;  // the car door
    Ref<GameObject> bg;       // the closing cover
    Ref<GameObject> legL, legR;
    bool loading = false;

    void RotPlayer();
    void OpenWindown();
    void CloseWindown();
    void MoveToCity();
    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    Sequence CloseAndLoad();
    float walkPhase_ = 0;
};

}  // namespace sl
