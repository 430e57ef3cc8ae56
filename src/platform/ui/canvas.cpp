#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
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
    if (std::find(known_.begin(), known_.end(), this) == known_.end()) known_.push_back(this);
}

Canvas::~Canvas() {
    std::erase(known_, this);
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
    RelayoutTree(transform());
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
