#pragma once
// A rectangular clipping mask: everything below it (itself included) is drawn and hit only
// inside its rectangle shrunk by the insets. Insets are (left, bottom, right, top) in the mask's
// own units; popups open and close by animating them.
#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/ui/rect_transform.h"

namespace sl {

class RectMask : public Component {
  public:
    Vec4 insets{0, 0, 0, 0};  // left, bottom, right, top

    // The visible area in canvas units (axis-aligned; a rotated mask clips to its bounds).
    UiRect VisibleCanvasRect() const;

    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
