// The story intro (build index 4), shown once on a fresh install: a street in front of the
// garage at dusk with the first car at the kerb, the player's character, the guide talking in
// a speech bubble, and the camera's three poses.
#include <memory>

#include "car/car_catalogue.h"
#include "car/stock_car_properties.h"
#include "garage/garage_content.h"
#include "garage/story_intro.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/pixel_text.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "scenes/game_scenes.h"

namespace sl {

namespace {

// Makes a new material on every call, so recolouring one result never touches another piece.
// Pieces share a material only when the caller passes the same pointer to each, as both legs do
// with the jeans.
std::shared_ptr<Material> Paint(const char* name, Color c, float gloss = 0.2f) {
    auto m = std::make_shared<Material>("Standard", name);
    m->SetColor(c);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// The position is local to the parent. With a null parent the object is a root, so the same
// numbers are world coordinates.
GameObject& Piece(Engine& e, const char* name, GameObject* parent, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> m, Vec3 pos) {
    GameObject& o = e.CreateObject(name, parent);
    o.transform().SetLocalPosition(pos);
    o.AddComponent<MeshFilter>(std::move(mesh));
    o.AddComponent<MeshRenderer>(std::move(m));
    return o;
}

// An empty object that only holds a pose. It has no parent, so its local position and angles are
// also its world ones.
GameObject& Marker(Engine& e, const char* name, Vec3 pos, Vec3 euler) {
    GameObject& o = e.CreateObject(name);
    o.transform().SetLocalPosition(pos);
    o.transform().SetLocalEulerAngles(euler);
    return o;
}

void BuildStreet(Engine& e) {
    RenderSettings& rs = RenderSettings::Of(e);
    rs.ambientLight = Color(0.38f, 0.36f, 0.42f, 1);
    rs.fogColor = Color(0.55f, 0.45f, 0.5f, 1);
    auto asphalt = std::make_shared<Material>("Standard", "IntroAsphalt");
    asphalt->SetMainTexture(
        Texture2D::Checker(Color(0.2f, 0.2f, 0.22f, 1), Color(0.23f, 0.23f, 0.25f, 1), 128, 32));
    // Half the 0.2 thickness is sunk below the origin, which puts the road surface at y = 0, the
    // ground level the other heights are measured from.
    Piece(e, "Road", nullptr, Mesh::Box({80, 0.2f, 200}), asphalt, {0, -0.1f, 0});
    Piece(e, "Pavement", nullptr, Mesh::Box({80, 0.3f, 6}),
          Paint("Pavement", Color(0.45f, 0.45f, 0.47f, 1)), {0, 0.05f, -7});
    // Nine dashes at x = -32 to 32, one every 8 units, each 3 long with a gap of 5. The centre at
    // y = 0.01 rests the 0.02 thick dash on the asphalt, so their top faces don't coincide and
    // flicker.
    for (int i = -4; i <= 4; ++i)
        Piece(e, "Lane", nullptr, Mesh::Box({3, 0.02f, 0.25f}),
              Paint("LaneMark", Color(0.9f, 0.85f, 0.6f, 1)), {float(i) * 8, 0.01f, 3});
    // The garage behind the pavement: its front wall, the door and the sign.
    auto wall = Paint("GarageFront", Color(0.42f, 0.4f, 0.44f, 1));
    Piece(e, "GarageFront", nullptr, Mesh::Box({24, 8, 1}), wall, {0, 4, -11});
    // The wall's street face is at z = -11 + 0.5 = -10.5. A 0.2 thick door centred at -10.4 has
    // its back exactly there and stands out from the wall.
    Piece(e, "GarageDoor", nullptr, Mesh::Box({7, 4.5f, 0.2f}),
          Paint("GarageDoorIntro", Color(0.55f, 0.57f, 0.6f, 1), 0.4f), {0, 2.25f, -10.4f});
    auto sign = Paint("GarageSign", Color(0.95f, 0.6f, 0.1f, 1), 0.3f);
    sign->SetFloat("_Intensity", 1.2f);
    Piece(e, "GarageSign", nullptr, Mesh::Box({8, 1, 0.2f}), sign, {0, 6, -10.4f});
    // The board's lettering, on a plate just in front of it (its street side reads left to
    // right): dark letters on the board's orange, shining by itself as the board does.
    auto lettering = std::make_shared<Material>("SelfIllumin/Diffuse", "GarageSignText");
    lettering->SetMainTexture(DrawPixelText("STREETLINE GARAGE", Color(0.12f, 0.1f, 0.1f, 1),
                                            Color(0.95f, 0.6f, 0.1f, 1), 4));
    // The sign's front face is at z = -10.3, and this 0.04 thick plate spans -10.30 to -10.26.
    // Moving the sign or changing its depth means moving the plate too, or the letters sink into
    // the board.
    Piece(e, "GarageSignText", nullptr, Mesh::Box({7.6f, 0.8f, 0.04f}), lettering, {0, 6, -10.28f});
    // The city beyond the street, where the camera turns at the end.
    for (int i = 0; i < 14; ++i) {
        // The remainder scatters the heights without a random generator, so the skyline is the
        // same on every run: i = 0, 1, 2, 3 give 10, 24, 15, 29. Heights stay within 10 to 32.
        const float h = 10 + float((i * 37) % 23);
        // Centring at h / 2 stands each tower on the ground whatever its height. Steps of 9.5
        // leave 1.5 between the 8 wide blocks, and the depth varies from z = 40 to 59.
        Piece(e, "Tower", nullptr, Mesh::Box({8, h, 8}),
              Paint("Tower", Color(0.25f + 0.02f * float(i % 5), 0.27f, 0.35f, 1)),
              {-60 + float(i) * 9.5f, h / 2, 40 + float((i * 13) % 20)});
    }
    GameObject& sun = e.CreateObject("Sun");
    sun.transform().SetEulerAngles({20, -60, 0});
    Light& l = sun.AddComponent<Light>();
    l.type = LightType::Directional;
    l.color = Color(1, 0.75f, 0.55f, 1);
    l.intensity = 1.0f;
    l.shadows = LightShadows::Soft;
}

// The player's character: a simple figure whose legs swing while it walks.
PlayerCtrl& BuildCharacter(Engine& e) {
    GameObject& p = e.CreateObject("Player");
    p.transform().SetPosition({-6, 0, -5});
    auto jacket = Paint("Jacket", Color(0.2f, 0.35f, 0.7f, 1));
    auto jeans = Paint("Jeans", Color(0.15f, 0.17f, 0.25f, 1));
    auto skin = Paint("Skin", Color(0.85f, 0.68f, 0.52f, 1));
    // Heights count from the character's origin at foot level. The torso spans 0.875 to 1.525,
    // meeting the hips at 0.88 and the bottom of the head at 1.52, so changing one size means
    // shifting its neighbours.
    Piece(e, "Torso", &p, Mesh::Box({0.5f, 0.65f, 0.28f}), jacket, {0, 1.2f, 0});
    Piece(e, "Head", &p, Mesh::Sphere(0.16f), skin, {0, 1.68f, 0});
    // Added before the legs are built because the loop stores each hip in it.
    PlayerCtrl& c = p.AddComponent<PlayerCtrl>();
    for (float x : {-0.13f, 0.13f}) {
        // The hip is an empty pivot at the top of the leg. The 0.86 long box hangs 0.43 below it,
        // so turning the hip swings the leg from its upper end, not about its middle.
        GameObject& hip = e.CreateObject(x < 0 ? "HipL" : "HipR", &p);
        hip.transform().SetLocalPosition({x, 0.88f, 0});
        Piece(e, "Leg", &hip, Mesh::Box({0.17f, 0.86f, 0.2f}), jeans, {0, -0.43f, 0});
        (x < 0 ? c.legL : c.legR) = hip;
    }
    Animator& an = p.AddComponent<Animator>();
    AnimClip walk;
    walk.length = 1;
    walk.loop = true;
    an.states["Walking"] = walk;
    // Getting in: the door opens, the character sits, the door shuts, the camera turns away.
    AnimClip enter;
    enter.length = 2.2f;
    // Events name their handlers by text, so the spelling must match the PlayerCtrl methods
    // exactly; the compiler won't catch a mismatch. Times are seconds into the clip and must stay
    // within its 2.2 length.
    enter.events = {{0.1f, "PlayerCtrl.OpenWindown"},
                    {1.2f, "PlayerCtrl.CloseWindown"},
                    {2.0f, "PlayerCtrl.MoveToCity"}};
    an.states["EnterCar"] = enter;
    c.anim = an;
    return c;
}

}  // namespace

// Build order matters here: the player takes the door hinge, then the camera controller, then the
// dialog's background, and the dialog takes the player. Each must exist before it is handed over.
void BuildIntroScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    BuildStreet(engine);

