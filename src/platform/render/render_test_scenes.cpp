/*
 * Fills an engine with fixed scenes, each builder setting up a camera first and then the objects
 * it looks at. MeshObject does the common work of creating an object and giving it a mesh and a
 * material, and GreyCamera serves the small scenes. Builders only add and never clear, so they
 * expect an engine without another main camera. The layouts repeat from run to run: positions are
 * constants, and the benchmark's random numbers start from a fixed seed.
 */
#include "platform/render/render_test_scenes.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/projector.h"
#include "platform/render/texture.h"

namespace sl {

namespace {
// Mesh and material are shared pointers, so many objects can use one of each. The returned
// reference lets the caller add rotation, scale or the static flag afterwards.
GameObject& MeshObject(Engine& e, const char* name, std::shared_ptr<Mesh> mesh,
                       std::shared_ptr<Material> mat, Vec3 pos, GameObject* parent = nullptr) {
    GameObject& o = e.CreateObject(name, parent);
    o.transform().SetPosition(pos);
    o.AddComponent<MeshFilter>(std::move(mesh));
    o.AddComponent<MeshRenderer>(std::move(mat));
    return o;
}
// The main camera at the origin, looking along +z at 60° over a grey background.
void GreyCamera(Engine& engine) {
    GameObject& camObj = engine.CreateObject("Main Camera");
    camObj.SetTag("MainCamera");
    Camera& cam = camObj.AddComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.5f, 0.5f, 0.5f, 1);
    cam.fieldOfView = 60;
}
}  // namespace

void BuildRenderTestScene(Engine& engine) {
    GreyCamera(engine);

    GameObject& sunObj = engine.CreateObject("Sun");
    Light& sun = sunObj.AddComponent<Light>();
    sun.type = LightType::Directional;
    sun.intensity = 1.0f;
    // Positive pitch tips the forward axis downwards, so the sun shines down at 50°.
    sunObj.transform().SetEulerAngles({50, -30, 0});

    auto red = std::make_shared<Material>("Standard", "red");
    red->SetColor(Color(1, 0, 0, 1));
    GameObject& cube = MeshObject(engine, "Cube", Mesh::Box({1.5f, 1.5f, 1.5f}), red, {0, 0, 5});
    // Turned by 25°, the cube shows the camera two side faces, which meet the sunlight at
    // different angles.
    cube.transform().SetEulerAngles({0, 25, 0});
}

void BuildRenderDecalTestScene(Engine& engine) {
    GreyCamera(engine);
    auto half = std::make_shared<Texture2D>(8, 8, Color(0, 0, 0, 0));
    // Point filtering keeps the edge between columns 3 and 4 sharp; smoothing would blend white
    // into clear there and blur the two halves.
    half->filterMode = FilterMode::Point;
    half->wrapMode = WrapMode::Clamp;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) half->SetPixel(x, y, Color::White());
    // Each quad is 5 wide, so they cover x −5.5 to −0.5 and 0.5 to 5.5 with grey between them.
    // Each needs its own material, because the overlay colour belongs to the material.
    for (float x : {-3.0f, 3.0f}) {
        auto m = std::make_shared<Material>("Unlit", x < 0 ? "decal" : "multiplied");
        m->SetColor(Color(0, 0, 1, 1));
        m->SetMainTexture(half);
        if (x < 0) m->SetColor("_OverlayColor", Color(1, 0, 0, 1));
        GameObject& quad = MeshObject(engine, x < 0 ? "Decal" : "Multiplied",
                                      Mesh::Box({5, 5, 0.01f}), m, {x, 0, 10});
        // The box's −z face looks at the camera; turned round, its texture reads left to right.
        quad.transform().SetEulerAngles({0, 180, 0});
    }
}

