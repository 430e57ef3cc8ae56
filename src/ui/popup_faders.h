#pragma once
// The small popup helpers: the animator-driven in-game popup, the two alpha faders and the
// background scaler.
#include "platform/core/component.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"

namespace sl {

// A score popup of free roam: activating it plays its opening (the animator's default state);
// its "Close" state ends by calling Desable().
class AnimPopUpInGameCtrl : public Component {
  public:
    Ref<Animator> anim;

    void Open();
    void Close();
    void Desable();

    void Awake() override;
    void DescribeActions(ActionList& a) const override;
};

// The alpha a fader drives: the object's group when it has one, else its graphic.
class FadedWidget {
  public:
    void Bind(GameObject& obj);
    void SetAlpha(float a);

  private:
    Ref<AlphaGroup> group_;
    Ref<Graphic> graphic_;
};

// Fades its widget in over `duration` seconds of game time.
class AlphaFaderClose : public Component {
  public:
    float value = 0;
    float duration = 0.5f;  // seconds, scaled time

    void Awake() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    FadedWidget widget_;
};

// Fades its widget out over `duration` seconds of game time, then removes its object (the
// covering panel at a scene's start).
class StartAlphaFaderUpdate : public Component {
  public:
    float value = 1;
    float duration = 0.5f;  // seconds, scaled time

    void Awake() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    FadedWidget widget_;
};

// Enlarges a background on screens relatively taller than 16:9 landscape, so it still fills them.
class ScalerBG : public Component {
  public:
    void Start() override;
};

}  // namespace sl
