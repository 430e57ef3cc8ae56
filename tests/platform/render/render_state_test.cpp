// Render state: shared materials, meshes, cameras, particles, textures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_test_scenes.h"
#include "platform/render/texture.h"

namespace sl {
namespace {

TEST(Material, SharedBetweenRenderersUntilOneAsksForItsOwn) {
    Engine engine;
    auto paint = std::make_shared<Material>("Standard", "carpaint_main");
    auto& a = engine.CreateObject("A").AddComponent<MeshRenderer>(paint);
    auto& b = engine.CreateObject("B").AddComponent<MeshRenderer>(paint);

    // The paint is changed after both renderers took it, so they must hold the same object and not
    // a copy made when they were added.
    paint->SetColor(Color(1, 0, 0));
    paint->SetFloat("_Metallic", 0.7f);
    EXPECT_EQ(a.sharedMaterial()->color(), Color(1, 0, 0));
    EXPECT_EQ(b.sharedMaterial()->GetFloat("_Metallic"), 0.7f);

    // An instance of its own: later paint of the shared material no longer reaches it.
    a.material()->SetColor(Color(0, 1, 0));
    // From here on a.sharedMaterial() gives the instance that material() put in place of the
    // shared one, while b still points at paint.
    paint->SetColor(Color(0, 0, 1));
    EXPECT_EQ(a.sharedMaterial()->color(), Color(0, 1, 0));
    EXPECT_EQ(b.sharedMaterial()->color(), Color(0, 0, 1));
    EXPECT_EQ(a.sharedMaterial()->GetFloat("_Metallic"), 0.7f);  // copied with the instance
}

TEST(Material, MissingPropertiesHaveDefaultsAndNonFiniteValuesAreRefused) {
    Material m("Standard", "rim");
    // The default depends on the property: the main colour is white, another colour clear, a float
    // 0 and a texture null.
    EXPECT_EQ(m.color(), Color::White());
    EXPECT_EQ(m.GetColor("_OverlayColor"), Color::Clear());
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.0f);
    EXPECT_EQ(m.mainTexture(), nullptr);
    // Reading a default above did not create the property.
    EXPECT_FALSE(m.HasProperty("_Glossiness"));

    m.SetFloat("_Glossiness", 0.4f);
    m.SetColor("_OverlayColor", Color(0.2f, 0.3f, 0.4f, 1));
    // A refused value is dropped without an exception and the earlier one stays. One infinite
    // channel is enough to refuse the whole colour.
    m.SetFloat("_Glossiness", std::numeric_limits<float>::quiet_NaN());
    m.SetColor("_OverlayColor", Color(std::numeric_limits<float>::infinity(), 0, 0, 1));
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.4f);
    EXPECT_EQ(m.GetColor("_OverlayColor"), Color(0.2f, 0.3f, 0.4f, 1));

    auto tex = Texture2D::Solid(Color(1, 1, 0));
    m.SetMainTexture(tex);
    // The main texture is kept under "_MainTex", so the setter and the lookup by name reach the
    // same entry.
    EXPECT_EQ(m.GetTexture("_MainTex"), tex);
}

// Holds a factory and not a finished mesh, because the tests alter the mesh they get. The size is
// the full extent along each axis, not half of it.
struct PrimitiveCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vec3 size;
};

