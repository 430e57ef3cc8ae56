/*
 * Makes in code the materials and vinyl textures that cars share, loads the two vehicle data
 * files, and registers them all by path. RegisterCarContent drives it: the first call for an
 * engine sets up the shared content, and every call adds the parts of the cars it is given. The
 * functions in the content namespace are helpers for the other sources that make car content.
 * Paths are the link to the users of these resources, so a path changed here must change where it
 * is loaded too.
 */
#include "car/car_content.h"
#include "car/car_content_internal.h"

#include <cstdio>
#include <memory>

#include "car/car_body.h"
#include "car/car_keepers.h"
#include "car/stock_car_properties.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/projector.h"
#include "platform/render/texture.h"
#include "vehicle/ground_materials.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_settings.h"

namespace sl {

namespace content {

// Pads to at least three digits and does not cut longer numbers: 7 gives "007" and 1234 gives
// "1234". The buffer has room for any 32-bit int with its sign.
std::string Id3(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

void RegisterTemplate(Engine& engine, const std::string& path,
                      std::function<GameObject&(Engine&)> build) {
    auto t = std::make_shared<Template>();
    t->path = path;
    // The function is stored and not called here, so whatever it captures must stay valid for as
    // long as the template is registered.
    t->build = std::move(build);
    engine.resources().Register<Template>(path, t);
}

// `name` is the material's own label and does not register it; callers pass the full resource path
// to Register separately.
std::shared_ptr<Material> NewMaterial(const std::string& name, const char* shader, Color c) {
    auto m = std::make_shared<Material>(shader, name);
    m->SetColor(c);
    return m;
}

}  // namespace content

namespace {

using content::Id3;
using content::NewMaterial;

void RegisterMaterials(Engine& engine) {
    Resources& r = engine.resources();
    const Color white = Color::White();
    // BuildCarBody asks for the paint and window materials by these exact paths, and a path that
    // does not match gets a plain fallback there. This first entry is also what RegisterCarContent
    // looks up to see whether the shared content exists.
    r.Register<Material>("CarMaterials/carpaint_main",
                         NewMaterial("carpaint_main", "Standard", white));
    r.Register<Material>("CarMaterials/carpaint_hood",
                         NewMaterial("carpaint_hood", "Standard", white));
    r.Register<Material>("CarMaterials/carpaint_roof",
                         NewMaterial("carpaint_roof", "Standard", white));
    r.Register<Material>("CarMaterials/carpaint_spoiler",
                         NewMaterial("carpaint_spoiler", "Standard", white));
    r.Register<Material>("CarMaterials/caliper", NewMaterial("caliper", "Standard", white));
    r.Register<Material>(
        "CarMaterials/carpaint_windows",
        NewMaterial("carpaint_windows", "Transparent", Color(0.05f, 0.05f, 0.08f, 0.6f)));
    r.Register<Material>(
        "CarMaterials/carpaint_windows_sideback",
        NewMaterial("carpaint_windows_sideback", "Transparent", Color(0.05f, 0.05f, 0.08f, 0.7f)));
    r.Register<Material>("CarMaterials/rim",
                         NewMaterial("rim", "Standard", Color(0.8f, 0.8f, 0.82f, 1)));
    r.Register<Material>("CarMaterials/carled",
                         NewMaterial("carled", "Transparent", Color(0, 0.6f, 1, 0.8f)));
    auto skid = NewMaterial("SkidMat", "Transparent", Color(0, 0, 0, 1));
    r.Register<Material>("Misc/SkidMat", skid);
}

void RegisterVinyls(Engine& engine) {
    Resources& r = engine.resources();
    // A vinyl is a decal over the paint: clear where the paint shows. Plain is no pattern at
    // all: clear everywhere (and white, so a material that multiplies by it stays as it is).
    auto plain = Texture2D::Solid(Color(1, 1, 1, 0));
    plain->name = "Plain/000";
    r.Register<Texture2D>("Vinyls/Plain/000", plain);
    const Color colorful[] = {{1, 0.2f, 0.2f, 1},
                              {0.2f, 0.6f, 1, 1},
                              {1, 0.85f, 0.1f, 1},
                              {0.3f, 0.9f, 0.4f, 1},
                              {0.8f, 0.3f, 0.9f, 1}};
    const Color camo[] = {{0.35f, 0.4f, 0.25f, 1},
                          {0.55f, 0.5f, 0.35f, 1},
                          {0.3f, 0.3f, 0.32f, 1},
                          {0.75f, 0.75f, 0.78f, 1},
                          {0.45f, 0.3f, 0.2f, 1}};
    // Both palettes have five entries and the loop count and the modulo below rely on that, so
    // change them together.
    for (int i = 0; i < 5; ++i) {
        // One of the two checker colours is fully clear, so the car's paint shows through half of
        // the pattern.
        auto c = Texture2D::Checker(Color(1, 1, 1, 0), colorful[i], 64, 4 + 2 * i);
        c->name = "Colorful/" + Id3(i);
        r.Register<Texture2D>("Vinyls/" + c->name, c);
        // Stepping by two with wrap-around pairs 0-2, 1-3, 2-4, 3-0 and 4-1, so a colour never
        // meets itself and no pair repeats. Both colours are opaque, so this family hides the
        // paint.
        auto k = Texture2D::Checker(camo[i], camo[(i + 2) % 5], 64, 12 + 4 * i);
        k->name = "Camouflage/" + Id3(i);
        // The name already holds the family, so i = 3 ends up at "Vinyls/Camouflage/003".
        r.Register<Texture2D>("Vinyls/" + k->name, k);
    }
}

// Every car drives on these two files; a car on made-up defaults would feel wrong with no word
// why, so a broken file stops the game with its name and field.
void RegisterVehicleContent(Engine& engine) {
    const auto dir = engine.resources().dataDir() / "vehicle";
    // The file is loaded before Register is called, so a broken one leaves no entry under its
    // path. Each file has its own try block so that the message says which of the two failed.
    try {
        engine.resources().Register<const VehicleSettings>(
            kVehicleSettingsPath, std::make_shared<const VehicleSettings>(
                                      LoadVehicleSettings(dir / "vehicle_settings.json")));
    } catch (const JsonError& e) {
        throw JsonError(std::string("vehicle settings: ") + e.what());
    }
    try {
        engine.resources().Register<const GroundMaterials>(
            kGroundMaterialsPath, std::make_shared<const GroundMaterials>(
                                      LoadGroundMaterials(dir / "ground_materials.json")));
    } catch (const JsonError& e) {
        throw JsonError(std::string("ground materials: ") + e.what());
    }
}

}  // namespace

std::vector<std::string> RimIds() {
    std::vector<std::string> out;
    for (int n = 1; n <= 20; ++n) out.push_back(Id3(n));
    return out;
}

std::vector<std::string> TireSizeIds() {
    // The catalogue checks a car's stock tire size against its own copy of this list, so a new
    // size must be added in both places.
    return {"010", "020", "030", "040", "050", "060", "070"};
}

// The marker material is registered after the vehicle files have loaded, so if one of them throws,
// the next call tries the shared setup again. Car parts are registered outside the check, so a
// later call with other cars still adds theirs.
void RegisterCarContent(Engine& engine, const std::vector<StockCarData>& cars) {
    // The shared content once per engine: materials already handed out stay the ones in use.
    if (!engine.resources().load<Material>("CarMaterials/carpaint_main")) {
        RegisterVehicleContent(engine);  // first: when it throws, nothing is registered
        RegisterMaterials(engine);
        RegisterVinyls(engine);
        content::RegisterWheels(engine);
        content::RegisterMisc(engine);
    }
    for (const StockCarData& car : cars) content::RegisterCarParts(engine, car);
}

}  // namespace sl
