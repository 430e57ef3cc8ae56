#include "scenes/race_scene.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/json/json.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "race/car_engine.h"
#include "race/circuit_geometry.h"
#include "race/circuit_scenery.h"
#include "race/race_cameras.h"
#include "race/race_car_body.h"
#include "race/race_chase_cam.h"
#include "race/race_content.h"
#include "race/ui_manager.h"
#include "race/waypoint_route.h"
#include "replay/race_replay.h"
#include "scenes/pause_back.h"

namespace sl {
namespace {

// The "camera" control (key C, gamepad Y) does what the on-screen camera button does, once the
// button shows.
class RaceCameraKey : public Component {
  public:
    Ref<UiManager> ui;
    void Update() override {
        const bool down = engine().controls().Get("camera") > 0.5f;
        UiManager* m = ui.get();
        GameObject* buttons = m ? m->btoCams.get() : nullptr;
        if (down && !wasDown_ && buttons && buttons->activeInHierarchy()) m->NextCamera();
        wasDown_ = down;
    }

  private:
    bool wasDown_ = false;
};

// For looking at the driver's view without a keyboard (screenshots, benchmarks): switches to the
// driver camera as soon as the camera button shows, as a press of C would.
class DriverViewAtStart : public Component {
  public:
    Ref<UiManager> ui;
    void Update() override {
        UiManager* m = ui.get();
        GameObject* buttons = m ? m->btoCams.get() : nullptr;
        if (!buttons || !buttons->activeInHierarchy()) return;
        for (size_t i = 0; i < m->cameras.size(); ++i) {
            const GameObject* active = m->cameras[size_t(m->currentActiveCam)].get();
            if (active && active->name() == UiManager::kDriverCameraName) break;
            m->NextCamera();
        }
        SetEnabled(false);
    }
};

std::shared_ptr<Material> Paint(const char* name, Color c, float emission = 0) {
    auto m = std::make_shared<Material>("Standard", name);
    m->SetColor(c);
    if (emission > 0)
        m->SetColor("_EmissionColor", Color(c.r * emission, c.g * emission, c.b * emission));
    return m;
}

// The gantry over the start line: posts and a bar, the board whose colour the lights sequence
// changes, and a lamp on the board for each of the three lights (shown while that light is on).
void DressStartLights(Engine& engine, UiManager& ui, float roadWidth) {
    GameObject* gantry = engine.Find("Start Lights");
    MeshRenderer* board = ui.rendStartLight.get();
    if (!gantry || !board) return;
    const Vec3 top = gantry->transform().Position();
    const auto steel = Paint("Gantry", Color(0.25f, 0.26f, 0.3f));
    auto box = [&](const char* name, Vec3 size, Vec3 position) {
        GameObject& o = engine.CreateObject(name, gantry);
        o.transform().SetPosition(position);
        o.AddComponent<MeshFilter>(Mesh::Box(size));
        o.AddComponent<MeshRenderer>(steel);
    };
    const float half = roadWidth * 0.5f + 1;
    box("Post Left", {0.4f, top.y + 1, 0.4f}, {top.x - half, (top.y + 1) * 0.5f, top.z});
    box("Post Right", {0.4f, top.y + 1, 0.4f}, {top.x + half, (top.y + 1) * 0.5f, top.z});
    box("Bar", {half * 2 + 0.4f, 0.4f, 0.4f}, {top.x, top.y + 0.8f, top.z});
    board->gameObject().AddComponent<MeshFilter>(Mesh::Box({4.4f, 1.4f, 0.3f}));
    const auto bulb = Paint("Start Lamp", Color(1, 0.15f, 0.05f), 3);
    for (const Ref<GameObject>& lampRef : ui.startLights) {
        GameObject* lamp = lampRef.get();
        if (!lamp) continue;
        lamp->transform().SetLocalPosition(lamp->transform().LocalPosition() + Vec3(0, 0, -0.25f));
        lamp->AddComponent<MeshFilter>(Mesh::Sphere(0.45f, 16, 10));
        lamp->AddComponent<MeshRenderer>(bulb);
        Light& glow = lamp->AddComponent<Light>();
        glow.type = LightType::Point;
        glow.color = Color(1, 0.2f, 0.1f);
        glow.intensity = 2;
        glow.range = 12;
    }
}

// The driver camera sits where the driver's eyes are: inside the cabin (a closed solid, whose
// walls are not drawn from within), above the bonnet, left of the centre line. From the car's
// origin it looked at the underside of its own body and saw almost nothing else.
void SeatTheDriver(Engine& engine, const RaceSceneObjects& race) {
    UiManager& ui = *race.ui.get();
    GameObject* camera = ui.cameras.size() > 1 ? ui.cameras[1].get() : nullptr;
    DriverCam* driver = camera ? camera->GetComponent<DriverCam>() : nullptr;
    if (!driver || race.cars.empty() || !race.cars.front().get()) return;
    const RaceCarBodyShape shape;
    const float bonnetTop = shape.shellCenter.y + shape.shellSize.y * 0.5f;
    GameObject& seat = engine.CreateObject("Driver Seat", &race.cars.front()->gameObject());
    seat.transform().SetLocalPosition({-0.35f, bonnetTop + 0.35f, 0.5f});
    driver->target = &seat;
    // Close enough to the bonnet and the windscreen pillars that the default near plane would
    // cut their nearest parts away.
    if (Camera* cam = camera->GetComponent<Camera>()) cam->nearClipPlane = 0.05f;
}

void DressCameras(const RaceSceneObjects& race) {
    UiManager& ui = *race.ui.get();
    auto sky = [](GameObject* obj) {
        if (!obj) return;
        if (Camera* cam = obj->GetComponent<Camera>()) {
            cam->clearFlags = CameraClearFlags::SolidColor;
            cam->backgroundColor = Color(0.55f, 0.7f, 0.9f);
            cam->farClipPlane = 2000;
        }
    };
    for (const Ref<GameObject>& cam : ui.cameras) sky(cam.get());
    sky(ui.finalCam.get());
    if (GameObject* dolly = race.ui->engine().Find("Grid Dolly")) sky(dolly);
    if (!ui.cameras.empty() && ui.cameras[0].get() && !race.cars.empty())
        ui.cameras[0]->AddComponent<RaceChaseCam>().target = &race.cars.front()->gameObject();
    // The final camera looks down the start straight at the finishers.
    if (GameObject* fin = ui.finalCam.get()) {
        fin->transform().SetPosition({-18, 9, 40});
        fin->transform().LookAt({0, 0, 10});
    }
}

}  // namespace

RaceSceneObjects BuildRaceWorld(Engine& engine, const std::filesystem::path& dataDir,
                                const RaceSceneOptions& options) {
    // A playback restores the recorded start before anything draws a random number.
    const ReplayStart replayStart = BeginRaceReplay(engine);
    const RaceCircuitData circuit = LoadRaceCircuit(dataDir);
    const std::vector<RaceCarData> cars = LoadRaceCars(dataDir);
    const JsonReader hud = JsonReader::FromFile(dataDir / "race" / "race_hud.json");

    RaceSceneObjects race = BuildRaceObjects(engine, circuit, cars, hud, options);
    for (size_t i = 0; i < race.cars.size(); ++i)
        AttachRaceCarBody(engine, *race.cars[i].get(), cars[i].massKg, cars[i].colour);

    CircuitShape shape;
    shape.roadWidth = circuit.roadWidth;
    shape.runOff = circuit.runOff;
    GameObject& track = BuildCircuitScenery(
        engine, BuildCircuitGeometry(WaypointRoute(circuit.markers, circuit.smoothNodes), shape));
    // Road, kerbs, walls and ground never move: the renderer may merge them.
    for (MeshRenderer* r : track.GetComponentsInChildren<MeshRenderer>(true)) r->isStatic = true;

    GameObject& sun = engine.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    Light& light = sun.AddComponent<Light>();
    light.type = LightType::Directional;
    light.intensity = 1.1f;
    light.shadows = LightShadows::Soft;

    DressStartLights(engine, *race.ui.get(), circuit.roadWidth);
    DressCameras(race);
    SeatTheDriver(engine, race);
    engine.CreateObject("Race Keys").AddComponent<RaceCameraKey>().ui = race.ui;
    // The pause button sits under the position read-out, clear of the camera button.
    Ref<UiManager> ui = race.ui;
    AddPauseBack(
        engine,
        [ui] {
            if (UiManager* m = ui.get()) m->LeaveRace();
        },
        PauseBackLayout{.buttonOffset = {40, 170}});
    AttachRaceReplay(engine, race, options.computerDrivesPlayer, replayStart,
                     {circuit.name, cars.empty() ? std::string() : cars.front().carClass});
    return race;
}

void BuildRaceScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    BuildRaceWorld(engine, engine.resources().dataDir(), {});
}

void BuildRaceDriverViewScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    RaceSceneObjects race = BuildRaceWorld(engine, engine.resources().dataDir(), {});
    engine.CreateObject("Driver View").AddComponent<DriverViewAtStart>().ui = race.ui;
}

void BuildRaceAutoScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    BuildRaceWorld(engine, engine.resources().dataDir(), {.computerDrivesPlayer = true});
}

}  // namespace sl
