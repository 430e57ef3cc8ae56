#include "freeroam/world_builder.h"
#include "freeroam/world_effects.h"

#include "freeroam/world_builder_internal.h"
#include "freeroam/world_components.h"
#include "freeroam/world_pieces.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sl {

void RegisterOffroadTemplate(Engine& engine, const std::shared_ptr<WorldKit>& kit);
void RegisterCashTemplates(Engine& engine, const std::shared_ptr<WorldKit>& kit);

std::shared_ptr<const WorldContent> LoadWorld(Engine& engine) {
    return std::make_shared<const WorldContent>(
        LoadWorldContent(engine.resources().dataDir() / "world" / "world.json"));
}

namespace {

constexpr float kGroundTileMetres = 200;  // the most a drawn ground tile spans

// Cuts [from, to] at the given edges that fall inside it and then into pieces no longer than
// kGroundTileMetres, every cut on a whole 10 m so that the grass texture runs on across tiles.
std::vector<float> Cuts(float from, float to, std::vector<float> edges) {
    edges.push_back(from);
    edges.push_back(to);
    std::sort(edges.begin(), edges.end());
    std::vector<float> out;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const float a = std::clamp(edges[i], from, to), b = std::clamp(edges[i + 1], from, to);
        if (b - a < 1) continue;
        const int n = int(std::ceil((b - a) / kGroundTileMetres));
        for (int k = 0; k < n; ++k)
            out.push_back(k == 0 ? a : std::round((a + (b - a) * float(k) / float(n)) / 10) * 10);
    }
    out.push_back(to);
    return out;
}

void Ground(Engine& e, WorldKit& kit, GameObject& root) {
    const Vec2 size = kit.content->size;
    const float east = kit.content->port.area.maxX();
    const float west = -size.x * 0.5f, south = -size.y * 0.5f, north = size.y * 0.5f;
    GameObject& ground = Group(e, "Ground", &root);
    // The grass is drawn only where no area lays its own ground over it (the city's streets and
    // pavements, the quay, the airfield): there it would be shaded for nothing under them. It
    // is drawn in tiles, so that a view or the sun's shadow box takes only the tiles it covers.
    const GroundRect covered[] = {kit.content->city.Bounds(), kit.content->port.area,
                                  kit.content->airport.area};
    auto grass = [&](float x0, float x1, float z0, float z1) {
        std::vector<float> xs, zs;
        for (const GroundRect& c : covered) {
            xs.insert(xs.end(), {c.minX, c.maxX()});
            zs.insert(zs.end(), {c.minZ, c.maxZ()});
        }
        const std::vector<float> cx = Cuts(x0, x1, xs), cz = Cuts(z0, z1, zs);
        for (size_t i = 0; i + 1 < cx.size(); ++i)
            for (size_t j = 0; j + 1 < cz.size(); ++j) {
                const float mx = (cx[i] + cx[i + 1]) * 0.5f, mz = (cz[j] + cz[j + 1]) * 0.5f;
                bool hidden = false;
                for (const GroundRect& c : covered) hidden = hidden || c.Contains(mx, mz);
                if (hidden) continue;
                const float sx = cx[i + 1] - cx[i], sz = cz[j + 1] - cz[j];
                FlatOnGround(Piece(e, "Plain", &ground, kit.meshes.Quad(sx, sz, sx / 10, sz / 10),
                                   kit.materials.grass, {mx, -0.01f, mz}));
            }
    };
    // The plain everywhere west of the quay's edge, and the shores north and south of the sea;
    // its slabs are whole, under the areas too.
    auto slab = [&](float x0, float x1, float z0, float z1) {
        const Vec3 c{(x0 + x1) * 0.5f, 0, (z0 + z1) * 0.5f};
        grass(x0, x1, z0, z1);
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
