#pragma once
// A list that scrolls its content along one axis by dragging and centres on an item: the garage's
// rim, vinyl and map lists. The content is a direct child of the list's object; its active
// children are the items.
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/pointer.h"

namespace sl {

class RectTransform;

class ScrollList : public Component, public PointerHandler {
  public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool snap = true;             // centre the nearest item when a drag ends
    float centerSeconds = 0.25f;  // real time of an animated centring
    // Without snapping, a released drag glides on and slows down; the wheel moves the content
    // by `wheelStep` per notch. Either way the content stays between its first and last item.
    bool inertia = true;
    float decelerationRate = 0.135f;  // the share of the glide's speed left after one second
    float wheelStep = 120;            // list units per wheel notch
    std::vector<std::function<void(int)>> onCentered;

    int ItemCount() const;
    // The item whose centre is nearest the list's centre; -1 without items.
    int CenteredIndex() const;
    // Moves the content so that item `index` sits at the centre (at once, or over
    // `centerSeconds`). An index out of range is ignored and returns false.
    bool CenterOn(int index, bool animate = true);
    bool IsMoving() const { return moving_; }
    void StopMovement() { moving_ = false; }

    uint32_t HandledPointerEvents() const override { return kDragEvents | kScroll; }
    void OnBeginDrag(const PointerData&) override {
        moving_ = false;
        velocity_ = 0;
    }
    void OnScroll(const PointerData& e, float notches) override;
    float velocity() const { return velocity_; }
    void OnDrag(const PointerData& e) override;
    void OnEndDrag(const PointerData&) override;
    void LateUpdate() override;

  private:
    float ContentOffsetFor(int index) const;  // content local position along the axis
    void SetContentAxis(float localAxis);
    float ContentAxis() const;
    // The content axis kept between the offsets that centre the first and the last item.
    float Limit(float axis) const;

    bool moving_ = false;
    float velocity_ = 0;  // list units per second (real time) of a glide
    float from_ = 0, to_ = 0, elapsed_ = 0;
    int target_ = -1;
};

}  // namespace sl