void BuildRenderCullTestScene(Engine& engine) {
    GreyCamera(engine);

    auto flat = [](const char* name, Color c) {
        auto m = std::make_shared<Material>("Unlit", name);
        m->SetColor(c);
        return m;
    };
    auto red = flat("red", Color(1, 0, 0)), green = flat("green", Color(0, 1, 0)),
         blue = flat("blue", Color(0, 0, 1)), yellow = flat("yellow", Color(1, 1, 0));
    auto cube = Mesh::Box();
    // The box runs from x −13.26 to −9.26, so a test on its centre alone would drop it. The scale
    // must count too: the unscaled mesh would end at −10.76, short of the view's edge of −10.26 at
    // z 10.
    GameObject& left = MeshObject(engine, "Left Edge", cube, red, {-11.26f, 0, 10});
    left.transform().SetLocalScale({4, 2, 0.5f});
    left.GetComponent<MeshRenderer>()->isStatic = true;
    auto small = Mesh::Box({1.5f, 1.5f, 1.5f});
    // Half of 1.5 below 6.2 is 5.45, so about 0.3 of each cube lies under the view's top edge of
    // 5.77. The centres stand at x −8, −4, 0, 4 and 8.
    for (int i = 0; i < 5; ++i)
        MeshObject(engine, "Top Edge", small, green, {-8.0f + float(i) * 4, 6.2f, 10});
    // The pair shares mesh, material and static flag and differs only in position. The cubes end
    // at x 3.5 and start again at 5.5, so a merge that lost a position would close or move the
    // gap.
    for (float x : {3.0f, 6.0f})
        MeshObject(engine, "Merged", cube, blue, {x, -1, 10})
            .GetComponent<MeshRenderer>()
            ->isStatic = true;
    MeshObject(engine, "Loose", cube, yellow, {-3, -1, 10});
}

