#pragma once
// Position, rotation and scale of a GameObject, in a parent-child hierarchy.
// World values are cached and recomputed when the transform or one of its parents changes.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class GameObject;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    // --- hierarchy ---
    Transform* Parent() const { return parent_; }
    // Keeps the world pose by default, so re-parenting an object never makes it jump.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return int(children_.size()); }
    Transform& GetChild(int index) const { return *children_.at(size_t(index)); }
    const std::vector<Transform*>& Children() const { return children_; }
    // Path of child names below this transform: "Body/Hood". Null when missing.
    Transform* Find(std::string_view path) const;
    Transform& Root();
    bool IsChildOf(const Transform& other) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // --- local pose ---
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    // Both at once, counted as one change (what SetLocalPosition and SetLocalRotation would
    // leave, and the same refusals).
    void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(EulerToQuat(e)); }

    // --- world pose ---
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(EulerToQuat(e)); }

    Vec3 Forward() const { return Rotation() * kVecForward; }
    Vec3 Right() const { return Rotation() * kVecRight; }
    Vec3 Up() const { return Rotation() * kVecUp; }

    // Local to world: a point takes position, rotation and scale; a direction only rotation;
    // a vector rotation and scale.
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;
    const Mat4& LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;

    void Translate(const Vec3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& target, const Vec3& worldUp = kVecUp);

    // Changes on every change of this transform or a parent's (and never comes back to an
    // earlier value); lets caches (physics bodies, renderers) notice moves without callbacks.
    // The sum of the own change counts up the chain: a move costs one increment however many
    // transforms hang below, and reading walks up the few parents.
    uint64_t Version() const {
        uint64_t v = ownVersion_;
        for (const Transform* p = parent_; p; p = p->parent_) v += p->ownVersion_;
        return v;
    }
    // The part of Version() that this transform and its parents below `ancestor` contribute:
    // it moves on whenever one of them changes (or is given another parent), however
    // `ancestor` and what is above it move. Empty when `ancestor` is not above this transform.
    std::optional<uint64_t> VersionBelow(const Transform& ancestor) const {
        uint64_t v = 0;
        for (const Transform* t = this; t; t = t->parent_) {
            if (t == &ancestor) return v;
            v += t->ownVersion_;
        }
        return std::nullopt;
    }
    // Bumped whenever a transform marked with ReportParentChanges gets another parent; lets
    // passes over whole trees (UI layout) skip work when none of the transforms they care
    // about moved in the hierarchy.
    static uint64_t ParentChangeVersion() { return parentChangeVersion_; }
    // Marks this transform and every one above it as watched: from now on any change of one of
    // them (or a new parent for one, or a new layer of its object) bumps WatchedChanges(). Lets
    // a pass over many transforms that almost never move (static colliders) skip its check
    // while the counter stands. Watched stays watched; a false alarm only costs a check.
    void WatchChanges();
    static uint64_t WatchedChanges() { return watchedChanges_; }
    void ReportParentChanges() { reportsParentChanges_ = true; }

  private:
    friend class GameObject;
    friend class Engine;
    void MarkDirty();
    // Bring the caches up to `version`, which is Version().
    void UpdateWorld(uint64_t version) const;     // the matrix and the position
    void UpdateRotation(uint64_t version) const;  // the rotation alone: no matrices
    void DetachFromParent();

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};

    // The world values below were computed at these Version()s; any other value means stale.
    // The rotation is kept apart from the matrix: most readers want only the rotation, and it
    // needs no matrix at all.
    mutable uint64_t worldVersion_ = 0;
    mutable uint64_t rotationVersion_ = 0;
    mutable Mat4 localToWorld_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldPosition_{0, 0, 0};
    uint64_t ownVersion_ = 1;  // counts this transform's own changes (wraps harmlessly)
    bool reportsParentChanges_ = false;
    bool watched_ = false;  // every transform above a watched one is watched too
    static inline uint64_t parentChangeVersion_ = 0;
    static inline uint64_t watchedChanges_ = 0;
};

}  // namespace sl
