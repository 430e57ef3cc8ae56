#pragma once
// A tween prepared on a panel (from, to, duration, ease, ...), replayed from its start whenever
// the game shows the panel: the menus fade, slide and pop their panels this way.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"

namespace sl {

enum class TweenProperty {
    Alpha,     // from.x → to.x on the group, else the graphic
    Position,  // world
    LocalPosition,
    AnchoredPosition,  // x, y
    Scale,             // local
    Rotation,          // local Euler angles, degrees, each angle on its own
};

class PreparedTween : public Component {
  public:
    TweenProperty property = TweenProperty::Alpha;
    Vec3 from{0, 0, 0}, to{1, 1, 1};
    float duration = 0.3f;  // seconds
    float delay = 0;        // seconds
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    bool playOnEnable = false;
    std::vector<std::function<void()>> onFinished;
    std::string onFinishedAction;  // "Type.Action"

    // Puts the property at `from` at once and tweens it to `to`.
    void PlayFromStart();
    void Stop();
    bool IsPlaying() const { return tween_.IsActive(); }

    void OnEnable() override;
    void OnDestroy() override { Stop(); }
    void VisitFields(FieldVisitor& v) const override;

  private:
    void SetValue(Vec3 v);
    Tween tween_;
};

// The object's first prepared tween of that property (enabled or not); null when none.
PreparedTween* FindPreparedTween(GameObject& obj, TweenProperty property);
// "alpha", "position", "localPosition", "anchoredPosition", "scale", "rotation".
bool ParseTweenProperty(std::string_view name, TweenProperty& out);

}  // namespace sl
