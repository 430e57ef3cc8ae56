// The areas around the city and the roads that join them: the port (quays, water, container
// stacks, gantry cranes), the airport (runway, taxiway, apron, hangars, tower), the connection
// roads (one of them a lit tunnel) and the off-road hills, a height field loaded on demand.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "freeroam/world_builder.h"
#include "freeroam/world_builder_internal.h"
#include "freeroam/world_components.h"
#include "freeroam/world_pieces.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/noise.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/physics/terrain_collider.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

namespace {

constexpr float kWaterLevel = -3;
constexpr float kChunkMetres = 200;  // the most one drawn piece of a long surface spans

// A flat surface of `size` (its own x and z) laid at `centre`, turned by `yaw`, drawn in
// chunks of at most about kChunkMetres a side, so that a view, the sun's shadow box and the
// lights near the camera take only the chunks they reach. Each chunk but the last along a side
// is a whole number of texture tiles (`tile` metres), so the pattern runs on across them.
void FlatChunks(Engine& e, WorldKit& kit, const char* name, GameObject& parent, Vec2 size,
                Vec2 tile, const std::shared_ptr<Material>& material, Vec3 centre, float yaw) {
    auto cuts = [](float length, float tileLength) {
        const float step = std::max(tileLength, std::floor(kChunkMetres / tileLength) * tileLength);
        std::vector<float> out{0};
        while (length - out.back() > step + 0.5f) out.push_back(out.back() + step);
        out.push_back(length);
        return out;
    };
    const std::vector<float> xs = cuts(size.x, tile.x), zs = cuts(size.y, tile.y);
    // One object at the centre holds the chunks (others find the surface by its name there).
    GameObject& whole = Group(e, name, &parent);
    whole.transform().SetPosition(centre);
    const float r = yaw * kDeg2Rad, c = std::cos(r), sn = std::sin(r);
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            const float sx = xs[i + 1] - xs[i], sz = zs[j + 1] - zs[j];
            const float ox = (xs[i] + xs[i + 1] - size.x) * 0.5f;
            const float oz = (zs[j] + zs[j + 1] - size.y) * 0.5f;
            const Vec3 at = centre + Vec3(ox * c + oz * sn, 0, oz * c - ox * sn);
            FlatOnGround(Piece(e, "Chunk", &whole,
                               kit.meshes.Quad(sx, sz, sx / tile.x, sz / tile.y), material, at,
                               yaw));
        }
}

void Road(Engine& e, WorldKit& kit, GameObject& parent, const RoadSpec& r) {
    const WorldMaterials& m = kit.materials;
    const bool alongX = r.from.y == r.to.y;
    const float len = alongX ? std::fabs(r.to.x - r.from.x) : std::fabs(r.to.y - r.from.y);
    const Vec2 mid = (r.from + r.to) * 0.5f;
    const float yaw = alongX ? 90.0f : 0.0f;
    FlatChunks(e, kit, r.name.c_str(), parent, {r.width, len}, {r.width, 12},
               r.dirt ? m.dirt : m.road, {mid.x, 0.025f, mid.y}, yaw);
    SolidBox(e, "RoadSlab", &parent, {mid.x, -0.49f, mid.y}, {r.width + 2, 1, len}, yaw,
             r.dirt ? Grounds().dirt : Grounds().asphalt);
    if (!r.tunnel) return;
    // A tunnel: two walls, a roof, portals, and lamps along the ceiling that always burn.
    GameObject& tunnel = Group(e, "Tunnel", &parent);
    const float h = 7, t = 1.0f, half = r.width * 0.5f + t * 0.5f;
    const Vec3 side = alongX ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    auto wall = kit.meshes.Box({t, h, len});
    Piece(e, "TunnelWall", &tunnel, wall, m.tunnel, Vec3(mid.x, h * 0.5f, mid.y) + side * half, yaw,
          true, Grounds().concrete);
    Piece(e, "TunnelWall", &tunnel, wall, m.tunnel, Vec3(mid.x, h * 0.5f, mid.y) - side * half, yaw,
          true, Grounds().concrete);
    Piece(e, "TunnelRoof", &tunnel, kit.meshes.Box({r.width + 2 * t, 1.5f, len}), m.tunnel,
          {mid.x, h + 0.75f, mid.y}, yaw, true, Grounds().concrete);
    const Vec3 along = alongX ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
    for (float d = -len * 0.5f + 10; d < len * 0.5f; d += 30) {
        const Vec3 at = Vec3(mid.x, h - 0.1f, mid.y) + along * d;
        Piece(e, "TunnelLamp", &tunnel, kit.meshes.Box({1.2f, 0.1f, 0.4f}), m.lamp, at, yaw);
        GameObject& glow = e.CreateObject("TunnelLight", &tunnel);
        glow.transform().SetPosition(at - Vec3(0, 0.6f, 0));
        Light& l = glow.AddComponent<Light>();
        l.color = Color(1.0f, 0.8f, 0.55f, 1);
        l.intensity = 1.4f;
        l.range = 22;
    }
}

