#include "freeroam/world_builder.h"
#include "freeroam/world_effects.h"

#include "freeroam/world_builder_internal.h"
#include "freeroam/world_components.h"
#include "freeroam/world_pieces.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace sl {

void RegisterOffroadTemplate(Engine& engine, const std::shared_ptr<WorldKit>& kit);
void RegisterCashTemplates(Engine& engine, const std::shared_ptr<WorldKit>& kit);

std::shared_ptr<const WorldContent> LoadWorld(Engine& engine) {
    return std::make_shared<const WorldContent>(
        LoadWorldContent(engine.resources().dataDir() / "world" / "world.json"));
}

namespace {

void Ground(Engine& e, WorldKit& kit, GameObject& root) {
    const Vec2 size = kit.content->size;
    const float east = kit.content->port.area.maxX();
    const float west = -size.x * 0.5f, south = -size.y * 0.5f, north = size.y * 0.5f;
    GameObject& ground = Group(e, "Ground", &root);
    // The plain everywhere west of the quay's edge, and the shores north and south of the sea.
    auto slab = [&](float x0, float x1, float z0, float z1) {
        const Vec3 c{(x0 + x1) * 0.5f, 0, (z0 + z1) * 0.5f};
        Piece(e, "Plain", &ground,
              kit.meshes.Quad(x1 - x0, z1 - z0, (x1 - x0) / 10, (z1 - z0) / 10),
              kit.materials.grass, c - Vec3(0, 0.01f, 0));
        SolidBox(e, "PlainSlab", &ground, c - Vec3(0, 0.51f, 0), {x1 - x0, 1, z1 - z0}, 0,
                 Grounds().grass);
    };
    slab(west, east, south, north);
    const float seaZ0 = kit.content->port.area.minZ - 200,
                seaZ1 = kit.content->port.area.maxZ() + 200;
    slab(east, size.x * 0.5f, seaZ1, north);
    slab(east, size.x * 0.5f, south, seaZ0);
}

}  // namespace

WorldObjects BuildWorld(Engine& e, const std::shared_ptr<WorldKit>& kit) {
    WorldObjects out;
    GameObject& root = e.CreateObject("World");
    out.root = root;
    out.city = Group(e, "City", &root);
    out.port = Group(e, "Port", &root);
    out.airport = Group(e, "Airport", &root);
    GameObject& night = Group(e, "NightObjects", &root);
    night.SetTag("no");
    out.nightObjects = night;
    out.trafficHolder = Group(e, "TrafficHolder", &root);
    Ground(e, *kit, root);
    BuildCity(e, *kit, out);
    BuildRoadsPortAirport(e, *kit, out);
    BuildPlacements(e, *kit, out);
    CityEnviCtrl& envi = root.AddComponent<CityEnviCtrl>();
    envi.materials = kit->materials.buildings;
    envi.listMaterialDay = kit->materials.buildingDay;
    envi.listMaterialNight = kit->materials.buildingNight;
    out.cityEnvi = envi;
    return out;
}

void RegisterWorldTemplates(Engine& engine, const std::shared_ptr<WorldKit>& kit) {
    RegisterOffroadTemplate(engine, kit);
    RegisterCashTemplates(engine, kit);
    RegisterWorldEffects(engine);
}

}  // namespace sl