void BuildRenderBenchScene(Engine& engine, int objectCount) {
    GameObject& camObj = engine.CreateObject("Main Camera");
    camObj.SetTag("MainCamera");
    Camera& cam = camObj.AddComponent<Camera>();
    // With the default 2000 objects the last row lies near z 220, about 290 from the camera and
    // well inside this distance.
    cam.farClipPlane = 800;
    camObj.transform().SetPosition({0, 18, -70});
    camObj.transform().SetEulerAngles({14, 0, 0});

    GameObject& skyObj = engine.CreateObject("Sky");
    TimeOfDaySky& sky = skyObj.AddComponent<TimeOfDaySky>();
    sky.hour = 16.5f;
    sky.dayLengthMinutes = 60;

    auto ground = std::make_shared<Material>("Standard", "asphalt");
    ground->SetColor(Color(0.32f, 0.33f, 0.35f, 1));
    ground->SetMainTexture(
        Texture2D::Checker(Color(0.9f, 0.9f, 0.9f, 1), Color(0.75f, 0.75f, 0.78f, 1), 256, 16));
    MeshObject(engine, "Ground", Mesh::Plane(600, 600, 4), ground, {0, 0, 60});

    // A few shared paints, as the game's content shares them.
    Color paints[] = {{0.8f, 0.15f, 0.1f, 1},   {0.15f, 0.35f, 0.8f, 1}, {0.9f, 0.8f, 0.2f, 1},
                      {0.85f, 0.85f, 0.85f, 1}, {0.2f, 0.6f, 0.3f, 1},   {0.5f, 0.3f, 0.6f, 1}};
    std::vector<std::shared_ptr<Material>> mats;
    for (const Color& c : paints) {
        auto m = std::make_shared<Material>("Standard", "paint");
        m->SetColor(c);
        m->SetFloat("_Glossiness", 0.6f);
        m->SetFloat("_Metallic", 0.3f);
        mats.push_back(m);
    }
    std::shared_ptr<Mesh> shapes[] = {Mesh::Box(), Mesh::Sphere(0.5f, 16, 10),
                                      Mesh::Cylinder(0.5f, 1, 16)};
    // The fixed seed gives the same city on each run. The draws are made in a set order, as braced
    // lists are evaluated left to right, so adding or moving one changes all the blocks after it.
    Random rng(7);
    // The smallest square grid that holds all objects: 2000 gives 45 columns, and the last object
    // lands in column 19 of row 44. With a count of 0 the side is 0, but the loop that divides by
    // it does not run.
    int side = int(std::ceil(std::sqrt(float(objectCount))));
    GameObject& city = engine.CreateObject("City");
    for (int i = 0; i < objectCount; ++i) {
        int gx = i % side, gz = i / side;
        float h = rng.Range(1.0f, 8.0f);
        // Half the height as y stands a shape one unit high on the ground once it is scaled by h.
        // The grid step is 5 and each place shifts by up to 1 either way.
        Vec3 pos{(float(gx) - float(side) / 2) * 5.0f + rng.Range(-1.0f, 1.0f), h / 2,
                 float(gz) * 5.0f + rng.Range(-1.0f, 1.0f)};
        // Three shapes and six paints step together, so a paint always meets the same shape: boxes
        // get paints 0 and 3, spheres 1 and 4, cylinders 2 and 5. That makes six pairs of mesh and
        // material in all.
        GameObject& o =
            MeshObject(engine, "Block", shapes[i % 3], mats[size_t(i) % mats.size()], pos, &city);
        o.transform().SetLocalScale({rng.Range(1.5f, 3.5f), h, rng.Range(1.5f, 3.5f)});
        o.transform().SetEulerAngles({0, rng.Range(0.0f, 90.0f), 0});
    }

    // Street lamps: point lights over glowing bulbs.
    auto bulb = std::make_shared<Material>("Standard", "lamp");
    bulb->SetColor(Color(1, 0.85f, 0.5f, 1));
    bulb->SetFloat("_Intensity", 2);
    // The lamps run from x −60 to 59 in steps of 17. The range of 18 is longer than a step, so
    // neighbouring lights overlap.
    for (int i = 0; i < 8; ++i) {
        Vec3 p{-60.0f + float(i) * 17.0f, 6, 5};
        MeshObject(engine, "Lamp", Mesh::Sphere(0.4f, 12, 8), bulb, p);
        GameObject& l = engine.CreateObject("LampLight");
        l.transform().SetPosition(p);
        Light& light = l.AddComponent<Light>();
        light.type = LightType::Point;
        light.color = Color(1, 0.8f, 0.5f, 1);
        light.intensity = 2;
        light.range = 18;
    }

    GameObject& smoke = engine.CreateObject("Chimney Smoke");
    smoke.transform().SetPosition({10, 9, 20});
    // Pitch −90 turns the forward axis straight up, the opposite of the projector's 90 below.
    smoke.transform().SetEulerAngles({-90, 0, 0});
    ParticleSystem& ps = smoke.AddComponent<ParticleSystem>();
    ps.rateOverTime = 40;
    ps.startLifetime = 4;
    ps.startSpeed = 2;
    ps.startSize = 1.2f;
    ps.sizeOverLifetimeEnd = 3;
    ps.startColor = Color(0.8f, 0.8f, 0.8f, 0.6f);

    sky.sunFlareBrightness = 0.5f;  // the sky's own glare on its sun

    auto blob = std::make_shared<Material>("Projector/Multiply", "blob shadow");
    blob->SetColor(Color(0.2f, 0.2f, 0.2f, 0.8f));
    GameObject& proj = engine.CreateObject("Blob Shadow");
    // Looking straight down from y 4, the projector reaches the ground within its default far
    // plane of 10. The size of 4 is half the square, so the shadow covers 8 × 8.
    proj.transform().SetPosition({0, 4, -30});
    proj.transform().SetEulerAngles({90, 0, 0});
    Projector& pr = proj.AddComponent<Projector>();
    pr.orthographicSize = 4;
    pr.material = blob;
}

}  // namespace sl