void Port(Engine& e, WorldKit& kit, GameObject& port) {
    const PortSpec& p = kit.content->port;
    const WorldMaterials& m = kit.materials;
    const GroundRect a = p.area;
    const Vec3 centre{a.minX + a.sizeX * 0.5f, 0, a.minZ + a.sizeZ * 0.5f};
    FlatChunks(e, kit, "Quay", port, {a.sizeX, a.sizeZ}, {16, 16}, m.concrete,
               centre + Vec3(0, 0.015f, 0), 0);
    SolidBox(e, "QuaySlab", &port, centre + Vec3(0, -2, 0), {a.sizeX, 4, a.sizeZ}, 0,
             Grounds().concrete);
    // The sea beyond the quay's east edge: a drop into water caught by a restart zone.
    FlatOnGround(Piece(e, "Water", &port, kit.meshes.Quad(400, a.sizeZ + 400, 1, 1), m.water,
                       {a.maxX() + 200, kWaterLevel, centre.z}));
    SolidBox(e, "Seabed", &port, {a.maxX() + 200, kWaterLevel - 6, centre.z},
             {400, 1, a.sizeZ + 400}, 0, Grounds().grass);
    // Bollards along the edge.
    auto bollard = kit.meshes.Cylinder(0.3f, 0.8f);
    for (float z = a.minZ + 10; z < a.maxZ(); z += 25)
        Piece(e, "Bollard", &port, bollard, m.lampPost, {a.maxX() - 1.5f, 0.4f, z}, 0, true);
    // Container stacks in rows, one to three high, four colours.
    Random rnd(77);
    const Vec3 box{12.2f, 2.6f, 2.45f};
    auto container = kit.meshes.Box(box);
    const float rowGap = 24;
    for (int row = 0; row < p.containerRows; ++row) {
        const float z = a.minZ + 40 + float(row) * rowGap;
        if (z > a.maxZ() - 40) break;
        if (std::fabs(z - 30) < 20) continue;  // keep the port road clear
        // Each row is drawn only near the camera.
        GameObject& anchor = Group(e, "ContainerRow", &port);
        anchor.transform().SetPosition({a.minX + 160, 0, z});
        GameObject& rowGroup = Group(e, "Containers", &anchor);
        DistanceDisableObject& rule = anchor.AddComponent<DistanceDisableObject>();
        rule.distance = 450;
        rule.objectToDisable = rowGroup;
        for (int col = 0; col < 12; ++col) {
            const float x = a.minX + 80 + float(col) * 14;
            for (int lane = 0; lane < 3; ++lane) {
                const int high = 1 + rnd.Range(0, 3);
                for (int k = 0; k < high; ++k)
                    Piece(e, "Container", &rowGroup, container, m.container[rnd.Range(0, 4)],
                          {x, box.y * 0.5f + float(k) * box.y, z + float(lane) * box.z}, 0, true,
                          Grounds().concrete);
            }
        }
    }
    // Gantry cranes on the quay edge: four legs, a beam and a boom over the water.
    for (int c = 0; c < p.cranes; ++c) {
        const float z = a.minZ + 80 + float(c) * (a.sizeZ - 160) / float(std::max(1, p.cranes - 1));
        const float x = a.maxX() - 14;
        GameObject& crane = Group(e, "Crane", &port);
        auto leg = kit.meshes.Box({1.2f, 32, 1.2f});
        for (float dx : {-9.0f, 9.0f})
            for (float dz : {-6.0f, 6.0f})
                Piece(e, "CraneLeg", &crane, leg, m.crane, {x + dx, 16, z + dz}, 0, true);
        Piece(e, "CraneBeam", &crane, kit.meshes.Box({20, 2, 14}), m.crane, {x, 33, z});
        Piece(e, "CraneBoom", &crane, kit.meshes.Box({60, 1.5f, 3}), m.crane, {x + 20, 36, z});
        Piece(e, "CraneCab", &crane, kit.meshes.Box({4, 3, 4}), m.hangar, {x + 10, 33.5f, z});
    }
}

