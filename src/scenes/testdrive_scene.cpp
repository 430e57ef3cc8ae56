/*
 * Builds a test ground with a car to drive, its read-outs and a pause menu. The lot, the HUD and
 * the car are separate builders, and BuildTestDriveScene runs them in that order. The input
 * component and the HUD hold no car of their own: both look up TheManager::vehicleController every
 * frame and idle while it is null, which is why they can be created before the car. The choice of
 * car goes through the preference store, so ChooseCar has to run before the car is created.
 */
#include "scenes/testdrive_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "car/car_assembly.h"
#include "car/car_catalogue.h"
#include "car/car_paint.h"
#include "car/car_record.h"
#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "scenes/pause_back.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"
#include "wheels/driver_input.h"

namespace sl {

namespace {

// Hands the named controls to the car as the driver's record, as the on-screen pedals and
// buttons would.
class TestDriveDriver : public Component {
  public:
    // Passes the controls on every frame, but touches the brake lights only when braking starts or
    // stops.
    void Update() override {
        VehicleController* vc = TheManager::vehicleController.get();
        if (!vc) return;
        vc->Drive(DriverInput::FromControls(engine().controls()));
        // A small dead zone: an input of 0.05 leaves the lights off, 0.3 turns them on.
        const bool braking = vc->brakeInput > 0.1f;
        if (braking != braking_) {
            SetActiveLensFlares(braking);
            // Releasing the brake goes back to the manager's default level, not to zero, so lamps
            // that glow by default keep doing so.
            SetBrakeMaterial(braking ? 1 : TheManager::brakeLightsOnDefaultEmmision);
            braking_ = braking;
        }
    }
    // Builds the scene again (after a scenario has chosen another car).
    void Reload() { engine().scenes().LoadScene("testdrive"); }
    void DescribeActions(ActionList& a) const override {
        a.Add("Reload", &TestDriveDriver::Reload);
    }

  private:
    bool braking_ = false;
};

// The test drive's read-outs: speed, gear and engine speed in the bottom corner.
class TestDriveHud : public Component {
  public:
    Ref<Text> label;
    void LateUpdate() override {
        VehicleController* vc = TheManager::vehicleController.get();
        Text* t = label.get();
        if (!vc || !t) return;
        // Gears count from zero inside the controller, so currentGear 0 reads "1"; a direction of
        // -1 shows "R" whatever the gear.
        const std::string gear = vc->direction == -1 ? "R" : std::to_string(vc->currentGear + 1);
        // The sign is dropped: reversing at -12 reads 12, with the "R" telling the direction.
        const std::string& speed = speed_.For(std::fabs(vc->speed));
        const std::string& rpm = rpm_.For(vc->engineRPM);
        // A parked car's read-outs stay as they are: the label is left alone then.
        if (t == written_ && speed == shownSpeed_ && rpm == shownRpm_ && gear == shownGear_) return;
        t->text = speed + " km/h   gear " + gear + "   " + rpm + " rpm";
        written_ = t;
        shownSpeed_ = speed;
        shownRpm_ = rpm;
        shownGear_ = gear;
    }

