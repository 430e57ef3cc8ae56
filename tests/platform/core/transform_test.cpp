#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sl
