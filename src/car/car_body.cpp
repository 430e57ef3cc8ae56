/*
 * Assembles a car body from simple boxes, sized and placed from the length, width, height and
 * wheel radius in the car's shape. BuildCarBody hangs a "Body" object under the root, then adds
 * panels, lamps, a roof scoop point and wheel anchors below it. Lamp goes through Panel, so lamps
 * and panels get mesh and material the same way. Painted and brake materials are looked up by
 * path, so the car content has to be registered first. The returned parts hold plain pointers to
 * objects the engine created.
 */
#include "car/car_body.h"

#include <memory>
#include <string>

#include "car/car_content.h"
#include "car/car_meshes.h"
#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

namespace {

// Holds plain references to the engine and the body object, so a Builder must not outlive the
// build that made it.
struct Builder {
    Engine& e;
    GameObject& parent;

    std::shared_ptr<Material> Shared(const std::string& path) {
        // The fallback is not registered under the path, so two lookups of the same missing path
        // give two separate materials.
        auto m = e.resources().load<Material>(path);
        // The content registers every shared material; a fresh one keeps a broken install
        // drawable, and the assembly reports the missing material when it loads them.
        return m ? m : std::make_shared<Material>("Standard", path);
    }
    // `pos` is local to `under`, or to the body when `under` is null. The material is taken by
    // value and moved on, so a caller can pass the same one to several panels and still hold it.
    GameObject& Panel(const std::string& name, std::shared_ptr<Mesh> mesh,
                      std::shared_ptr<Material> mat, const Vec3& pos, GameObject* under = nullptr) {
        GameObject& o = e.CreateObject(name, under ? under : &parent);
        o.transform().SetLocalPosition(pos);
        o.AddComponent<MeshFilter>(std::move(mesh));
        o.AddComponent<MeshRenderer>(std::move(mat));
        return o;
    }
    GameObject& Lamp(GameObject& group, const std::string& name, const Vec3& pos, const Vec3& size,
                     std::shared_ptr<Material> mat, Color flare, float brightness) {
        GameObject& o = Panel(name, GridBox(size, 1), std::move(mat), pos, &group);
        LensFlare& f = o.AddComponent<LensFlare>();
        f.color = flare;
        f.brightness = brightness;
        return o;
    }
};

}  // namespace