    // The first car at the kerb in its factory paint, and its driver's door that swings open.
    if (auto car = engine.resources().load<const StockCarData>(CarTemplatePath("130"))) {
        // These materials are loaded by path and changed in place, not made by Paint, so the
        // colours show on the car only through parts that use the same loaded materials. A
        // material that fails to load is skipped by itself; without the car data the whole step is
        // skipped.
        for (const char* m : {"CarMaterials/carpaint_main", "CarMaterials/carpaint_hood",
                              "CarMaterials/carpaint_roof", "CarMaterials/carpaint_spoiler"})
            if (auto mat = engine.resources().load<Material>(m)) {
                mat->SetColor(car->stockColor);
                mat->SetMainTexture(engine.resources().load<Texture2D>("Vinyls/Plain/000"));
            }
        if (auto w = engine.resources().load<Material>("CarMaterials/carpaint_windows"))
            w->SetColor(car->stockWindowColor);
        if (auto r = engine.resources().load<Material>("CarMaterials/rim"))
            r->SetColor(car->stockRimColor);
    }
    // Parent of both the car body and the door hinge, so moving or turning the spot carries them
    // together. If the body is missing, the error is logged and the scene still gets its hinge and
    // door.
    GameObject& carSpot = engine.CreateObject("CarSpot");
    carSpot.transform().SetPosition({2, 0, -2.5f});
    carSpot.transform().SetEulerAngles({0, 90, 0});
    if (auto t = engine.resources().load<Template>("CarPartsSimple/130_PartsSimple"))
        engine.Instantiate(*t, &carSpot, carSpot.transform().Position(),
                           carSpot.transform().Rotation());
    else
        Log::Error(
            "story intro: the first car's display body \"CarPartsSimple/130_PartsSimple\" is "
            "missing");
    GameObject& hinge = engine.CreateObject("DoorHinge", &carSpot);
    hinge.transform().SetLocalPosition({-0.92f, 0.5f, 0.55f});
    // The 1.1 long panel is shifted back by half its length, so it runs from z = -1.1 to 0 and the
    // hinge sits on its front edge. Centred on the hinge, it would spin about its middle.
    Piece(engine, "Door", &hinge, Mesh::Box({0.06f, 0.6f, 1.1f}),
          Paint("DoorPanel", Color(0.85f, 0.1f, 0.1f, 1), 0.8f), {0, 0.1f, -0.55f});

