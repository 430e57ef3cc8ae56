/*
 * Keeps each object's local position, rotation and scale, and works out world values only when
 * they are asked for. A setter raises the transform's own change count, and Version() adds up the
 * counts along the parent chain, so a change to an ancestor is noticed below it without visiting
 * the children. The getters compare that sum with the one stored beside the cached value and
 * recompute on a difference. Code that writes a local field directly must therefore call MarkDirty
 * afterwards. World setters convert to local values through the parent.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"

namespace sl {

static bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
static bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void Transform::MarkDirty() {
    ++ownVersion_;
    if (watched_) ++watchedChanges_;
}

void Transform::WatchChanges() {
    // Stops at the first watched ancestor, because everything above a watched transform is watched
    // too. SetParent keeps that rule when it links a new parent.
    for (Transform* t = this; t && !t->watched_; t = t->parent_) t->watched_ = true;
}

// Both take this transform's Version() from the caller and hand each parent its own (this one
// less the own count), so that a chain is walked once, not once per level.
void Transform::UpdateRotation(uint64_t v) const {
    if (v == rotationVersion_) return;
    if (parent_) {
        // With own counts of 3 here, 2 in the parent and 1 in the root, v is 6; the parent is
        // handed 3 and the root 1.
        parent_->UpdateRotation(v - ownVersion_);
        // Normalized at each level so that rounding does not build up along a deep chain.
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
        worldRotation_ = localRotation_;
    }
    rotationVersion_ = v;
}

void Transform::UpdateWorld(uint64_t v) const {
    if (v == worldVersion_) return;
    // Read from right to left: a point is scaled, then rotated, then moved.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        parent_->UpdateWorld(v - ownVersion_);
        localToWorld_ = parent_->localToWorld_ * local;
    } else {
        localToWorld_ = local;
    }
    // The fourth column of the matrix holds the translation.
    worldPosition_ = Vec3(localToWorld_[3]);
    worldVersion_ = v;
}

// A NaN in a transform poisons everything drawn or simulated from it; refuse it at the edge and
// keep the last good value.
void Transform::SetLocalPosition(const Vec3& p) {
    if (!Finite(p)) return;
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    if (!Finite(q)) return;
    float len = glm::length(q);
    // A quaternion of nearly zero length has no direction to normalize, so the old rotation stays.
    if (!(len > 1e-12f)) return;
    localRotation_ = q / len;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    // A non-finite rotation gets length 0, so one test below turns away both bad cases. Each half
    // is judged by itself: a bad rotation does not hold back a good position.
    const float len = Finite(q) ? glm::length(q) : 0.0f;
    const bool rotationOk = len > 1e-12f;
    const bool positionOk = Finite(p);
    if (!rotationOk && !positionOk) return;
    if (positionOk) localPosition_ = p;
    if (rotationOk) localRotation_ = q / len;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    if (!Finite(s)) return;
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::Position() const {
    UpdateWorld(Version());
    return worldPosition_;
}

Quat Transform::Rotation() const {
    UpdateRotation(Version());
    return worldRotation_;
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    // Multiplies the scales per axis and ignores the rotations between levels, so under a rotated
    // parent with uneven scale it only approximates the real stretch.
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

const Mat4& Transform::LocalToWorldMatrix() const {
    UpdateWorld(Version());
    return localToWorld_;
}

Mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

void Transform::SetPosition(const Vec3& p) {
    // Tested before the conversion too: under a parent scaled to 0 on all axes,
    // InverseTransformPoint would turn a NaN into 0, and SetLocalPosition would accept it.
    if (!Finite(p)) return;
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
    if (!Finite(q)) return;
    // World rotation is the parent's times the local one, so the parent's inverse goes on the
    // left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    // Both local values depend on the parent only: set them together and count one change.
    if (!Finite(p) || !Finite(q)) {
        SetPosition(p);
        SetRotation(q);
        return;
    }
    const Quat local = parent_ ? glm::inverse(parent_->Rotation()) * q : q;
    const float len = glm::length(local);
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    if (len > 1e-12f) localRotation_ = local / len;
    MarkDirty();
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    // Undo each level: parent first, then this level's translation, rotation and scale.
    Vec3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
    // For a parent at (10, 0, 0) with scale 2 and no rotation, the world point (14, 0, 0) becomes
    // (4, 0, 0) here and (2, 0, 0) after the division. An axis with scale 0 gives 0, where a
    // matrix inverse would not exist.
    local = glm::inverse(localRotation_) * (local - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(local.x, localScale_.x), safeDiv(local.y, localScale_.y),
            safeDiv(local.z, localScale_.z)};
}

Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    // Uses the rotation alone, so scale does not change the length of the direction.
    return glm::inverse(Rotation()) * d;
}

Vec3 Transform::TransformVector(const Vec3& v) const {
    // The 0 in w leaves out the translation; rotation and scale still apply.
    return Vec3(LocalToWorldMatrix() * Vec4(v, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    return Vec3(WorldToLocalMatrix() * Vec4(v, 0.0f));
}

void Transform::Translate(const Vec3& delta, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
    Quat r = EulerToQuat(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the world
    // axes.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space relativeTo) {
    Quat r = AngleAxis(degrees, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = AngleAxis(degrees, axis);
    // Turns the offset from the point, then the rotation by the same amount. Around (5, 0, 0),
    // half a turn about y takes (7, 0, 0) to (3, 0, 0).
    SetPosition(point + r * (Position() - point));
    SetRotation(r * Rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - Position();
    // A target at the transform's own position gives no direction to look in, so the rotation
    // stays.
    if (glm::length(d) < 1e-9f) return;
    SetRotation(LookRotation(d, worldUp));
}

void Transform::DetachFromParent() {
    // Only undoes the link between parent and child; SetParent takes care of the version and the
    // local values.
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Refuse cycles: a transform cannot become a child of its own descendant.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;
    // These must be read before detaching, while the old parent chain still defines them.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    const uint64_t oldVersion = Version();
    DetachFromParent();
    parent_ = parent;
    if (reportsParentChanges_) ++parentChangeVersion_;
    if (parent_) parent_->children_.push_back(this);
    // The new ancestors have to be watched as well, or their changes would not be counted for this
    // transform.
    if (watched_ && parent_) parent_->WatchChanges();
    // Under the new chain the sum must still move on from every value it had under the old
    // one (for this transform and all below it): the own count takes up the difference, and
    // the change counted below adds one.
    ownVersion_ = oldVersion - (parent_ ? parent_->Version() : 0);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * wr);
            Vec3 ps = parent_->LossyScale();
            // Unlike in InverseTransformPoint, a parent scale of 0 keeps the world scale as the
            // local one: 3 under 2 becomes 1.5, 3 under 0 stays 3. The object thus does not lose
            // its own size for good.
            auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
            localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    MarkDirty();
    // Comes last, so the owner sees the new links, local values and version.
    owner_.OnParentChanged();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // Goes down one level per part and takes the first child of that name, without going back to
    // try a later one. An empty path returns this transform, and "A/" finds the same as "A".
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->owner_.name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at the transform itself, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index applies to the list without this transform: moving A to 1 in A, B, C gives B, A,
    // C. Values out of range go to the nearest end, which SetAsLastSibling relies on.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

}  // namespace sl
