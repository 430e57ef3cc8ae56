/*
 * Creates the objects of the lap race and wires them together: circuit, cars, listener, start
 * lights, cameras and HUD. The circuit comes first because each car's tracker points to it, and
 * the cars come before the cameras, which follow the first of them. The UiManager is the meeting
 * point, receiving the cars, lamps, cameras and widgets as they are made. References to the main
 * components are also returned to the caller.
 */
#include "race/race_scene_objects.h"

#include <cstdio>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "race/ai_control.h"
#include "race/car_control.h"
#include "race/car_engine.h"
#include "race/race_cameras.h"
#include "race/race_car_sound.h"
#include "race/track_manager.h"
#include "race/ui_manager.h"
#include "race/waypoint_manager.h"

namespace sl {
namespace {

// Markers are added in the order of the data, and that order is the driving direction, with marker
// 0 as the start line.
WaypointManager& BuildCircuit(Engine& engine, const RaceCircuitData& data) {
    GameObject& root = engine.CreateObject("Circuit");
    WaypointManager& circuit = root.AddComponent<WaypointManager>();
    circuit.smoothNodes = data.smoothNodes;
    circuit.listWaypointNodes.track = &root;
    GameObject& markers = engine.CreateObject("Markers", &root);
    for (size_t i = 0; i < data.markers.size(); ++i) {
        char name[32];
        // Padding to three digits keeps the names in driving order when sorted, up to Marker999;
        // larger numbers grow longer and still fit the buffer.
        std::snprintf(name, sizeof name, "Marker%03zu", i);
        GameObject& m = engine.CreateObject(name, &markers);
        m.transform().SetPosition(data.markers[i]);
        circuit.listWaypointNodes.waypoints.emplace_back(m);
    }
    return circuit;
}

// Builds one car with its sound, tracker, driver and seat, and adds exactly one entry to each of
// `out.cars`, `out.trackers` and `out.drivers`, so one index means the same car in all three.
GameObject& BuildCar(Engine& engine, const RaceCircuitData& circuitData, WaypointManager& circuit,
                     const RaceCarData& data, const RaceGridSlot& slot, bool computerDriven,
                     RaceSceneObjects& out) {
    GameObject& obj = engine.CreateObject(data.name);
    obj.SetTag(data.player ? "Player" : "Untagged");
    obj.transform().SetPosition(slot.position);
    obj.transform().SetRotation(AngleAxis(slot.headingDegrees, kVecUp));
    CarEngine& car = obj.AddComponent<CarEngine>();
    // The cast assigns only the settings base of the component; the rest of the new CarEngine
    // keeps its initial state. The driver's settings below are copied the same way.
    static_cast<CarEngineSettings&>(car) = data.engine;
    // The mass from the data stands in `io` until a physics Read replaces it with the body's.
    car.io.mass = data.massKg;
    // Set straight after creation because RaceCarSound::Start reads the flag to choose the
    // engine's loudness and placement.
    obj.AddComponent<RaceCarSound>().player = data.player;

    // Created without the car as parent, so it does not move along with it. The tracker and the
    // computer driver share this one object as their target.
    GameObject& lookAhead = engine.CreateObject(data.name + " Target");
    TrackManager& tracker = obj.AddComponent<TrackManager>();
    tracker._waypointManager = &circuit;
    tracker._target = &lookAhead;
    tracker._cName = data.name;
    tracker._lato = circuitData.lato;
    tracker._latf = circuitData.latf;
    tracker._laso = circuitData.laso;
    tracker._lasf = circuitData.lasf;

    AiControl* driver = nullptr;
    if (computerDriven) {
        driver = &obj.AddComponent<AiControl>();
        static_cast<AiDriverSettings&>(*driver) = data.driver;
        driver->_target = &lookAhead;
        driver->_start = true;
    } else {
        obj.AddComponent<CarControl>();
    }
    // BuildRaceObjects looks this child up by name for the driver camera, so the two strings must
    // stay the same.
    GameObject& seat = engine.CreateObject("Driver Seat", &obj);
    seat.transform().SetLocalPosition({-0.35f, 1.05f, -0.1f});

    out.cars.emplace_back(car);
    out.trackers.emplace_back(tracker);
    // Null for a car driven by hand; it is added all the same to keep the lists in step.
    out.drivers.emplace_back(driver);
    return obj;
}

GameObject& BuildCamera(Engine& engine, const std::string& name, bool active) {
    GameObject& obj = engine.CreateObject(name);
    obj.AddComponent<Camera>();
    obj.SetActive(active);
    return obj;
}

}  // namespace

RaceSceneObjects BuildRaceObjects(Engine& engine, const RaceCircuitData& circuitData,
                                  const std::vector<RaceCarData>& carData,
                                  const JsonReader& hudLayout, const RaceSceneOptions& options) {
    RaceSceneObjects out;
    WaypointManager& circuit = BuildCircuit(engine, circuitData);
    out.circuit = &circuit;

    GameObject& uiObj = engine.CreateObject("UiManager");
    UiManager& ui = uiObj.AddComponent<UiManager>();
    out.ui = &ui;
    ui.totalLaps = circuitData.laps;

    GameObject* playerCar = nullptr;
    // Stops at the shorter list, so no car is built without a grid slot.
    for (size_t i = 0; i < carData.size() && i < circuitData.grid.size(); ++i) {
        // Opponents are always computer-driven; the player's car is only when the option asks for
        // it.
        const bool computer = !carData[i].player || options.computerDrivesPlayer;
        GameObject& car =
            BuildCar(engine, circuitData, circuit, carData[i], circuitData.grid[i], computer, out);
        if (i == 0) playerCar = &car;
        // BuildCar has just appended this car, so `back()` is the one built in this pass.
        ui.car.push_back(out.cars.back());
    }

    // The race is heard from the player's seat, whichever camera shows it: the rivals' engines
    // come and go around the player's car, and pausing finds the listener to silence.
    if (playerCar) playerCar->AddComponent<AudioListener>();

    // Start lights: three lamps over the grid and the board behind them.
    GameObject& gantry = engine.CreateObject("Start Lights");
    gantry.transform().SetPosition({0, 6, 2});
    for (int i = 0; i < 3; ++i) {
        GameObject& lamp = engine.CreateObject("Lamp " + std::to_string(i + 1), &gantry);
        // Gives x offsets of -1.2, 0 and 1.2, centring the row on the gantry.
        lamp.transform().SetLocalPosition({static_cast<float>(i - 1) * 1.2f, 0, 0});
        ui.startLights[static_cast<size_t>(i)] = &lamp;
    }
    ui.lightTextureR = std::make_shared<Material>("Standard", "Start Board Red");
    ui.lightTextureR->SetColor(Color(0.9f, 0.05f, 0.05f));
    ui.lightTextureG = std::make_shared<Material>("Standard", "Start Board Green");
    ui.lightTextureG->SetColor(Color(0.05f, 0.9f, 0.1f));
    // The board starts out red; the green material is kept in `ui` beside it.
    ui.rendStartLight =
        &engine.CreateObject("Start Board", &gantry).AddComponent<MeshRenderer>(ui.lightTextureR);

    // Cameras: the race cameras wait for the dolly's arrival.
    for (const char* name : {"Chase Camera", UiManager::kDriverCameraName.c_str(), "Flyby Camera"})
        ui.cameras.emplace_back(BuildCamera(engine, name, false));
    // The indices below follow the order of the names above: 0 chase, 1 driver, 2 flyby.
    // Reordering the names would put these components on the wrong cameras.
    if (playerCar) {
        GameObject& driverCam = *ui.cameras[1].get();
        DriverCam& dc = driverCam.AddComponent<DriverCam>();
        Transform* seat = playerCar->transform().Find("Driver Seat");
        // Without a seat object the camera targets the car itself.
        dc.target = seat ? &seat->gameObject() : playerCar;
        dc.car = out.cars.front();
        ui.cameras[2]->AddComponent<Camera_Flyby>();
    }
    // Held apart from `ui.cameras`, so it is not one of the three race views.
    ui.finalCam = &BuildCamera(engine, "Final Camera", false);
    // The one camera created active; the others start switched off.
    GameObject& dollyObj = BuildCamera(engine, "Grid Dolly", true);
    dollyObj.transform().SetPosition({-60, 25, -120});
    StartingGridDollyCam& dolly = dollyObj.AddComponent<StartingGridDollyCam>();
    dolly.target = playerCar;
    dolly.targetOffSet = {0, 3, -9};
    dolly.speed = 12;
    dolly.camManager = &ui;

    // The HUD: its layout is data; the widgets the manager drives are bound by path.
    GameObject& hud = BuildUiLayout(engine, hudLayout);
    ui.instMenuUi = &hud;
    // Paths start at the HUD's root, with a slash for each level down, so renaming or moving a
    // widget in the layout data means changing its path here too.
    BindWidget(hud, "Speedometer", ui.speedometer);
    BindWidget(hud, "Interior High", ui.interiorHi);
    BindWidget(hud, "Interior Low", ui.interiorLow);
    BindWidget(hud, "Speedometer/Speed", ui.txtSpeed);
    BindWidget(hud, "Speedometer/Unit", ui.txtKm);
    BindWidget(hud, "Speedometer/Gear", ui.imgGear);
    BindWidget(hud, "Speedometer/Gear/Number", ui.txtGear);
    BindWidget(hud, "Speedometer/Revs", ui.rpmSlider);
    BindWidget(hud, "Interior High/Panel Speed", ui.txtSpeedPainel);
    BindWidget(hud, "Interior High/Panel Revs", ui.txtRPMPainel);
    BindWidget(hud, "Camera Buttons", ui.btoCams);
    BindWidget(hud, "Camera Buttons/Camera Name", ui.txtCamName);
    BindWidget(hud, "Position", ui.pos1);
    BindWidget(hud, "Lap", ui.txtLap);
    BindWidget(hud, "Final Menu", ui.finalMenu);
    BindWidget(hud, "Final Menu/Final Text", ui.txtFinal);
    return out;
}

}  // namespace sl
