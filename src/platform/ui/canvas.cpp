#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

void RelayoutTree(Transform& t) {
    if (auto* r = t.gameObject().GetComponent<RectTransform>()) r->Relayout();
    for (Transform* c : t.Children()) RelayoutTree(*c);
}

}  // namespace

void Canvas::Awake() {
    EnsureRect(gameObject());
    RectTransform::MarkShapeChanged();  // the object's rectangle now takes the canvas size
    if (std::find(known_.begin(), known_.end(), this) == known_.end()) known_.push_back(this);
}

Canvas::~Canvas() {
    std::erase(known_, this);
    RectTransform::MarkShapeChanged();
}

float Canvas::ScaleFactor(Vec2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    // Blend in log space so that a window twice as wide and half as tall keeps scale 1 at 0.5.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m);
}

void Canvas::Layout(Vec2 screenPixels) {
    scale_ = ScaleFactor(screenPixels);
    size_ =
        (screenPixels.x > 0 && screenPixels.y > 0) ? screenPixels / scale_ : referenceResolution;
    // A pass re-anchors every rectangle to its parent's current size; it changes nothing
    // unless some size, anchor, pivot or parent changed since the last one, so it is skipped
    // then (moving a widget alone needs no pass: its anchored position follows it lazily).
    const uint64_t version = RectTransform::ShapeVersion() + Transform::HierarchyVersion();
    if (laidOut_ && size_ == laidOutSize_ && version == laidOutVersion_) return;
    RelayoutTree(transform());
    laidOut_ = true;
    laidOutSize_ = size_;
    laidOutVersion_ = version;
}

void Canvas::VisitFields(FieldVisitor& v) const {
    v("referenceResolution", Vec3(referenceResolution.x, referenceResolution.y, 0));
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("sortingOrder", sortingOrder);
    v("scaleFactor", scale_);
}

}  // namespace sl