TEST(Mesh, PrimitivesHaveOutwardWindingAndTheirSize) {
    const PrimitiveCase cases[] = {
        {"box",
         [] {
             return Mesh::Box({2, 1, 4});
         },
         {2, 1, 4}},
        {"plane", [] { return Mesh::Plane(10, 6, 3); }, {10, 0, 6}},
        {"sphere", [] { return Mesh::Sphere(0.5f, 16, 12); }, {1, 1, 1}},
        {"cylinder", [] { return Mesh::Cylinder(0.5f, 2, 16); }, {1, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = c.make();
        ASSERT_GT(mesh->triangles().size(), 0u);
        EXPECT_EQ(mesh->triangles().size() % 3, 0u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(mesh->bounds().Size()[i], c.size[i], 1e-3f);
        // Normals recomputed from the triangles agree with the authored ones: the winding
        // faces outwards everywhere.
        std::vector<Vec3> authored = mesh->normals();
        // Overwrites the normals in place, which is why the authored ones were copied first.
        mesh->RecalculateNormals();
        // A dot product below 0.9 means more than about 26° apart. That leaves room for rounding
        // differences on curved sides, while a triangle wound the wrong way pulls its normals far
        // beyond it.
        int disagree = 0;
        for (size_t i = 0; i < authored.size(); ++i)
            if (glm::dot(authored[i], mesh->normals()[i]) < 0.9f) ++disagree;
        EXPECT_EQ(disagree, 0);
    }
}

TEST(Mesh, VertexEditsKeepTrianglesAndBadDataIsRefused) {
    auto box = Mesh::Box();
    auto triangles = box->triangles();
    std::vector<Vec3> dented = box->vertices();
    // Vertex 0 is a bottom corner of the unit box at y = −0.5, so lowering it by 2 puts the new
    // minimum at −2.5.
    dented[0] += Vec3(0, -2, 0);
    box->SetVertices(dented);
    EXPECT_EQ(box->triangles(), triangles);
    box->RecalculateBounds();
    EXPECT_NEAR(box->bounds().Min().y, -2.5f, 1e-5f);

    // Three ways to be refused: an index past the last vertex, a count that is no multiple of
    // three, and fewer normals than vertices.
    EXPECT_THROW(box->SetTriangles({0, 1, 999}), std::invalid_argument);
    EXPECT_THROW(box->SetTriangles({0, 1}), std::invalid_argument);
    EXPECT_THROW(box->SetNormals({Vec3(0, 1, 0)}), std::invalid_argument);
    dented[3].x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(box->SetVertices(dented), std::invalid_argument);
    EXPECT_EQ(box->triangles(), triangles);  // unchanged after every refusal
    EXPECT_NEAR(box->vertices()[0].y, -2.5f, 1e-5f);
}

// Spheres and cylinders bring coarser stand-ins for when they are small on screen: each has
// fewer triangles than the one before, keeps about the size and the closedness, and is chosen only
// below its threshold; a hand edit drops them, since they would no longer match the mesh.
TEST(Mesh, GeneratedRoundPrimitivesHaveCoarserStandInsForFewPixels) {
    const PrimitiveCase cases[] = {
        {"sphere", [] { return Mesh::Sphere(0.5f, 16, 10); }, {1, 1, 1}},
        {"cylinder", [] { return Mesh::Cylinder(0.5f, 2, 24); }, {1, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = c.make();
        ASSERT_EQ(mesh->lods().size(), 2u);
        // The loop carries the triangle count and threshold of the previous level along, starting
        // from the full mesh and a threshold no level reaches. The list must therefore run from
        // finest to coarsest.
        size_t triangles = mesh->triangles().size();
        float threshold = 1e9f;
        for (const Mesh::Lod& lod : mesh->lods()) {
            ASSERT_NE(lod.mesh, nullptr);
            EXPECT_LT(lod.mesh->triangles().size(), triangles);
            EXPECT_LT(lod.belowPixels, threshold);
            EXPECT_TRUE(lod.mesh->closed);
            // Fewer sides cut the corners of the round outline, by no more than its seventh.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(lod.mesh->bounds().Size()[i], c.size[i], 0.14f * c.size[i]);
            triangles = lod.mesh->triangles().size();
            threshold = lod.belowPixels;
        }
        const auto& lods = mesh->lods();
        EXPECT_EQ(mesh->ForPixels(mesh, 500), mesh);
        EXPECT_EQ(mesh->ForPixels(mesh, lods[0].belowPixels), mesh);
        EXPECT_EQ(mesh->ForPixels(mesh, lods[0].belowPixels - 0.5f), lods[0].mesh);
        EXPECT_EQ(mesh->ForPixels(mesh, lods[1].belowPixels - 0.5f), lods[1].mesh);
        EXPECT_EQ(mesh->ForPixels(mesh, 0), lods[1].mesh);

        mesh->SetVertices(mesh->vertices());
        EXPECT_TRUE(mesh->lods().empty());
        EXPECT_EQ(mesh->ForPixels(mesh, 0), mesh);
    }
    // Already as coarse as a stand-in would be: none.
    EXPECT_TRUE(Mesh::Sphere(0.5f, 6, 4)->lods().empty());
    EXPECT_TRUE(Mesh::Cylinder(0.5f, 1, 6)->lods().empty());
    EXPECT_EQ(Mesh::Cylinder(0.5f, 1, 10)->lods().size(), 1u);
}

TEST(Mesh, AnObjectsOwnMeshLeavesTheSharedOneAlone) {
    Engine engine;
    auto shared = Mesh::Box();
    auto& f1 = engine.CreateObject("A").AddComponent<MeshFilter>(shared);
    auto& f2 = engine.CreateObject("B").AddComponent<MeshFilter>(shared);
    // The first call to mesh() gives this filter its own copy and puts it in sharedMesh. The later
    // call has to return that same copy, or the edit would land in a mesh nobody shows.
    auto v = f1.mesh()->vertices();
    v[0] = Vec3(9, 9, 9);
    f1.mesh()->SetVertices(v);
    EXPECT_EQ(f1.sharedMesh->vertices()[0], Vec3(9, 9, 9));
    EXPECT_NE(f2.sharedMesh->vertices()[0], Vec3(9, 9, 9));
    // The second filter never asked for its own mesh, so it still shows the shared box with its
    // original vertices.
    EXPECT_EQ(shared->vertices(), f2.sharedMesh->vertices());
}

TEST(Camera, ScreenAndWorldConversionsAgree) {
    Engine engine;
    // Set before any conversion, as the expected pixels follow from it: the centre is (640, 360)
    // and the top edge is y = 720, counted upwards.
    engine.input().screenSize = {1280, 720};
    GameObject& o = engine.CreateObject("Main Camera");
    o.SetTag("MainCamera");
    Camera& cam = o.AddComponent<Camera>();
    cam.fieldOfView = 90;
    o.transform().SetPosition({1, 2, 3});
    o.transform().SetEulerAngles({0, 90, 0});  // looking along +x
    ASSERT_EQ(Camera::Main(engine), &cam);

    // Straight ahead: the centre of the screen, at its distance.
    Vec3 s = cam.WorldToScreenPoint({11, 2, 3});
    EXPECT_NEAR(s.x, 640, 1e-2f);
    EXPECT_NEAR(s.y, 360, 1e-2f);
    // The third component is the distance ahead in world units (11 − 1 = 10), not a depth squeezed
    // into 0 to 1.
    EXPECT_NEAR(s.z, 10, 1e-4f);
    // With a 90° vertical field of view, the top edge is as far up as the point is ahead.
    Vec3 top = cam.WorldToScreenPoint({11, 12, 3});
    // The point is 10 ahead and 10 up, which is 45°, exactly half of the 90° field of view.
    EXPECT_NEAR(top.y, 720, 1e-2f);
    // A point to the right of the view lands right of centre.
    EXPECT_GT(cam.WorldToScreenPoint({11, 2, 1}).x, 640);

    // Off-centre points at several distances must survive the trip to the world and back. The z
    // given is the distance ahead at which the world point is placed.
    for (Vec3 p : {Vec3(100, 200, 5), Vec3(1200, 40, 30), Vec3(640, 360, 1)}) {
        Vec3 back = cam.WorldToScreenPoint(cam.ScreenToWorldPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
    }
    Ray r = cam.ScreenPointToRay({640, 360});
    EXPECT_NEAR(r.direction.x, 1, 1e-5f);

    // A camera drawing into half of the screen converts within its own rect.
    cam.rect = {0.5f, 0, 0.5f, 1};
    // The rect covers pixels 640 to 1280, so x = 960 is (960 − 640) / 640 = 0.5 of the way across
    // it.
    Vec3 vp = cam.ScreenToViewportPoint({960, 360, 0});
    EXPECT_NEAR(vp.x, 0.5f, 1e-5f);

    // No other camera exists, so with this one disabled there is no main camera and the result is
    // null.
    cam.SetEnabled(false);
    EXPECT_EQ(Camera::Main(engine), nullptr);
}

TEST(RenderTestScenes, CubeSitsInTheMiddleOfTheMainCameraAndTheBenchHasItsObjects) {
    Engine engine;
    engine.scenes().Register("rendertest", 90, BuildRenderTestScene);
    // A scene builder takes only the engine, so the lambda fixes the object count. The same 50
    // comes back as City's child count below.
    engine.scenes().Register("renderbench", 91, [](Engine& e) { BuildRenderBenchScene(e, 50); });
    // The scene is there as soon as the call returns; no frame has to run before its objects are
    // looked up.
    ASSERT_TRUE(engine.scenes().LoadSceneNow("rendertest"));
    Camera* cam = Camera::Main(engine);
    ASSERT_NE(cam, nullptr);
    GameObject* cube = engine.Find("Cube");
    ASSERT_NE(cube, nullptr);
    Vec3 s = cam->WorldToScreenPoint(cube->transform().Position());
    EXPECT_NEAR(s.x, engine.input().screenSize.x / 2, 1e-3f);
    EXPECT_NEAR(s.y, engine.input().screenSize.y / 2, 1e-3f);
    // A point behind the camera could also project to the centre, so the depth is checked too.
    EXPECT_GT(s.z, cam->nearClipPlane);
    EXPECT_EQ(cube->GetComponent<MeshRenderer>()->sharedMaterial()->color(), Color(1, 0, 0, 1));

    ASSERT_TRUE(engine.scenes().LoadSceneNow("renderbench"));
    GameObject* city = engine.Find("City");
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->transform().ChildCount(), 50);
    EXPECT_NE(engine.FindObjectOfType<TimeOfDaySky>(), nullptr);
}

TEST(ParticleSystem, EmitsAtItsRateAndStopsWhenTheLastParticleDies) {
    Engine engine;
    GameObject& o = engine.CreateObject("Smoke");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.rateOverTime = 20;
    ps.startLifetime = 0.5f;
    ps.startSpeed = 2;
    ASSERT_TRUE(ps.isPlaying());  // play on awake

    // 0.25 s at 20 per second makes 5 particles, and with a lifetime of 0.5 s none has died yet.
    for (int i = 0; i < 10; ++i) engine.Frame(0.025f);  // 0.25 s
    EXPECT_EQ(ps.particleCount(), 5);
    for (const Particle& p : ps.particles()) {  // out along the forward axis
        EXPECT_GE(p.position.z, 0.0f);
        EXPECT_GT(p.velocity.z, 0.0f);
    }

    ps.Stop();
    EXPECT_TRUE(ps.isPlaying());  // live particles still run out
    // 30 × 0.025 = 0.75 s, longer than the 0.5 s lifetime, so even the youngest particle is gone.
    for (int i = 0; i < 30; ++i) engine.Frame(0.025f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    ps.Play();
    // A single long frame emits all it owes: 0.2 s × 20 = 4.
    engine.Frame(0.2f);
    EXPECT_EQ(ps.particleCount(), 4);
    // With true the live particles are removed at once, so it stops playing without another frame.
    ps.Stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    // Time scale 0 holds them still, as the paused game does.
    ps.Emit(3);
    // The frame that follows lasts twice the particles' lifetime, so they survive only if their
    // ageing follows scaled time.
    engine.time().timeScale = 0;
    engine.Frame(1.0f);
    EXPECT_EQ(ps.particleCount(), 3);
}

TEST(ParticleSystem, OneShotCycleEndsAfterItsDuration) {
    Engine engine;
    auto& ps = engine.CreateObject("Burst").AddComponent<ParticleSystem>();
    ps.loop = false;
    ps.duration = 0.5f;
    ps.rateOverTime = 10;
    ps.startLifetime = 0.2f;
    // One second in all: emission ends at 0.5 s and the last particle dies at most 0.2 s later,
    // leaving a margin before the checks.
    for (int i = 0; i < 100; ++i) engine.Frame(0.01f);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_FALSE(ps.isPlaying());
}

TEST(Texture, PixelsAndPngRoundTrip) {
    // Width and height differ and opposite corners are marked, so swapped axes or a flip made only
    // on saving or only on loading would show.
    Texture2D t(3, 2, Color(0, 0, 0, 1));
    t.SetPixel(0, 0, Color(1, 0, 0, 1));  // bottom left
    t.SetPixel(2, 1, Color(0, 0, 1, 1));  // top right
    EXPECT_THROW(t.GetPixel(3, 0), std::out_of_range);
    EXPECT_THROW(t.SetPixel(0, -1, Color::White()), std::out_of_range);
    EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);

    auto file = std::filesystem::temp_directory_path() / "sl_texture_roundtrip.png";
    std::string error;
    ASSERT_TRUE(SavePng(file, t.width(), t.height(), t.Pixels(), error)) << error;
    auto back = LoadPng(file, error);
    ASSERT_TRUE(back) << error;
    // Exact comparison works because channels of 0 and 1 survive the eight-bit file without
    // rounding.
    EXPECT_EQ(back->GetPixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(back->GetPixel(2, 1), Color(0, 0, 1, 1));
    std::filesystem::remove(file);

    // A failed load returns null and puts the path into the error text; it does not throw.
    EXPECT_EQ(LoadPng("/nonexistent/dir/x.png", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
    // The pixels of a 3×2 texture are 24 bytes, where 4×4 would need 64.
    EXPECT_FALSE(SavePng(file, 4, 4, t.Pixels(), error));  // wrong size for 4x4
}
TEST(Texture, CheckerCellsAlternateInBothDirectionsForEverySizeAndCellCount) {
    // The colours differ in every channel, alpha included, so none can be left out unnoticed.
    const Color a(0.1f, 0.2f, 0.3f, 1), b(0.9f, 0.8f, 0.7f, 0.5f);
    struct Case {
        int size, cells;
    };
    // Even and odd cell counts, cells that do not divide the size, one cell, more cells than
    // pixels, a one-pixel texture.
    for (Case c : {Case{64, 8}, Case{128, 32}, Case{10, 3}, Case{7, 1}, Case{5, 9}, Case{1, 4},
                   Case{6, 0}}) {
        auto t = Texture2D::Checker(a, b, c.size, c.cells);
        Texture2D want(c.size, c.size, a);
        // Whole pixels per cell, at least one: 10 / 3 gives 3, so a partial fourth cell fills the
        // last pixel; 5 / 9 gives 0 and becomes 1; zero cells count as one cell over the whole
        // texture.
        const int cell = std::max(1, c.size / std::max(1, c.cells));
        // The slow reference: a cell takes b when its column and row add up to an odd number, so
        // the cell at (0, 0) is a.
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                if (((x / cell) + (y / cell)) % 2) want.SetPixel(x, y, b);
        EXPECT_EQ(t->Pixels(), want.Pixels()) << c.size << " pixels, " << c.cells << " cells";
    }
}

TEST(Texture, PngFilesLoadThroughResourcesAsTexturesAndSprites) {
    auto dir = std::filesystem::temp_directory_path() / "sl_png_test";
    std::filesystem::create_directories(dir / "Misc");
    Texture2D t(8, 4, Color(0, 1, 0, 1));
    std::string error;
    ASSERT_TRUE(SavePng(dir / "Misc" / "MainBuildingAtlasDay.png", 8, 4, t.Pixels(), error));
    std::ofstream(dir / "Misc" / "Broken.png") << "not an image";
    Engine engine;
    engine.resources().SetDataDir(dir);
    // Resources needs both the directory and the image loaders before the first load.
    RegisterImageLoaders(engine.resources());
    auto tex = engine.resources().load<Texture2D>("Misc/MainBuildingAtlasDay");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 8);
    EXPECT_EQ(tex->GetPixel(7, 3), Color(0, 1, 0, 1));
    // The type asked for decides what the file becomes, and the path matches whatever its case.
    // Without an extension, the sprite covers the whole 8×4 image.
    auto sprite = engine.resources().load<Sprite>("misc/mainbuildingatlasday");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect, Vec4(0, 0, 8, 4));
    // Starts capturing just before the failing load, whose only signs are a null result and a log
    // line naming the file.
    LogCapture log;
    EXPECT_EQ(engine.resources().load<Texture2D>("Misc/Broken"), nullptr);
    EXPECT_TRUE(log.Contains("Broken.png"));
    std::filesystem::remove_all(dir);
}

TEST(Sprite, UvRectOfAPartOfATexture) {
    auto tex = std::make_shared<Texture2D>(200, 100);
    Sprite s;
    s.texture = tex;
    s.rect = {50, 25, 100, 50};
    // The rect is x, y, width, height in pixels, but the result is two corners: 50/200 and 25/100
    // for the lower one, (50 + 100)/200 and (25 + 50)/100 for the upper.
    Vec4 uv = s.UvRect();
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    EXPECT_FLOAT_EQ(uv.y, 0.25f);
    EXPECT_FLOAT_EQ(uv.z, 0.75f);
    EXPECT_FLOAT_EQ(uv.w, 0.75f);
}

}  // namespace
}  // namespace sl
