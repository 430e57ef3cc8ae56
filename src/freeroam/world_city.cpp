// The city grid: junctions, street segments with their lane markings, blocks with pavements and
// kerbs, buildings of varied heights on the three shared facades, street lights and plazas.
#include <algorithm>
#include <cmath>

#include "freeroam/world_builder.h"
#include "freeroam/world_builder_internal.h"
#include "freeroam/world_components.h"
#include "freeroam/world_pieces.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

namespace {

constexpr float kPavement = 6;  // m of pavement around a block
constexpr float kKerbHeight = 0.15f;
constexpr float kFloor = 3.5f;  // m a storey
constexpr float kRoadTileMetres = 12;

float Quantise(float v, float step) {
    return std::max(step, std::round(v / step) * step);
}

void Streets(Engine& e, WorldKit& kit, GameObject& city) {
    const CitySpec& c = kit.content->city;
    const WorldMaterials& m = kit.materials;
    GameObject& streets = Group(e, "Streets", &city);
    const float w = c.streetWidth, len = c.blockSize;
    auto junction = kit.meshes.Quad(w, w, 1, 1);
    auto segment = kit.meshes.Quad(w, len, 1, len / kRoadTileMetres);
    for (int i = 0; i <= c.blocksX; ++i)
        for (int j = 0; j <= c.blocksZ; ++j) {
            const float x = c.StreetX(i), z = c.StreetZ(j);
            FlatOnGround(Piece(e, "Junction", &streets, junction, m.junction, {x, 0.02f, z}));
            if (j < c.blocksZ)  // along z, north of this junction
                FlatOnGround(Piece(e, "Street", &streets, segment, m.road,
                                   {x, 0.02f, z + c.Pitch() * 0.5f}));
            if (i < c.blocksX)  // along x, east of it
                FlatOnGround(Piece(e, "Street", &streets, segment, m.road,
                                   {x + c.Pitch() * 0.5f, 0.02f, z}, 90));
        }
}

void StreetLight(Engine& e, WorldKit& kit, GameObject& parent, GameObject& night, Vec3 at,
                 float yaw) {
    const WorldMaterials& m = kit.materials;
    GameObject& post = Piece(e, "StreetLight", &parent, kit.meshes.Cylinder(0.12f, 8), m.lampPost,
                             at + Vec3(0, 4, 0), yaw, true);
    GameObject& arm = Piece(e, "Arm", &post, kit.meshes.Box({0.15f, 0.15f, 2.4f}), m.lampPost,
                            at + Vec3(0, 8, 0), yaw);
    const Vec3 head = arm.transform().TransformPoint({0, -0.15f, 1.1f});
    Piece(e, "Lamp", &post, kit.meshes.Box({0.5f, 0.12f, 0.8f}), m.lamp, head, yaw);
    // The light itself shines only at night (the night-only objects are tagged "no").
    GameObject& glow = e.CreateObject("StreetLightGlow", &night);
    glow.transform().SetPosition(head - Vec3(0, 0.5f, 0));
    Light& l = glow.AddComponent<Light>();
    l.type = LightType::Point;
    l.color = Color(1.0f, 0.85f, 0.6f, 1);
    l.intensity = 3.0f;
    l.range = 30;
    LensFlare& f = glow.AddComponent<LensFlare>();  // hidden where a building covers the lamp
    f.color = Color(1.0f, 0.85f, 0.6f, 1);
    f.brightness = 0.6f;
}

void Block(Engine& e, WorldKit& kit, GameObject& city, GameObject& details, GameObject& night,
           int bi, int bj, Random& rnd) {
    const CitySpec& c = kit.content->city;
    const WorldMaterials& m = kit.materials;
    const float x0 = c.origin.x + c.streetWidth + float(bi) * c.Pitch();
    const float z0 = c.origin.y + c.streetWidth + float(bj) * c.Pitch();
    const float s = c.blockSize, cx = x0 + s * 0.5f, cz = z0 + s * 0.5f;
    GameObject& block = Group(e, "Block", &city);
    block.transform().SetPosition({cx, 0, cz});
    const bool plaza =
        std::find(c.plazas.begin(), c.plazas.end(), std::array<int, 2>{bi, bj}) != c.plazas.end();
    // Pavement (or a plaza's open concrete) raised by the kerb, the kerb stones around it.
    FlatOnGround(Piece(e, plaza ? "Plaza" : "Pavement", &block,
                       kit.meshes.Quad(s, s, s / 8.0f, s / 8.0f), plaza ? m.concrete : m.pavement,
                       {cx, kerbTop(), cz}));
    SolidBox(e, "PavementSlab", &block, {cx, kKerbHeight * 0.5f - 0.25f, cz},
             {s, kKerbHeight + 0.5f, s}, 0, Grounds().concrete);
    auto kerbX = kit.meshes.Box({s + 0.3f, kKerbHeight + 0.04f, 0.3f});
    auto kerbZ = kit.meshes.Box({0.3f, kKerbHeight + 0.04f, s + 0.3f});
    const float ky = (kKerbHeight + 0.04f) * 0.5f;
    Piece(e, "Kerb", &block, kerbX, m.kerb, {cx, ky, z0});
    Piece(e, "Kerb", &block, kerbX, m.kerb, {cx, ky, z0 + s});
    Piece(e, "Kerb", &block, kerbZ, m.kerb, {x0, ky, cz});
    Piece(e, "Kerb", &block, kerbZ, m.kerb, {x0 + s, ky, cz});
    // Street lights at two corners, facing the street. Like the buildings they stay put in the
    // renderer's merged scenery: hiding static pieces by distance would have it merge the
    // scenery anew each time one came or went, and beyond the far plane they are not drawn.
    GameObject& near = Group(e, "NearDetails", &details);
    near.transform().SetPosition({cx, 0, cz});
    StreetLight(e, kit, near, night, {x0 + 1.2f, kKerbHeight, z0 + 1.2f}, 225);
    StreetLight(e, kit, near, night, {x0 + s - 1.2f, kKerbHeight, z0 + s - 1.2f}, 45);
    if (plaza) return;
    // Buildings on a grid of lots; taller towards the middle of the city.
    const float inner = s - 2 * kPavement;
    const int lots = rnd.Value() < 0.5f ? 2 : 3;
    const float lot = inner / float(lots);
    const float mid = std::hypot(float(bi) - float(c.blocksX - 1) * 0.5f,
                                 float(bj) - float(c.blocksZ - 1) * 0.5f) /
                      (0.5f * std::hypot(float(c.blocksX), float(c.blocksZ)));
    GameObject& buildings = Group(e, "Buildings", &block);
    for (int a = 0; a < lots; ++a)
        for (int b = 0; b < lots; ++b) {
            if (lots == 3 && a == 1 && b == 1) continue;  // a courtyard
            const float fx = Quantise(lot - rnd.Range(2.0f, 6.0f), 2);
            const float fz = Quantise(lot - rnd.Range(2.0f, 6.0f), 2);
            const float centreBias = 1.0f - std::clamp(mid, 0.0f, 1.0f);
            const float h =
                Quantise(c.heightMin + (c.heightMax - c.heightMin) *
                                           std::clamp(centreBias * 0.7f + rnd.Value() * 0.5f - 0.1f,
                                                      0.0f, 1.0f),
                         kFloor);
            const Vec3 size{fx, h, fz};
            const Vec3 at{x0 + kPavement + lot * (float(a) + 0.5f), kKerbHeight,
                          z0 + kPavement + lot * (float(b) + 0.5f)};
            const size_t look = size_t(rnd.Range(0, int(m.buildings.size())));
            Piece(e, "Building", &buildings, kit.meshes.Building(size), m.buildings[look], at, 0,
                  true, Grounds().concrete);
        }
}

}  // namespace

float kerbTop() {
    return kKerbHeight + 0.01f;
}

void BuildCity(Engine& e, WorldKit& kit, WorldObjects& out) {
    const CitySpec& c = kit.content->city;
    GameObject& city = *out.city.get();
    GameObject& details = Group(e, "CityDetails", &city);
    out.cityDetails = details;
    GameObject& night = *out.nightObjects.get();
    const GroundRect r = c.Bounds();
    // One asphalt slab under the whole grid; the streets are drawn on it.
    SolidBox(e, "CityGround", &city, {r.minX + r.sizeX * 0.5f, -0.5f, r.minZ + r.sizeZ * 0.5f},
             {r.sizeX, 1, r.sizeZ}, 0, Grounds().asphalt);
    Streets(e, kit, city);
    Random rnd(c.seed);
    for (int i = 0; i < c.blocksX; ++i)
        for (int j = 0; j < c.blocksZ; ++j) Block(e, kit, city, details, night, i, j, rnd);
    night.AddComponent<StreetLightPool>();
}

}  // namespace sl