CarBodyParts BuildCarBody(Engine& engine, GameObject& root, const StockCarData& car) {
    const CarShape& s = car.shape;
    const float L = s.lengthM, W = s.widthM, H = s.heightM, r = s.wheelRadiusM;
    CarBodyParts out;
    GameObject& body = engine.CreateObject("Body", &root);
    out.partsParent = &body;
    Builder b{engine, body};

    auto trim = std::make_shared<Material>("Standard", "trim_" + car.carID);
    trim->SetColor(s.trimColor);
    trim->SetFloat("_Glossiness", 0.3f);
    auto lens = std::make_shared<Material>("SelfIllumin/Diffuse", "lens_" + car.carID);
    lens->SetColor(s.lightColor);
    auto amber = std::make_shared<Material>("SelfIllumin/Diffuse", "indicator_" + car.carID);
    amber->SetColor(Color(1, 0.55f, 0.05f, 1));
    auto reverse = std::make_shared<Material>("SelfIllumin/Diffuse", "reverse_" + car.carID);
    reverse->SetColor(Color(0.95f, 0.95f, 0.95f, 1));
    auto brake = b.Shared("BrakeLightMaterials/" + car.carID);

    // Heights: the sill clears the ground by most of a wheel radius, the belt line (where the
    // glass starts) sits at 62 % of the height.
    const float sill = 0.6f * r, belt = 0.62f * H, bodyH = belt - sill;
    // With H = 1.4 and r = 0.33 the sill is at 0.198, the belt at 0.868 and the middle at 0.533.
    // The catalogue's ranges keep bodyH positive: the lowest car (0.9) on the largest wheels (0.6)
    // still gives 0.558 - 0.36 = 0.198.
    const float midY = (sill + belt) / 2;
    // Boxes are placed by their middle. This one is 0.94 L long, so it ends at 0.47 L front and
    // back, which is where the bumpers and lamps below start from.
    GameObject& main = b.Panel("BodyMain", GridBox({W, bodyH, L * 0.94f}, 6),
                               b.Shared("CarMaterials/carpaint_main"), {0, midY, 0});
    GameObject& hood =
        b.Panel("Hood", TaperedBox({W * 0.9f, 0.06f, L * 0.3f}, {0.95f, 0.95f}, 4),
                b.Shared("CarMaterials/carpaint_hood"), {0, belt + 0.03f, L * 0.31f});
    // The 0.05 leaves room for the roof panel, whose middle at H - 0.025 puts its top exactly at
    // H. For H = 1.4 the glass ends at 1.35 and the roof fills the rest.
    const float cabinH = H - belt - 0.05f;
    b.Panel("Windows", TaperedBox({W * 0.88f, cabinH, L * 0.46f}, {0.86f, 0.66f}, 2),
            b.Shared("CarMaterials/carpaint_windows"), {0, belt + cabinH / 2, -L * 0.06f});
    b.Panel("SideBackWindows", GridBox({W * 0.74f, cabinH * 0.8f, 0.02f}, 1),
            b.Shared("CarMaterials/carpaint_windows_sideback"),
            {0, belt + cabinH * 0.42f, -L * 0.06f - L * 0.2f});
    GameObject& roof = b.Panel("Roof", GridBox({W * 0.76f, 0.05f, L * 0.3f}, 4),
                               b.Shared("CarMaterials/carpaint_roof"), {0, H - 0.025f, -L * 0.06f});
    GameObject& spoiler =
        b.Panel("Spoiler", GridBox({W * 0.84f, 0.04f, 0.26f}, 3),
                b.Shared("CarMaterials/carpaint_spoiler"), {0, belt + 0.2f, -L * 0.44f});
    // The stands end at belt + 0.19 and the spoiler's underside is at belt + 0.18, so they overlap
    // by a centimetre and show no gap.
    for (float x : {-W * 0.3f, W * 0.3f})
        b.Panel("SpoilerStand", GridBox({0.04f, 0.18f, 0.08f}, 1), trim,
                {x, belt + 0.1f, -L * 0.44f});
    // Half the bumper's depth (0.07) is added to the body's end, so its inner face touches the
    // body instead of sinking into it. The rear one mirrors this.
    GameObject& front = b.Panel("BumperFront", GridBox({W * 1.01f, 0.22f, 0.14f}, 3), trim,
                                {0, sill + 0.11f, L * 0.47f + 0.07f});
    GameObject& rear = b.Panel("BumperRear", GridBox({W * 1.01f, 0.22f, 0.14f}, 3), trim,
                               {0, sill + 0.11f, -L * 0.47f - 0.07f});
    for (float x : {-W / 2 - 0.06f, W / 2 + 0.06f})
        b.Panel("Mirror", GridBox({0.12f, 0.08f, 0.1f}, 1), trim, {x, belt + 0.05f, L * 0.12f});
    // Positions run from 0 (main body) to 5 (rear bumper). Add a new panel at the end: inserting
    // one earlier would move stored dents onto its neighbour. Panel gives every object a
    // MeshFilter, so these lookups find one.
    out.deformable = {main.GetComponent<MeshFilter>(),  hood.GetComponent<MeshFilter>(),
                      roof.GetComponent<MeshFilter>(),  spoiler.GetComponent<MeshFilter>(),
                      front.GetComponent<MeshFilter>(), rear.GetComponent<MeshFilter>()};

    // Lights: two lamps per group at the corners, a little proud of the panels.
    GameObject& lights = engine.CreateObject("Lights", &body);
    // The groups get no position of their own, so the lamp positions below can be read as body
    // coordinates.
    auto group = [&](const char* name) -> GameObject& {
        return engine.CreateObject(name, &lights);
    };
    out.headlights = &group("HeadLights");
    out.brakelights = &group("BrakeLights");
    out.reverselights = &group("ReverseLights");
    out.indicators = &group("Indicators");
    out.backlights = &group("BackLights");
    // A lamp is 0.02 deep and its middle lies 0.005 beyond the body's end, so 0.015 of it shows.
    const float fz = L * 0.47f + 0.005f, rz = -L * 0.47f - 0.005f, ly = belt - 0.12f;
    const Vec3 lamp{W * 0.22f, 0.1f, 0.02f};
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? -1.0f : 1.0f;
        const std::string tag = side == 0 ? "L" : "R";
        b.Lamp(*out.headlights, "HeadLight_" + tag, {sx * W * 0.33f, ly, fz}, lamp, lens,
               s.lightColor, 1);
        // Back and brake lamps share one material and differ in size, flare colour and brightness.
        // Across the car the back lamp covers 0.294 W to 0.426 W and the brake lamp 0.196 W to
        // 0.284 W, so they do not overlap.
        b.Lamp(*out.backlights, "BackLight_" + tag, {sx * W * 0.36f, ly, rz},
               lamp * Vec3(0.6f, 1, 1), brake, Color(0.8f, 0.05f, 0.05f, 1), 0.4f);
        b.Lamp(*out.brakelights, "BrakeLight_" + tag, {sx * W * 0.24f, ly, rz - 0.005f},
               lamp * Vec3(0.4f, 1, 1), brake, Color(1, 0.05f, 0.05f, 1), 1);
        b.Lamp(*out.reverselights, "ReverseLight_" + tag, {sx * W * 0.12f, ly - 0.08f, rz - 0.005f},
               {0.08f, 0.05f, 0.02f}, reverse, Color::White(), 0.8f);
        b.Lamp(*out.indicators, "IndicatorFront_" + tag, {sx * W * 0.45f, ly - 0.06f, fz},
               {0.08f, 0.05f, 0.02f}, amber, Color(1, 0.55f, 0.05f, 1), 0.7f);
        b.Lamp(*out.indicators, "IndicatorRear_" + tag, {sx * W * 0.45f, ly - 0.06f, rz},
               {0.08f, 0.05f, 0.02f}, amber, Color(1, 0.55f, 0.05f, 1), 0.7f);
    }

    GameObject& scoop = engine.CreateObject("RoofScoopPosition", &body);
    scoop.transform().SetLocalPosition({0, H, -L * 0.02f});
    out.roofScoop = &scoop;

    // Wheel anchors at the wheel centres, scaled so the shared wheel visuals fit this car.
    static const char* kWheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    GameObject& wheels = engine.CreateObject("WheelAnchors", &body);
    // The same index picks the name, the position and the output slot, so the order FL, FR, RL, RR
    // must match in all three.
    for (int i = 0; i < 4; ++i) {
        GameObject& a = engine.CreateObject(kWheelNames[i], &wheels);
        a.transform().SetLocalPosition(s.wheelPositions[size_t(i)]);
        // A wheel radius of 0.396 gives a scale of 1.2. It applies to all axes, so a larger wheel
        // also becomes wider.
        a.transform().SetLocalScale(Vec3(r / kWheelVisualRadius));
        out.wheelAnchors[size_t(i)] = &a;
    }
    return out;
}

}  // namespace sl
