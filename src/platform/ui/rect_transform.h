#pragma once
// Rectangle layout of a UI object: anchors in the parent's rectangle, a pivot, an anchored
// position and a size delta. It sits beside the object's Transform and keeps the Transform's
// local position in step, so ordinary moves, scales and rotations (and tweens of them) work on
// widgets too. Units are canvas units (the canvas's reference resolution); y is up.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

// An axis-aligned rectangle: x, y is the bottom-left corner.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

class RectTransform : public Component {
  public:
    RectTransform();
    ~RectTransform() override;

    // Bumped whenever a rectangle or canvas comes or goes. With Transform::ParentChangeVersion
    // and the canvas size it tells a canvas whether its last whole-tree layout still stands;
    // moves alone never need a layout pass.
    static uint64_t ShapeVersion() { return shapeVersion_; }
    static void MarkShapeChanged() { ++shapeVersion_; }
    // A change of anchors, pivot or size re-anchors the rectangle itself at once and leaves
    // its children to the next layout pass, which re-lays out only below such rectangles.
    static void RelayoutChangedSubtrees();
    // Relayout of `t` and everything below it.
    static void RelayoutTree(Transform& t);

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 a);
    void SetAnchorMax(Vec2 a);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p);
    void SetSizeDelta(Vec2 s);
    // Sets the size along both axes whatever the anchors are (sizeDelta absorbs the difference).
    void SetSize(Vec2 size);

    // Position of the pivot relative to the anchor reference point, in the parent's units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    void SetAnchoredX(float x) { SetAnchoredPosition({x, anchoredPosition().y}); }
    void SetAnchoredY(float y) { SetAnchoredPosition({anchoredPosition().x, y}); }

    // This object's rectangle in its own space (the pivot at the origin), before its scale.
    UiRect rect() const;
    // The four corners in canvas units (bottom-left, top-left, top-right, bottom-right), with
    // every scale and rotation of the hierarchy applied.
    void CanvasCorners(Vec2 out[4]) const;
    // The axis-aligned bounds of the corners in canvas units.
    UiRect CanvasBounds() const;
    // True when the canvas point lies inside the (possibly rotated) rectangle.
    bool ContainsCanvasPoint(Vec2 p) const;
    // The canvas point in this rectangle's own space.
    Vec2 CanvasToLocal(Vec2 p) const;

    // Puts the Transform where the anchors say (the canvas calls it for the whole tree every
    // layout pass, so a parent that changes size carries its children along).
    void Relayout();

    void VisitFields(FieldVisitor& v) const override;

  private:
    Vec2 AnchorReference() const;  // in the parent's own space
    const RectTransform* ParentRect() const;
    void SyncFromTransform() const;
    void MarkSynced() const;
    void WritePosition();

    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    // The anchored position is the truth; the Transform's local position follows it. When
    // something else moved the Transform (a move tween), the next read adopts that move.
    mutable Vec2 anchoredPosition_{0, 0};
    mutable Vec2 lastLocal_{0, 0};
    mutable bool synced_ = false;
    void MarkChildrenStale();
    bool childrenStale_ = false;
    static inline uint64_t shapeVersion_ = 0;
    static inline std::vector<RectTransform*> staleParents_;
};

// The RectTransform of an object, added when missing (keeps builders short).
RectTransform& EnsureRect(GameObject& obj);

}  // namespace sl
