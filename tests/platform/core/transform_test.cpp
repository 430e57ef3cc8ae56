#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"

namespace sl {
namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(TransformMath, EulerOrderAndAxes) {
    // Positive yaw turns forward (z) towards right (x); positive pitch tips it down.
    ExpectVec(EulerToQuat({0, 90, 0}) * kVecForward, {1, 0, 0});
    ExpectVec(EulerToQuat({90, 0, 0}) * kVecForward, {0, -1, 0});
    ExpectVec(EulerToQuat({0, 0, 90}) * kVecRight, {0, 1, 0});
    // z is applied first, then x, then y.
    Quat q = EulerToQuat({30, 40, 50});
    Quat manual = AngleAxis(40, kVecUp) * AngleAxis(30, kVecRight) * AngleAxis(50, kVecForward);
    EXPECT_NEAR(QuatAngle(q, manual), 0.0f, 1e-3f);
    ExpectVec(QuatToEuler(q), {30, 40, 50}, 1e-3f);
    ExpectVec(QuatToEuler(EulerToQuat({-10, -20, 0})), {350, 340, 0}, 1e-3f);
}

TEST(TransformMath, HierarchyPointsAndDirections) {
    Engine e;
    GameObject& parent = e.CreateObject("p");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = e.CreateObject("c", &parent);
    child.transform().SetLocalPosition({0, 0, 1});
    ExpectVec(child.transform().Position(), {12, 0, 0});
    ExpectVec(child.transform().Forward(), {1, 0, 0});
    ExpectVec(parent.transform().TransformPoint({0, 1, 1}), {12, 2, 0});
    ExpectVec(parent.transform().InverseTransformPoint({12, 2, 0}), {0, 1, 1});
    ExpectVec(parent.transform().InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    // Re-parenting keeps the world pose by default.
    child.transform().SetParent(nullptr);
    ExpectVec(child.transform().Position(), {12, 0, 0});
    ExpectVec(child.transform().LocalScale(), {2, 2, 2});
    // Non-finite values never reach a transform.
    child.transform().SetPosition({NAN, 0, 0});
    ExpectVec(child.transform().Position(), {12, 0, 0});
}

// Caches (physics bodies, renderers) trust that a grandchild's version moves whenever anything
// above it moves, and that its cached world pose follows, also across a change of parent and
// when an old chain had larger counts than the new one.
TEST(TransformMath, VersionsAndWorldPoseFollowEveryChangeAbove) {
    Engine e;
    GameObject& a = e.CreateObject("a");
    GameObject& b = e.CreateObject("b", &a);
    GameObject& c = e.CreateObject("c", &b);
    GameObject& other = e.CreateObject("other");
    c.transform().SetLocalPosition({0, 0, 1});
    std::vector<uint64_t> seen = {c.transform().Version()};
    auto moved = [&](const char* what) {
        const uint64_t v = c.transform().Version();
        for (uint64_t old : seen) EXPECT_NE(v, old) << what;
        seen.push_back(v);
    };
    ExpectVec(c.transform().Position(), {0, 0, 1});
    a.transform().SetPosition({5, 0, 0});
    moved("root moved");
    ExpectVec(c.transform().Position(), {5, 0, 1});
    b.transform().SetPositionAndRotation({0, 1, 0}, EulerToQuat({0, 90, 0}));
    moved("middle moved and turned at once");
    ExpectVec(c.transform().Position(), {1, 1, 0});  // b placed in the world
    ExpectVec(c.transform().Forward(), {1, 0, 0});
    for (int i = 0; i < 50; ++i) a.transform().SetPosition({5, 0, float(i)});
    moved("many moves of the old chain");
    const Vec3 before = c.transform().Position();
    b.transform().SetParent(&other.transform());  // a fresh chain with small counts
    moved("a new parent");
    ExpectVec(c.transform().Position(), before);
    const uint64_t still = c.transform().Version();
    EXPECT_EQ(c.transform().Version(), still) << "reading changes nothing";
    other.transform().SetPosition({0, 0, -3});
    moved("the new parent moved");
    ExpectVec(c.transform().Position(), before + Vec3(0, 0, -3));
    a.transform().SetPosition({100, 0, 0});
    EXPECT_EQ(c.transform().Version(), seen.back()) << "the old parent no longer counts";
}

TEST(TransformMath, RotationAndMatrixCachesGoStaleApart) {
    // The rotation is cached apart from the matrix: reading one must not make the other look
    // fresh, whichever is read first after a change above.
    Engine e;
    GameObject& a = e.CreateObject("a");
    GameObject& b = e.CreateObject("b", &a);
    b.transform().SetLocalPosition({0, 0, 2});
    const Quat yaw90 = EulerToQuat({0, 90, 0});
    for (bool rotationFirst : {true, false}) {
        SCOPED_TRACE(rotationFirst ? "rotation read first" : "position read first");
        a.transform().SetPositionAndRotation({1, 0, 0}, QuatIdentity());
        ExpectVec(b.transform().Position(), {1, 0, 2});
        ExpectVec(b.transform().Forward(), {0, 0, 1});
        a.transform().SetRotation(yaw90);
        if (rotationFirst) ExpectVec(b.transform().Forward(), {1, 0, 0});
        ExpectVec(b.transform().Position(), {3, 0, 0});
        ExpectVec(b.transform().TransformPoint({0, 0, 1}), {4, 0, 0});
        ExpectVec(b.transform().Forward(), {1, 0, 0});
    }
    // The rotation read alone is the one the matrix path gives.
    a.transform().SetRotation(EulerToQuat({10, 20, 30}));
    b.transform().SetLocalRotation(EulerToQuat({-5, 40, 0}));
    const Quat alone = b.transform().Rotation();
    const Quat expected = glm::normalize(a.transform().Rotation() * b.transform().LocalRotation());
    EXPECT_EQ(alone, expected);
}

TEST(TransformMath, LocalPositionAndRotationAtOnce) {
    Engine e;
    GameObject& a = e.CreateObject("a");
    Transform& t = a.transform();
    const uint64_t v0 = t.Version();
    t.SetLocalPositionAndRotation({1, 2, 3}, Quat(2, 0, 0, 0));  // normalised on the way in
    EXPECT_EQ(t.Version(), v0 + 1) << "one change for both";
    ExpectVec(t.LocalPosition(), {1, 2, 3});
    EXPECT_EQ(t.LocalRotation(), QuatIdentity());
    const float nan = std::nanf("");
    const Quat yaw = EulerToQuat({0, 30, 0});
    t.SetLocalPositionAndRotation({nan, 0, 0}, yaw);  // the position is refused, not the turn
    ExpectVec(t.LocalPosition(), {1, 2, 3});
    EXPECT_NEAR(QuatAngle(t.LocalRotation(), yaw), 0, 1e-3f);
    t.SetLocalPositionAndRotation({4, 5, 6}, Quat(0, 0, 0, 0));  // no rotation at all
    ExpectVec(t.LocalPosition(), {4, 5, 6});
    EXPECT_NEAR(QuatAngle(t.LocalRotation(), yaw), 0, 1e-3f);
    const uint64_t v1 = t.Version();
    t.SetLocalPositionAndRotation({nan, 0, 0}, Quat(nan, 0, 0, 0));
    EXPECT_EQ(t.Version(), v1) << "nothing taken, nothing changed";
}

TEST(TransformMath, VersionBelowAnAncestorIgnoresWhatIsAbove) {
    Engine e;
    GameObject& root = e.CreateObject("root");
    GameObject& mid = e.CreateObject("mid", &root);
    GameObject& leaf = e.CreateObject("leaf", &mid);
    GameObject& other = e.CreateObject("other");
    EXPECT_FALSE(leaf.transform().VersionBelow(other.transform()).has_value());
    EXPECT_EQ(leaf.transform().VersionBelow(leaf.transform()), uint64_t(0));
    std::vector<uint64_t> seen = {*leaf.transform().VersionBelow(root.transform())};
    auto below = [&] { return *leaf.transform().VersionBelow(root.transform()); };
    root.transform().SetPosition({5, 0, 0});
    EXPECT_EQ(below(), seen.back()) << "the ancestor moved";
    auto moved = [&](const char* what) {
        for (uint64_t old : seen) EXPECT_NE(below(), old) << what;
        seen.push_back(below());
    };
    mid.transform().SetLocalPosition({0, 1, 0});
    moved("the middle moved");
    leaf.transform().SetLocalRotation(EulerToQuat({0, 10, 0}));
    moved("the leaf turned");
    GameObject& mid2 = e.CreateObject("mid2", &root);
    leaf.transform().SetParent(&mid2.transform());
    moved("a new parent below the ancestor");
}

}  // namespace
}  // namespace sl
