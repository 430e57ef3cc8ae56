#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/ui/rect_transform.h"

namespace sl {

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
    // A whole pass re-anchors every rectangle to its parent's current size. It is needed only
    // when the canvas size changed or rectangles came, went or changed parent; otherwise only
    // the children of rectangles whose size, anchors or pivot changed are re-laid out (moving
    // a widget alone needs nothing: its anchored position follows it lazily).
    const uint64_t version = RectTransform::ShapeVersion() + Transform::ParentChangeVersion();
    if (laidOut_ && size_ == laidOutSize_ && version == laidOutVersion_) {
        RectTransform::RelayoutChangedSubtrees();
        return;
    }
    RectTransform::RelayoutTree(transform());
    laidOut_ = true;
    laidOutSize_ = size_;
    laidOutVersion_ = version;
}

void Canvas::PlayClick() {
    if (clickSound.empty() || !(clickVolume > 0)) return;
    auto clip = engine().resources().load<AudioClip>(clickSound);
    if (!clip) return;
    if (!clickSource_.get()) {
        AudioSource* s = GetComponent<AudioSource>();
        if (!s) s = &gameObject().AddComponent<AudioSource>();
        s->spatialBlend = 0;
        clickSource_ = *s;
    }
    clickSource_->PlayOneShot(std::move(clip), clickVolume);
    ++clicksPlayed_;
}

void Canvas::VisitFields(FieldVisitor& v) const {
    v("referenceResolution", Vec3(referenceResolution.x, referenceResolution.y, 0));
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("sortingOrder", sortingOrder);
    v("scaleFactor", scale_);
    v("clicksPlayed", clicksPlayed_);
}

}  // namespace sl
