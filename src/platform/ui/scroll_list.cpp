/*
 * Slides a content widget along one axis by drag, wheel or a timed glide that centres an item.
 * Positions are the content's local x or y, and ContentOffsetFor gives the one that centres a
 * given item. Drag, wheel and coasting pass through Limit, which stops at the first and last
 * item's centred positions. CenterOn jumps or starts a glide; LateUpdate advances the glide, or
 * else lets the drag's leftover velocity run down when snap is off and inertia on. The axis and
 * offset helpers need `content` set, which their callers check.
 */
#include "platform/ui/scroll_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

// Inactive and destroyed children are left out, so an index counts the remaining items and shifts
// when one before it is hidden.
std::vector<Transform*> Items(const RectTransform* content) {
    std::vector<Transform*> out;
    if (!content) return out;
    for (Transform* c : content->transform().Children())
        if (c->gameObject().activeSelf() && !c->gameObject().IsDestroyed()) out.push_back(c);
    return out;
}

}  // namespace

int ScrollList::ItemCount() const {
    return int(Items(content.get()).size());
}

float ScrollList::ContentAxis() const {
    Vec3 p = content->transform().LocalPosition();
    return horizontal ? p.x : p.y;
}

// Works by difference, because local and anchored positions differ by the anchor reference: going
// from local 30 to 50 adds 20 to the anchored position.
void ScrollList::SetContentAxis(float localAxis) {
    RectTransform* c = content.get();
    Vec2 ap = c->anchoredPosition();
    float delta = localAxis - ContentAxis();
    if (horizontal)
        ap.x += delta;
    else
        ap.y += delta;
    c->SetAnchoredPosition(ap);
}

// The index has to be in range; it is not checked here. An item's centre is in content space, so
// the content's scale applies before it is taken from the view's centre: an item at y -250 in a
// view centred on 0 needs 250 at scale 1 and 125 at scale 0.5.
float ScrollList::ContentOffsetFor(int index) const {
    auto items = Items(content.get());
    Transform* item = items[size_t(index)];
    Vec2 itemCenter{item->LocalPosition().x, item->LocalPosition().y};
    if (auto* rt = item->gameObject().GetComponent<RectTransform>()) {
        // The item's position is its pivot, so the way to its middle is added: with the pivot at
        // the top and a height of 100, that is 50 down, times the item's scale.
        UiRect r = rt->rect();
        Vec3 s = item->LocalScale();
        itemCenter += Vec2(r.center().x * s.x, r.center().y * s.y);
    }
    Vec3 cs = content->transform().LocalScale();
    Vec2 viewCenter{0, 0};
    if (auto* rt = GetComponent<RectTransform>()) viewCenter = rt->rect().center();
    return horizontal ? viewCenter.x - itemCenter.x * cs.x : viewCenter.y - itemCenter.y * cs.y;
}

int ScrollList::CenteredIndex() const {
    if (!content) return -1;
    int n = ItemCount(), best = -1;
    float bestDist = std::numeric_limits<float>::infinity(), now = ContentAxis();
    for (int i = 0; i < n; ++i) {
        float d = std::fabs(ContentOffsetFor(i) - now);
        // Strictly less, so a tie goes to the lower index. An empty list gives -1, which CenterOn
        // refuses.
        if (d < bestDist) bestDist = d, best = i;
    }
    return best;
}

bool ScrollList::CenterOn(int index, bool animate) {
    if (!content || index < 0 || index >= ItemCount()) return false;
    float goal = ContentOffsetFor(index);
    target_ = index;
    // Zero seconds means a jump, which also keeps LateUpdate from dividing by zero.
    if (!animate || centerSeconds <= 0) {
        moving_ = false;
        SetContentAxis(goal);
        // A copy, so a listener may change onCentered while the loop runs.
        auto listeners = onCentered;
        for (auto& fn : listeners) fn(index);
        return true;
    }
    from_ = ContentAxis();
    to_ = goal;
    elapsed_ = 0;
    moving_ = true;
    return true;
}

float ScrollList::Limit(float axis) const {
    const int n = ItemCount();
    if (n == 0) return axis;
    float a = ContentOffsetFor(0), b = ContentOffsetFor(n - 1);
    // A row running right has falling offsets: items at 0 and 300 give 0 and -300. std::clamp
    // needs the lower bound first.
    if (a > b) std::swap(a, b);
    return std::clamp(axis, a, b);
}

void ScrollList::OnDrag(const PointerData& e) {
    if (!content || !enabled()) return;
    float d = horizontal ? e.delta.x : e.delta.y;
    // Pointer deltas are canvas units; the content moves in this list's own units.
    Vec3 s = transform().LossyScale();
    float scale = horizontal ? s.x : s.y;
    if (scale == 0) return;
    const float before = ContentAxis();
    SetContentAxis(Limit(before + d / scale));
    const float dt = engine().time().unscaledDeltaTime;
    // Measured from the clamped move, so pushing against the end of the list leaves no speed to
    // coast with.
    if (dt > 0) velocity_ = (ContentAxis() - before) / dt;
}

void ScrollList::OnEndDrag(const PointerData&) {
    if (!enabled()) return;
    // Needs no check of `content`: without it the index is -1 and nothing starts.
    if (snap)
        CenterOn(CenteredIndex(), true);
    else if (!inertia)
        velocity_ = 0;
}

void ScrollList::OnScroll(const PointerData&, float notches) {
    if (!content || !enabled()) return;
    // The wheel cancels a running glide and any coasting, which would otherwise pull the content
    // away from the new position.
    moving_ = false;
    velocity_ = 0;
    // The wheel turned up shows what lies before: up a vertical list, left along a row.
    const float step = notches * wheelStep;
    SetContentAxis(Limit(ContentAxis() + (horizontal ? step : -step)));
    if (snap) CenterOn(CenteredIndex(), true);
}

void ScrollList::LateUpdate() {
    if (!moving_ && velocity_ != 0 && content && !snap && inertia) {
        const float dt = engine().time().unscaledDeltaTime;
        const float before = ContentAxis();
        SetContentAxis(Limit(before + velocity_ * dt));
        // Raising the rate to the power of dt makes the slowdown independent of frame rate: two
        // steps of 0.5 s slow it as much as one of 1 s.
        velocity_ *= std::pow(decelerationRate, dt);
        // Stopped by the end of the list, or too slow to see.
        if (ContentAxis() == before || std::fabs(velocity_) < 1) velocity_ = 0;
        return;
    }
    if (!moving_ || !content) return;
    elapsed_ += engine().time().unscaledDeltaTime;
    float t = std::min(1.0f, elapsed_ / centerSeconds);
    // Halfway through the time, t = 0.5 gives 0.875, so a glide from 0 to 200 is already at 175.
    float eased = 1 - (1 - t) * (1 - t) * (1 - t);  // out cubic: settles softly
    SetContentAxis(from_ + (to_ - from_) * eased);
    if (t >= 1) {
        // Cleared before the listeners run, so a glide that one of them starts is not cancelled.
        moving_ = false;
        auto listeners = onCentered;
        for (auto& fn : listeners) fn(target_);
    }
}

}  // namespace sl