void Airport(Engine& e, WorldKit& kit, GameObject& airport) {
    const AirportSpec& p = kit.content->airport;
    const WorldMaterials& m = kit.materials;
    const GroundRect a = p.area;
    const float cx = a.minX + a.sizeX * 0.5f, cz = a.minZ + a.sizeZ * 0.5f;
    SolidBox(e, "AirportGround", &airport, {cx, -0.5f, cz}, {a.sizeX, 1, a.sizeZ}, 0,
             Grounds().asphalt);
    FlatChunks(e, kit, "Field", airport, {a.sizeX, a.sizeZ}, {20, 20}, m.grass, {cx, 0.005f, cz},
               0);
    const float runwayZ = cz - a.sizeZ * 0.15f;
    FlatChunks(e, kit, "Runway", airport, {p.runwayWidth, p.runwayLength}, {p.runwayWidth, 60},
               m.runway, {cx, 0.02f, runwayZ}, 90);
    const float taxiZ = runwayZ + p.runwayWidth * 0.5f + 50;
    FlatChunks(e, kit, "Taxiway", airport, {22, p.runwayLength * 0.9f}, {22, 12}, m.road,
               {cx, 0.02f, taxiZ}, 90);
    for (int i = 0; i < 5; ++i) {  // links from the taxiway to the runway
        const float x = cx - p.runwayLength * 0.4f + float(i) * p.runwayLength * 0.2f;
        FlatOnGround(Piece(e, "TaxiLink", &airport, kit.meshes.Quad(18, 50, 1, 50 / 12.0f), m.road,
                           {x, 0.021f, runwayZ + p.runwayWidth * 0.5f + 25}));
    }
    const float apronZ = taxiZ + 80;
    FlatChunks(e, kit, "Apron", airport, {a.sizeX * 0.6f, 90}, {16, 16}, m.concrete,
               {cx, 0.022f, apronZ}, 0);
    for (int h = 0; h < p.hangars; ++h) {
        const float x = cx - a.sizeX * 0.25f + float(h) * 100;
        const float z = apronZ + 45 + 25;
        Piece(e, "Hangar", &airport, kit.meshes.Box({60, 18, 40}), m.hangar, {x, 9, z}, 0, true,
              Grounds().concrete);
        Piece(e, "HangarDoor", &airport, kit.meshes.Box({44, 14, 0.3f}), m.lampPost,
              {x, 7, z - 20.1f});
    }
    GameObject& tower = Piece(e, "Tower", &airport, kit.meshes.Cylinder(3, 30), m.hangar,
                              {cx + a.sizeX * 0.3f, 15, apronZ + 40}, 0, true);
    Piece(e, "TowerCab", &tower, kit.meshes.Box({10, 5, 10}), m.container[1],
          {cx + a.sizeX * 0.3f, 32, apronZ + 40});
}

TerrainData Hills(const OffroadSpec& o) {
    TerrainData d;
    d.heightmapResolution = o.resolution;
    d.size = {o.area.sizeX, std::max(1.0f, o.hillHeight), o.area.sizeZ};
    d.heights.resize(size_t(o.resolution * o.resolution));
    const float seed = float(o.seed) * 17.3f;
    for (int z = 0; z < o.resolution; ++z)
        for (int x = 0; x < o.resolution; ++x) {
            const float u = float(x) / float(o.resolution - 1),
                        v = float(z) / float(o.resolution - 1);
            float n =
                0.6f * PerlinNoise(u * 3 + seed, v * 3) + 0.3f * PerlinNoise(u * 7, v * 7 + seed);
            n = std::clamp(n * 0.5f + 0.5f, 0.0f, 1.0f);
            // Flat at the edges so the hills meet the roads and the plain.
            const float edge = std::min({u, v, 1 - u, 1 - v});
            const float fade = std::clamp(edge * 8, 0.0f, 1.0f);
            d.heights[size_t(z * o.resolution + x)] = n * fade * fade;
        }
    return d;
}

}  // namespace

void BuildRoadsPortAirport(Engine& e, WorldKit& kit, WorldObjects& out) {
    GameObject& root = *out.root.get();
    for (const RoadSpec& r : kit.content->roads) {
        Ref<GameObject>* slot = r.name == "PortCity"         ? &out.portCity
                                : r.name == "CityAirport"    ? &out.cityAirport
                                : r.name == "CityOffroad"    ? &out.cityOffroad
                                : r.name == "AirportOffroad" ? &out.airportOffroad
                                                             : nullptr;
        GameObject& parent = slot ? Group(e, r.name.c_str(), &root) : *out.port.get();
        if (slot) *slot = parent;
        Road(e, kit, parent, r);
    }
    Port(e, kit, *out.port.get());
    Airport(e, kit, *out.airport.get());
}

void RegisterOffroadTemplate(Engine& engine, const std::shared_ptr<WorldKit>& kit) {
    std::weak_ptr<WorldKit> weak = kit;
    auto tmpl = std::make_shared<Template>(Template{
        "Misc/OffroadParent", [weak](Engine& e) -> GameObject& {
            GameObject& root = e.CreateObject("OffroadParent");
            auto k = weak.lock();
            if (!k) {
                Log::Error("free roam: the off-road area was asked for after its world was gone");
                return root;
            }
            const OffroadSpec& o = k->content->offroad;
            auto data = std::make_shared<TerrainData>(Hills(o));
            GameObject& hills = e.CreateObject("Hills", &root);
            hills.transform().SetPosition({o.area.minX, -0.05f, o.area.minZ});
            TerrainCollider& tc = hills.AddComponent<TerrainCollider>();
            tc.SetTerrainData(data);
            tc.SetSharedMaterial(Grounds().grass);
            hills.AddComponent<MeshFilter>(MeshFromHeightMap(*data, 8));
            hills.AddComponent<MeshRenderer>(k->materials.terrain);
            return root;
        }});
    engine.resources().Register<Template>("Misc/OffroadParent", tmpl);
}

}  // namespace sl
