#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/mesh.h"
#include "wheels/skid_trail.h"

namespace sl {
namespace {

bool AllFinite(const Mesh& m) {
    for (const Vec3& v : m.vertices())
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

TEST(SkidTrail, LaysATyreWideStripOnTheRoadAlongTheSlide) {
    SkidTrail trail(16, 0.3f);
    for (int i = 0; i <= 4; ++i) trail.AddPoint({0, 1, float(i)});  // sliding straight up +z
    ASSERT_EQ(trail.quadCount(), 4u);
    Mesh m;
    trail.WriteMesh(m);
    ASSERT_EQ(m.vertexCount(), 16);
    EXPECT_EQ(m.triangles().size(), 24u);
    // First quad: from z 0 to z 1, 0.3 m across, just above the road, left on the left.
    EXPECT_NEAR(m.vertices()[0].x, -0.15f, 1e-5f);
    EXPECT_NEAR(m.vertices()[1].x, 0.15f, 1e-5f);
    EXPECT_NEAR(m.vertices()[0].y, 1 + trail.lift, 1e-5f);
    EXPECT_NEAR(m.vertices()[2].z, 1, 1e-5f);
    // Quads of one strip share their edges, so a curving mark has no gaps.
    EXPECT_EQ(m.vertices()[2], m.vertices()[4]);
    EXPECT_EQ(m.vertices()[3], m.vertices()[5]);
    for (const Vec3& n : m.normals()) EXPECT_EQ(n, Vec3(0, 1, 0));
    EXPECT_NEAR(m.bounds().Max().z, 4, 1e-5f);
}

TEST(SkidTrail, GripStartsANewStripAndStillOrSteepStepsAddNothing) {
    SkidTrail trail(16);
    trail.AddPoint({0, 0, 0});
    trail.AddPoint({0, 0, 1});
    const uint64_t v = trail.version();
    // A wheel spinning on the spot (zero steps), or moving only up and down, lays nothing.
    for (int i = 0; i < 10; ++i) trail.AddPoint({0, 0, 1});
    trail.AddPoint({0, 0.5f, 1});
    trail.AddPoint({0, 0, 1.01f});
    EXPECT_EQ(trail.quadCount(), 1u);
    EXPECT_EQ(trail.version(), v);
    // After the tyre grips, the next slide does not join the old one.
    trail.Break();
    trail.AddPoint({5, 0, 1});
    EXPECT_EQ(trail.quadCount(), 1u);
    trail.AddPoint({5, 0, 2});
    ASSERT_EQ(trail.quadCount(), 2u);
    Mesh m;
    trail.WriteMesh(m);
    EXPECT_NEAR(m.vertices()[4].x, 5 - trail.width() / 2, 1e-5f);
    EXPECT_NEAR(m.vertices()[4].z, 1, 1e-5f);
}

TEST(SkidTrail, JumpsAndBadPointsNeverDrawAcrossTheWorld) {
    SkidTrail trail(16);
    trail.AddPoint({0, 0, 0});
    trail.AddPoint({0, 0, 1});
    trail.AddPoint({0, 0, 1 + trail.maxStep + 1});  // the car was put back elsewhere
    trail.AddPoint({NAN, 0, 0});
    trail.AddPoint({0, INFINITY, 0});
    trail.AddPoint({0, 0, 1 + trail.maxStep + 2});
    ASSERT_EQ(trail.quadCount(), 2u);
    Mesh m;
    trail.WriteMesh(m);
    EXPECT_TRUE(AllFinite(m));
    EXPECT_NEAR(m.vertices()[4].z, 1 + trail.maxStep + 1, 1e-4f);  // the second strip's own start
}

TEST(SkidTrail, ALongRaceKeepsOnlyTheNewestQuads) {
    SkidTrail trail(32);
    Mesh m;
    for (int i = 0; i < 5000; ++i) {
        // A figure of slides round a circle, breaking now and then.
        const float a = i * 0.01f;
        trail.AddPoint({50 * std::cos(a), 0, 50 * std::sin(a)});
        if (i % 97 == 0) trail.Break();
        ASSERT_LE(trail.quadCount(), 32u);
    }
    EXPECT_EQ(trail.quadCount(), 32u);
    trail.WriteMesh(m);
    EXPECT_EQ(m.vertexCount(), 32 * 4);
    EXPECT_TRUE(AllFinite(m));
    // The newest quad ends at the last point; the oldest kept is no more than 32 steps back.
    const Vec3 last{50 * std::cos(4999 * 0.01f), trail.lift, 50 * std::sin(4999 * 0.01f)};
    const Vec3 end = (m.vertices()[m.vertexCount() - 2] + m.vertices()[m.vertexCount() - 1]) * 0.5f;
    EXPECT_LT(glm::length(end - last), 1e-3f);
    const Vec3 first = (m.vertices()[0] + m.vertices()[1]) * 0.5f;
    EXPECT_LT(glm::length(first - last), 33 * 0.5f + 0.1f);
    trail.Clear();
    trail.WriteMesh(m);
    EXPECT_EQ(m.vertexCount(), 0);
}

}  // namespace
}  // namespace sl