  private:
    NumberText speed_{"0"}, rpm_{"0"};
    // Only compared, never dereferenced. It makes a newly assigned label get its text even when
    // the numbers have not changed.
    const Text* written_ = nullptr;
    std::string shownSpeed_, shownRpm_, shownGear_;
};

}  // namespace

void AddDrivingHud(Engine& engine) {
    GameObject& root = engine.CreateObject("TestDriveHud");
    root.AddComponent<Canvas>();
    GameObject& labelObj = engine.CreateObject("Readout", &root);
    RectTransform& r = EnsureRect(labelObj);
    // Anchor and pivot are both the bottom-right corner, so the offset {-40, 30} means 40 in from
    // the right edge and 30 up.
    r.SetAnchors({1, 0}, {1, 0});
    r.SetPivot({1, 0});
    r.SetSize({900, 80});
    r.SetAnchoredPosition({-40, 30});
    Text& text = labelObj.AddComponent<Text>();
    text.fontSize = 48;
    text.alignment = TextAlign::LowerRight;
    root.AddComponent<TestDriveHud>().label = text;
}

namespace {

std::shared_ptr<Material> Surface(const char* name, Color a, Color b, int cells) {
    auto m = std::make_shared<Material>("Standard", name);
    m->SetMainTexture(Texture2D::Checker(a, b, 128, cells));
    m->SetFloat("_Glossiness", 0.15f);
    return m;
}

// The mesh and the collider take the same size, so what is seen is what the car hits. The look and
// the grip are passed separately, and the ground material may be null.
GameObject& Block(Engine& e, const char* name, const Vec3& pos, const Vec3& size, const Vec3& euler,
                  std::shared_ptr<Material> look, PhysicMaterialPtr ground) {
    GameObject& o = e.CreateObject(name);
    o.transform().SetPosition(pos);
    o.transform().SetEulerAngles(euler);
    o.AddComponent<MeshFilter>(Mesh::Box(size));
    o.AddComponent<MeshRenderer>(std::move(look));
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetSharedMaterial(std::move(ground));
    return o;
}

PhysicMaterialPtr Ground(const char* name, float friction) {
    auto m = std::make_shared<PhysicMaterial>();
    m->name = name;
    // One value serves for both, so a tyre or crate that starts to slide meets the same friction
    // as before.
    m->dynamicFriction = m->staticFriction = friction;
    return m;
}

// The car to drive: the stored current car, else the first of the catalogue. A car without a
// record yet gets its first record, as the garage would write it.
bool ChooseCar(Engine& e) {
    PreferenceStore& p = e.prefs();
    std::string id = p.getString("CurrentCarID");
    // A stored id whose template cannot be loaded is treated like no id at all, so a stale
    // preference falls back to the first car.
    if (id.empty() || !e.resources().load<const StockCarData>(CarTemplatePath(id))) {
        auto all = e.resources().ListPaths<const StockCarData>("CarPrefabs");
        if (all.empty()) {
            Log::Error("testdrive: the car catalogue holds no car");
            return false;
        }
        auto first = e.resources().load<const StockCarData>(all.front());
        id = first->carID;
        // Written back so that later readers of the preference get the same car as this function
        // chose.
        p.setString("CurrentCarID", id);
    }
    // The rim key stands for the whole record: if it exists, the record is left as it is and the
    // player's changes survive.
    if (!p.hasKey(TheManager::CarKey(id, "CurrentRimID")))
        WriteFirstCarRecord(p, *e.resources().load<const StockCarData>(CarTemplatePath(id)));
    return true;
}

}  // namespace

void BuildDrivingLot(Engine& engine) {
    // Lets the lot be built on an engine that has no physics yet, without adding a second system
    // to one that has.
    if (!PhysicsSystem::Of(engine)) engine.AddSystem<PhysicsSystem>();
    Engine::BuildScope scope(engine);
    GameObject& sunObj = engine.CreateObject("Sun");
    Light& sun = sunObj.AddComponent<Light>();
    sun.type = LightType::Directional;
    sun.intensity = 1.1f;
    sun.shadows = LightShadows::Soft;
    sunObj.transform().SetEulerAngles({50, -30, 0});

    auto asphalt = Ground("Asphalt", 0.8f);
    auto dirt = Ground("DirtRoad", 0.6f);
    auto grass = Ground("Grass", 0.5f);
    // A long straight runway down the middle (x = 0), the features off to the sides.
    Block(engine, "Asphalt", {0, -0.5f, 0}, {240, 1, 1200}, {0, 0, 0},
          Surface("asphalt", Color(0.3f, 0.3f, 0.32f, 1), Color(0.34f, 0.34f, 0.36f, 1), 64),
          asphalt);
    // The asphalt's top is at -0.5 + 0.5 = 0 and this one's at 0.01. The small step keeps the two
    // faces from coinciding, which would make them flicker and leave unclear which one a wheel
    // touches.
    Block(engine, "Grass", {-80, -0.49f, -300}, {60, 1, 160}, {0, 0, 0},
          Surface("grass", Color(0.25f, 0.5f, 0.2f, 1), Color(0.3f, 0.55f, 0.22f, 1), 32), grass);
    Block(engine, "DirtPatch", {40, -0.49f, -420}, {30, 1, 60}, {0, 0, 0},
          Surface("dirt", Color(0.5f, 0.38f, 0.25f, 1), Color(0.45f, 0.34f, 0.22f, 1), 24), dirt);
    auto concrete =
        Surface("concrete", Color(0.6f, 0.6f, 0.6f, 1), Color(0.65f, 0.65f, 0.65f, 1), 8);
    // The ramp rises 12° to about 2 m, the slope a steady 8° hill.
    Block(engine, "Ramp", {-30, 0.5f, -380}, {8, 1, 12}, {-12, 0, 0}, concrete, asphalt);
    Block(engine, "Slope", {70, 3, -200}, {16, 1, 50}, {-8, 0, 0}, concrete, asphalt);
    // The same block with the pitch reversed, moved on by its length along the ground: 50 * cos 8°
    // is about 49.5, so z is about -150.5 and the two meet at a crest near z = -175.2.
    Block(engine, "SlopeDown", {70, 3, -200 + 50 * std::cos(8 * kDeg2Rad)}, {16, 1, 50}, {8, 0, 0},
          concrete, asphalt);
    auto crate = Surface("crate", Color(0.7f, 0.5f, 0.25f, 1), Color(0.6f, 0.42f, 0.2f, 1), 2);
    // Two layers of three: the remainder picks the column and the quotient the layer. For i = 4, x
    // is -13.2 and y is 1.5, right on top of crate 1.
    for (int i = 0; i < 6; ++i) {
        GameObject& box =
            Block(engine, "Box", {-12.0f - float(i % 3) * 1.2f, 0.5f + float(i / 3), -420},
                  {1, 1, 1}, {0, 0, 0}, crate, nullptr);
        // The body is what lets the crates be knocked about; the other blocks have only colliders
        // and stay put.
        box.AddComponent<Rigidbody>().SetMass(25);
    }
}

bool PlaceCurrentCar(Engine& engine, const Vec3& position) {
    Engine::BuildScope scope(engine);
    engine.CreateObject("TestDrive").AddComponent<TestDriveDriver>();
    GameObject& spawn = engine.CreateObject("CarSpawn");
    spawn.transform().SetPosition(position);
    // The order matters: ChooseCar settles the stored id and makes sure a record exists, and the
    // creation call is given nothing but the spawn object. If either fails, the tank and the
    // sounds are left alone.
    if (!ChooseCar(engine) || !CreateCarForGamePlay(spawn)) return false;
    TheManager::RefillNOSTank();
    EnableCarSounds(true);
    return true;
}

void BuildTestDriveScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    // The shared scene state is set before any object is built, so code run during the build
    // already sees a test drive and not a menu.
    TheManager::currentScene = "TestDrive";
    TheManager::menu = false;
    BuildDrivingLot(engine);
    AddDrivingHud(engine);
    AddPauseBack(engine);  // back to the garage
    // Starts 0.05 above the asphalt and 100 units inside its edge at z = -600, on the clear centre
    // line. On failure the lot, the HUD and the pause menu remain, so the player can still leave.
    if (!PlaceCurrentCar(engine, {0, 0.05f, -500}))
        Log::Error("testdrive: the car could not be built");
}

}  // namespace sl
