#pragma once
// AnimDash: opens and closes a panel by animating the insets of its clipping mask, from the
// centre outwards (in one or two steps) or from the right edge. It counts real time, so the
// pause panel still opens while the game stands at time scale 0.
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/ui/rect_mask.h"

namespace sl {

enum class MoveFrom : int32_t { center = 0, left = 1, right = 2, top = 3, bottom = 4 };

class AnimDash : public Component {
  public:
    // ---- set on the panel ----
    Ref<RectMask> rect;  // insets (left, bottom, right, top) in canvas units
    bool twoStep = false;
    float timeStepH = 0.2f;  // seconds, real time
    float timeStepW = 0.2f;  // seconds, real time (also the right-edge reveal)
    MoveFrom move = MoveFrom::center;
    float minusW = 0, minusH = 0;           // half size of the strip a centre reveal starts from
    float delayStart = 0, delayFinish = 0;  // seconds, real time

    // ---- computed when opening ----
    float w = 0, h = 0;

    void OpenAnim();
    void CloseAnim();
    // True while an open or close animation runs.
    bool IsAnimating() const { return openSeq_.IsRunning() || closeSeq_.IsRunning(); }

    void Awake() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    Sequence Open();
    Sequence Close();
    // One animated step: `at(p)` every frame until `seconds` of real time have passed, then
    // `final`.
    template <class F>
    Sequence Step(float seconds, F at, Vec4 final);
    void SetInsets(Vec4 insets);
    Vec2 ScreenSize() const;

    SequenceHandle openSeq_, closeSeq_;
};

// Adds an AnimDash to the masked widget at `path` below `root` and returns it for tuning; throws
// UiBindError naming the layout and the path when that widget has no mask.
AnimDash& AttachAnimDash(GameObject& root, std::string_view path);

}  // namespace sl
