// What the renderer's culling and static merging rest on: the view's planes, boxes carried into
// the world, and placed meshes merged into one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/frustum.h"
#include "platform/render/mesh_combine.h"

namespace sl {
namespace {

// A camera at the origin looking along +z: 60° vertical, 16:9, 0.3 to 100 m.
Mat4 ForwardView() {
    return glm::perspectiveLH_NO(60 * kDeg2Rad, 16.0f / 9.0f, 0.3f, 100.0f);
}

TEST(Frustum, KeepsEveryBoxWithAPartInViewAndDropsOnlyThoseWhollyOutside) {
    const Frustum f = Frustum::FromViewProjection(ForwardView());
    const float halfWidthAt10 = 10 * std::tan(30 * kDeg2Rad) * 16.0f / 9.0f;  // ≈ 10.26 m
    struct Case {
        const char* what;
        Bounds box;
        bool seen;
    } cases[] = {
        {"ahead", {{0, 0, 10}, {1, 1, 1}}, true},
        {"centre past the right edge, a corner inside",
         {{halfWidthAt10 + 0.9f, 0, 10}, {1, 1, 0.1f}},
         true},
        {"wholly past the right edge", {{halfWidthAt10 + 1.2f, 0, 10}, {1, 1, 0.1f}}, false},
        {"centre above the top, the bottom inside", {{0, 6.5f, 10}, {1, 1, 1}}, true},
        {"behind the camera", {{0, 0, -5}, {1, 1, 1}}, false},
        {"straddling the near plane", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, true},
        {"beyond the far plane", {{0, 0, 102}, {1, 1, 1}}, false},
        {"reaching back from beyond the far plane", {{0, 0, 102}, {1, 1, 3}}, true},
        {"a long wall across the view, its centre far to the side",
         {{60, 0, 30}, {70, 1, 0.5f}},
         true},
    };
    for (const Case& c : cases) EXPECT_EQ(f.Intersects(c.box), c.seen) << c.what;
}

TEST(Frustum, WorksWithTheCameraTurnedAndMoved) {
    // Standing at (50, 2, 0) looking along −x (yawed −90°): a box 10 m ahead is at (40, 2, 0).
    const Mat4 camToWorld =
        glm::translate(Mat4(1), Vec3(50, 2, 0)) * glm::mat4_cast(AngleAxis(-90, Vec3(0, 1, 0)));
    const Frustum f = Frustum::FromViewProjection(ForwardView() * glm::inverse(camToWorld));
    EXPECT_TRUE(f.Intersects({{40, 2, 0}, {1, 1, 1}}));
    EXPECT_FALSE(f.Intersects({{60, 2, 0}, {1, 1, 1}}));   // behind
    EXPECT_FALSE(f.Intersects({{50, 2, 10}, {1, 1, 1}}));  // where the unturned camera looked
}

TEST(TransformBounds, FollowsScaleRotationAndTranslation) {
    const Bounds unit{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    // Scaled 4 × 1 × 1, then turned 90° about y: the long side now runs along z.
    const Mat4 m = glm::translate(Mat4(1), Vec3(10, 0, 5)) *
                   glm::mat4_cast(AngleAxis(90, Vec3(0, 1, 0))) *
                   glm::scale(Mat4(1), Vec3(4, 1, 1));
    const Bounds b = TransformBounds(unit, m);
    EXPECT_NEAR(b.center.x, 10, 1e-4f);
    EXPECT_NEAR(b.center.z, 5, 1e-4f);
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 2.0f, 1e-4f);
    // Turned 45°: the box grows to hold the turned corners.
    const Bounds d = TransformBounds(unit, glm::mat4_cast(AngleAxis(45, Vec3(0, 1, 0))));
    EXPECT_NEAR(d.extents.x, std::sqrt(0.5f), 1e-4f);
}

TEST(CombineMeshes, PlacesEveryPartAndKeepsItsTrianglesUvsAndNormals) {
    auto box = Mesh::Box({1, 1, 1});
    auto plane = Mesh::Plane(2, 2, 1);
    const Mat4 left = glm::translate(Mat4(1), Vec3(-5, 0, 0));
    // Stretched 2× along x: its normals follow the inverse transpose, as a single object's do.
    const Mat4 right = glm::translate(Mat4(1), Vec3(5, 1, 0)) * glm::scale(Mat4(1), Vec3(2, 1, 1));
    auto m = CombineMeshes({{box.get(), left}, {plane.get(), right}});

    ASSERT_EQ(m->vertices().size(), box->vertices().size() + plane->vertices().size());
    ASSERT_EQ(m->triangles().size(), box->triangles().size() + plane->triangles().size());
    const size_t nb = box->vertices().size();
    for (size_t i = 0; i < nb; ++i) {
        EXPECT_EQ(m->vertices()[i], Vec3(left * Vec4(box->vertices()[i], 1)));
        EXPECT_EQ(m->uv()[i], box->uv()[i]);
    }
    for (size_t i = 0; i < plane->vertices().size(); ++i) {
        EXPECT_EQ(m->vertices()[nb + i], Vec3(right * Vec4(plane->vertices()[i], 1)));
        const Vec3 n = glm::transpose(glm::inverse(glm::mat3(right))) * plane->normals()[i];
        EXPECT_EQ(m->normals()[nb + i], n);
    }
    // The second part's triangles name its own vertices, not the first part's.
    for (size_t i = 0; i < plane->triangles().size(); ++i)
        EXPECT_EQ(m->triangles()[box->triangles().size() + i], plane->triangles()[i] + nb);
    EXPECT_NEAR(m->bounds().Min().x, -5.5f, 1e-5f);
    EXPECT_NEAR(m->bounds().Max().x, 7.0f, 1e-5f);
}

TEST(CombineMeshes, LeavesOutPartsThatCannotBeDrawnAndFillsMissingNormals) {
    auto box = Mesh::Box();
    Mesh bare;  // positions and triangles only
    bare.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    bare.SetTriangles({0, 1, 2});
    const float inf = std::numeric_limits<float>::infinity();
    Mat4 notFinite(1);
    notFinite[3][0] = inf;
    auto m = CombineMeshes({{box.get(), glm::scale(Mat4(1), Vec3(1, 0, 1))},  // flattened
                            {box.get(), notFinite},
                            {box.get(), glm::scale(Mat4(1), Vec3(1e30f))},  // beyond a float
                            {nullptr, Mat4(1)},
                            {&bare, Mat4(1)}});
    ASSERT_EQ(m->vertices().size(), 3u);
    EXPECT_EQ(m->normals()[0], Vec3(0, 1, 0));
    EXPECT_EQ(m->uv()[2], Vec2(0));
    EXPECT_EQ(m->triangles(), (std::vector<uint32_t>{0, 1, 2}));
}

}  // namespace
}  // namespace sl
