/*
 * Turns anchors, pivot, size and anchored position into a Transform position, and takes moves made
 * directly on the Transform back into the anchored position. Setters first sync from the Transform
 * where the old position matters, then store the new value and write the position out. Changes of
 * shape also put the rectangle on a shared static list, which RelayoutChangedSubtrees empties to
 * re-lay out what lies below. Sizes are not cached: rect() works them out through the parents on
 * each call. The canvas conversions go through world space, so scale and rotation count.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

namespace sl {
namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void RequireFinite(Vec2 v, const char* what) {
    if (!Finite(v))
        throw std::invalid_argument(std::string("RectTransform: ") + what + " is not finite");
}

}  // namespace

RectTransform& EnsureRect(GameObject& obj) {
    if (auto* r = obj.GetComponent<RectTransform>()) return *r;
    return obj.AddComponent<RectTransform>();
}

RectTransform::RectTransform() {
    ++shapeVersion_;
}

RectTransform::~RectTransform() {
    ++shapeVersion_;
    // The list holds raw pointers, so a waiting rectangle has to leave it before it dies. The flag
    // spares the others the search.
    if (childrenStale_) std::erase(staleParents_, this);
}

// The flag keeps a rectangle from being listed twice, however many setters run before the next
// pass.
void RectTransform::MarkChildrenStale() {
    if (childrenStale_) return;
    childrenStale_ = true;
    staleParents_.push_back(this);
}

// Objects without a RectTransform are passed through, so rectangles further down are still
// reached.
void RectTransform::RelayoutTree(Transform& t) {
    if (auto* r = t.gameObject().GetComponent<RectTransform>()) r->Relayout();
    for (Transform* c : t.Children()) RelayoutTree(*c);
}

void RectTransform::RelayoutChangedSubtrees() {
    // Taken out first: a relayout never changes a size, but the list must not move under us.
    std::vector<RectTransform*> stale;
    stale.swap(staleParents_);
    // Flags are cleared before any work, so a rectangle marked during the pass can enter the new
    // list.
    for (RectTransform* r : stale) r->childrenStale_ = false;
    for (RectTransform* r : stale)
        for (Transform* c : r->transform().Children()) RelayoutTree(*c);
}

void RectTransform::SetAnchorMin(Vec2 a) {
    SetAnchors(a, anchorMax_);
}
void RectTransform::SetAnchorMax(Vec2 a) {
    SetAnchors(anchorMin_, a);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    RequireFinite(min, "anchorMin");
    RequireFinite(max, "anchorMax");
    // Has to come before the anchors change: a move not yet adopted must be measured from the old
    // reference point. The anchored position is then kept, so the object itself moves. In a
    // centred parent 200 wide, going from anchor 0.5 to 1 with anchored x -10 takes local x from
    // -10 to 90.
    SyncFromTransform();
    if (min != anchorMin_ || max != anchorMax_) MarkChildrenStale();
    anchorMin_ = min;
    anchorMax_ = max;
    WritePosition();
}

void RectTransform::SetPivot(Vec2 p) {
    RequireFinite(p, "pivot");
    SyncFromTransform();
    if (p != pivot_) MarkChildrenStale();
    pivot_ = p;
    WritePosition();
}

void RectTransform::SetSizeDelta(Vec2 s) {
    RequireFinite(s, "sizeDelta");
    SyncFromTransform();
    if (s != sizeDelta_) MarkChildrenStale();
    sizeDelta_ = s;
    WritePosition();
}

void RectTransform::SetSize(Vec2 size) {
    RequireFinite(size, "size");
    Vec2 parentSize{0, 0};
    if (const RectTransform* p = ParentRect()) {
        UiRect pr = p->rect();
        parentSize = {pr.width, pr.height};
    }
    // Takes off the part the anchors already span. In a parent 400 wide, a width of 300 needs a
    // sizeDelta of -100 with anchors 0 to 1, but 300 when both anchors are equal.
    SetSizeDelta(size - parentSize * (anchorMax_ - anchorMin_));
}

Vec2 RectTransform::anchoredPosition() const {
    SyncFromTransform();
    return anchoredPosition_;
}

// No sync is needed, as the old position is replaced outright. Children are not marked either,
// since their local positions do not depend on where this rectangle sits.
void RectTransform::SetAnchoredPosition(Vec2 p) {
    RequireFinite(p, "anchoredPosition");
    anchoredPosition_ = p;
    WritePosition();
}

// Only the direct parent counts. Below a plain object the anchors have no effect and the size is
// just sizeDelta.
const RectTransform* RectTransform::ParentRect() const {
    if (gameObject().GetComponent<Canvas>()) return nullptr;  // a canvas is a root of layout
    const Transform* parent = transform().Parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

UiRect RectTransform::rect() const {
    Vec2 size = sizeDelta_;
    if (const Canvas* canvas = gameObject().GetComponent<Canvas>()) {
        size = canvas->size();
    } else if (const RectTransform* p = ParentRect()) {
        UiRect pr = p->rect();
        size += Vec2(pr.width, pr.height) * (anchorMax_ - anchorMin_);
    }
    // The pivot is the origin: 100 wide with pivot 0.5 runs from -50 to 50.
    return {-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference() const {
    const RectTransform* p = ParentRect();
    if (!p) return {0, 0};
    UiRect pr = p->rect();
    // With split anchors the pivot picks the point between them: anchors 0.2 and 0.6 with pivot
    // 0.5 give 0.4.
    Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return {pr.x + pr.width * anchor.x, pr.y + pr.height * anchor.y};
}

void RectTransform::MarkSynced() const {
    // Until its first sync a rectangle adopts wherever it is, so only synced ones need a layout
    // pass after a change of parent.
    if (!synced_) transform().ReportParentChanges();
    synced_ = true;
}

void RectTransform::SyncFromTransform() const {
    Vec3 local = transform().LocalPosition();
    Vec2 now{local.x, local.y};
    // The first look adopts wherever the object already was, so adding a RectTransform to a
    // placed object does not move it.
    if (!synced_ || now != lastLocal_) {
        MarkSynced();
        anchoredPosition_ = now - AnchorReference();
        lastLocal_ = now;
    }
}

void RectTransform::WritePosition() {
    if (gameObject().GetComponent<Canvas>()) {  // the canvas object stays where it was put
        Vec3 local = transform().LocalPosition();
        lastLocal_ = {local.x, local.y};
        MarkSynced();
        return;
    }
    // The target is recorded in lastLocal_ below, so that the next sync does not take this write
    // for an outside move.
    Vec2 want = AnchorReference() + anchoredPosition_;
    Vec3 local = transform().LocalPosition();
    if (local.x != want.x || local.y != want.y)
        transform().SetLocalPosition({want.x, want.y, local.z});
    lastLocal_ = want;
    MarkSynced();
}

// Syncing first keeps a tween's move from being overwritten. If nothing moved, the anchored
// position stands and follows the parent's new size.
void RectTransform::Relayout() {
    SyncFromTransform();
    WritePosition();
}

void RectTransform::CanvasCorners(Vec2 out[4]) const {
    UiRect r = rect();
    const Vec2 local[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    for (int i = 0; i < 4; ++i) {
        Vec3 world = transform().TransformPoint({local[i].x, local[i].y, 0});
        if (canvas) {
            Vec3 c = canvas->transform().InverseTransformPoint(world);
            // The canvas's own space has its origin in the middle; half the size moves it to the
            // bottom left. On an 800 by 600 canvas, (0, 0) becomes (400, 300).
            out[i] = Vec2(c.x, c.y) + canvas->size() * 0.5f;
        } else {
            out[i] = {world.x, world.y};
        }
    }
}

// All four corners are compared because rotation can make any of them the extreme: a 100 unit
// square turned by 45 degrees has bounds about 141 wide.
UiRect RectTransform::CanvasBounds() const {
    Vec2 c[4];
    CanvasCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::CanvasToLocal(Vec2 p) const {
    Vec3 world{p.x, p.y, 0};
    if (const Canvas* canvas = gameObject().GetComponentInParent<Canvas>()) {
        Vec2 c = p - canvas->size() * 0.5f;
        world = canvas->transform().TransformPoint({c.x, c.y, 0});
    }
    Vec3 local = transform().InverseTransformPoint(world);
    return {local.x, local.y};
}

bool RectTransform::ContainsCanvasPoint(Vec2 p) const {
    Vec3 s = transform().LossyScale();
    // Has to precede the conversion, since a zero scale has no inverse.
    if (s.x == 0 || s.y == 0) return false;  // collapsed to nothing: nothing to hit
    return rect().Contains(CanvasToLocal(p));
}

void RectTransform::VisitFields(FieldVisitor& v) const {
    // This getter syncs, so the reported position includes moves made directly on the Transform.
    Vec2 ap = anchoredPosition();
    UiRect r = rect();
    v("anchoredPosition", Vec3(ap.x, ap.y, 0));
    v("sizeDelta", Vec3(sizeDelta_.x, sizeDelta_.y, 0));
    v("anchorMin", Vec3(anchorMin_.x, anchorMin_.y, 0));
    v("anchorMax", Vec3(anchorMax_.x, anchorMax_.y, 0));
    v("pivot", Vec3(pivot_.x, pivot_.y, 0));
    v("width", r.width);
    v("height", r.height);
}

}  // namespace sl