    PlayerCtrl& player = BuildCharacter(engine);
    player.windown = hinge;
    // Repeats the position BuildCharacter gives the player; change both together.
    player.player_1 = Marker(engine, "PlayerStart", {-6, 0, -5}, {0, 90, 0});
    player.player_2 = Marker(engine, "PlayerAtCar", {1.0f, 0, -4.0f}, {0, 0, 0});

    GameObject& camObj = engine.CreateObject("IntroCamera");
    camObj.SetTag("MainCamera");
    Camera& cam = camObj.AddComponent<Camera>();
    cam.fieldOfView = 50;
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.85f, 0.55f, 0.45f, 1);
    camObj.AddComponent<AudioListener>();
    CameraGaraCtrl& camCtrl = camObj.AddComponent<CameraGaraCtrl>();
    // The first pose stands on the road at z = 7 and faces back towards the garage. The third has
    // a yaw of 0 and a slight upward tilt, looking the opposite way to the towers at z = 40 and
    // beyond.
    camCtrl.camera_1 = Marker(engine, "CameraPose1", {-1, 2.2f, 7}, {10, 180, 0});
    camCtrl.camera_2 = Marker(engine, "CameraPose2", {-4, 1.8f, 4}, {8, 150, 0});
    camCtrl.camera_3 = Marker(engine, "CameraPose3", {0, 3, -4}, {-5, 0, 0});
    player.cam = camCtrl;

    GameObject& ui = LoadUiLayout(engine, "story_intro");
    UIGaraCtrl& dialog = ui.AddComponent<UIGaraCtrl>();
    // Widgets are found by their names in the layout, so a rename there must be repeated here.
    // Talk is bound to two fields, the object and its animation.
    BindWidget(ui, "Boss", dialog.bossRec);
    BindWidget(ui, "Talk", dialog.talkObj);
    BindWidget(ui, "Talk", dialog.talkAnim);
    BindWidget(ui, "Talk/Text", dialog.talkText);
    BindWidget(ui, "GetCar", dialog.getCarObj);
    BindWidget(ui, "Continue", dialog.continueObj);
    BindWidget(ui, "Bg", dialog.bg);
    // Must follow the binding of Bg, since it passes on what that call stored.
    player.bg = dialog.bg;
    dialog.playerCtrl = player;
    dialog.talk = GarageContentOf(engine).storyLines;
    // Guarantees at least one line of speech when the content supplies none.
    if (dialog.talk.empty()) dialog.talk = {"Welcome to Streetline."};
    // The prompt and the button wait off screen for their cue.
    if (auto* r = FindWidgetObject(ui, "Continue").GetComponent<RectTransform>())
        r->SetAnchoredY(-200);
    if (auto* r = FindWidgetObject(ui, "GetCar").GetComponent<RectTransform>())
        r->SetAnchoredX(500);
    // Hidden only after being bound and moved aside: the dialog already holds both objects, so it
    // doesn't have to look them up while they are inactive.
    FindWidgetObject(ui, "GetCar").SetActive(false);
    FindWidgetObject(ui, "Continue").SetActive(false);
}

}  // namespace sl
