// The small scenery helpers: the height-map terrain, the spinners and the solid-geometry request.
#include <gtest/gtest.h>

#include <memory>

#include "freeroam/scenery_helpers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

namespace sl {
namespace {

// Tiny pictures go straight into HeightMapTerrain::Build to check mesh sizes, corner positions and
// index order. The same terrain then runs as a component, where engine frames build the mesh and
// later replace it on request. The spinners are stepped through a second of frames, then another
// with the time scale at 0. The last test reads what RuntimeCSG logs about its operands.
TEST(HeightMapTerrain, OneVertexPerPixelAndTwoTrianglesPerCell) {
    struct Case {
        int w, h;
        int verts, tris;
    };
    // A w by h picture gives w*h vertices and 2*(w-1)*(h-1) triangles: 4x4 makes 16 and 2*3*3 =
    // 18. A picture one pixel wide has no cells, yet still yields a mesh, just without triangles.
    for (const Case& c :
         {Case{2, 2, 4, 2}, Case{3, 2, 6, 4}, Case{4, 4, 16, 18}, Case{1, 3, 3, 0}}) {
        Texture2D pic(c.w, c.h, Color(0.5f, 0, 0, 1));
        auto mesh = HeightMapTerrain::Build(&pic, 30, {10, 0, 20});
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertexCount(), c.verts) << c.w << "x" << c.h;
        EXPECT_EQ(int(mesh->triangles().size()) / 3, c.tris) << c.w << "x" << c.h;
    }
    // Heights from the red channel, centred on the object; a white pixel is the full height.
    Texture2D pic(2, 2, Color(0, 0, 0, 1));
    pic.SetPixel(1, 1, Color(1, 1, 1, 1));
    auto mesh = HeightMapTerrain::Build(&pic, 30, {10, 0, 20});
    // Half the picture's size is taken off each pixel index: pixel 0 lands at 10 + 0 - 1 = 9 and
    // pixel 1 at 10 + 1 - 1 = 10.
    EXPECT_EQ(mesh->vertices()[0], Vec3(9, 0, 19));
    EXPECT_EQ(mesh->vertices()[3], Vec3(10, 30, 20));
    // The exact index order is pinned because it sets the winding; both triangles share the edge
    // from 0 to 3.
    EXPECT_EQ(mesh->triangles(), (std::vector<uint32_t>{2, 0, 3, 0, 1, 3}));
    EXPECT_EQ(HeightMapTerrain::Build(nullptr, 30, {}), nullptr);  // no picture: nothing

    Engine engine(EngineOptions{});
    GameObject& o = engine.CreateObject("Terrain");
    HeightMapTerrain& t = o.AddComponent<HeightMapTerrain>();
    t.HeightMap = std::make_shared<Texture2D>(3, 3, Color(0.2f, 0, 0, 1));
    engine.Frame(1.0f / 60);
    ASSERT_NE(o.GetComponent<MeshFilter>(), nullptr);
    EXPECT_EQ(t.VertCount, 9);
    t.HeightMap = std::make_shared<Texture2D>(4, 4, Color(0.2f, 0, 0, 1));
    // The flag is a one-shot request: the next frame rebuilds from the new picture and clears it.
    t.RebuildTerrain = true;
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(t.RebuildTerrain);
    EXPECT_EQ(o.GetComponent<MeshFilter>()->sharedMesh->vertexCount(), 16);
}

TEST(Spinners, TurnByFrameTimeOrByPhysicsStep) {
    Engine engine(EngineOptions{});
    GameObject& a = engine.CreateObject("Sign");
    RotateGameObject& r = a.AddComponent<RotateGameObject>();
    r.rot_speed_y = 90;
    GameObject& b = engine.CreateObject("PausedSign");
    RotateGameObject& u = b.AddComponent<RotateGameObject>();
    u.rot_speed_y = 90;
    u.useUnscaledTime = true;
    GameObject& c = engine.CreateObject("Wheel");
    c.AddComponent<BasicTurner>().speed = 2;
    for (int i = 0; i < 50; ++i) engine.Frame(0.02f);  // one second: fifty physics steps
    EXPECT_NEAR(a.transform().EulerAngles().y, 90, 0.5f);
    EXPECT_NEAR(b.transform().EulerAngles().y, 90, 0.5f);
    // The up vector turned by an angle about x becomes (0, cos, sin), so atan2 gives the angle
    // back even past 90 degrees, where an Euler angle can come out folded.
    const Vec3 x = c.transform().Rotation() * Vec3(0, 1, 0);  // 100 degrees about x
    EXPECT_NEAR(std::atan2(x.z, x.y) * 57.2958f, 100, 0.5f);
    // Paused: only the one on real time keeps turning.
    engine.time().timeScale = 0;
    for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
    EXPECT_NEAR(a.transform().EulerAngles().y, 90, 0.5f);
    EXPECT_NEAR(b.transform().EulerAngles().y, 180, 0.5f);
}

TEST(RuntimeCSG, SaysTheSubtractionIsNotAvailable) {
    Engine engine(EngineOptions{});
    engine.CreateObject("Cube");
    // Capture starts before the component exists, so messages from adding it or from its first
    // frame are both caught.
    LogCapture log;
    engine.CreateObject("Csg").AddComponent<RuntimeCSG>();
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(log.Contains("not available"));
    EXPECT_TRUE(log.Contains("\"Cube\" (found)"));
    EXPECT_TRUE(log.Contains("\"Sphere\" (not found)"));
    EXPECT_NE(engine.Find("Cube"), nullptr);
}

}  // namespace
}  // namespace sl
