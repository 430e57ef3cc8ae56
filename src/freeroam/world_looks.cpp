/*
 * Generates the world's meshes, paints its textures pixel by pixel and combines the textures with
 * colours into materials. The texture functions share one painting loop that seeds its random
 * grain from the texture's name, while the building atlases run their own loop from a given seed.
 * The atlas layout and the building mesh depend on each other: the mesh counts its wall
 * coordinates in atlas cells and takes its roof colour from the atlas's windowless bottom row. A
 * cache sits over the mesh builders and returns the same mesh for the same dimensions.
 */
#include "freeroam/world_looks.h"

#include <algorithm>
#include <cmath>

#include "platform/core/noise.h"
#include "platform/core/random.h"
#include "platform/physics/terrain_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace sl {

namespace {

// Takes the arrays by value so callers can move them in without a copy. The normals and
// coordinates must run parallel to the vertices. The bounds come last because they are worked out
// from the vertices, and Piece sizes its box colliders from them.
std::shared_ptr<Mesh> Filled(std::vector<Vec3> v, std::vector<Vec3> n, std::vector<Vec2> uv,
                             std::vector<uint32_t> t, const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUv(std::move(uv));
    m->SetTriangles(std::move(t));
    m->RecalculateBounds();
    return m;
}

// Scales the colour but keeps the alpha, so shading never changes transparency. Nothing is clamped
// here: a factor above 1 brightens and can push a channel past 1.
Color Shade(Color c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, c.a);
}

// Fine grain so flat colours read as a surface rather than paint.
float Grain(Random& r, float amount) {
    // With Value() between 0 and 1, an amount of 0.25 gives factors from 0.875 to 1.125, centred
    // on 1 so the average brightness stays put.
    return 1.0f + (r.Value() - 0.5f) * amount;
}

// Calls `paint` for each pixel, row by row, with one generator shared by the whole texture. The
// seed is the hash of the name, so painting the same name again in the same build gives the same
// grain. A painter that draws more or fewer random numbers for one pixel shifts the grain of all
// the pixels after it.
std::shared_ptr<Texture2D> Painted(int w, int h, const char* name, auto paint) {
    auto t = std::make_shared<Texture2D>(w, h);
    t->name = name;
    Random r(std::hash<std::string>{}(name));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, paint(x, y, r));
    return t;
}

const Color kAsphalt(0.22f, 0.22f, 0.24f, 1);
const Color kLine(0.92f, 0.92f, 0.88f, 1);
const Color kYellow(0.95f, 0.78f, 0.15f, 1);

}  // namespace

std::shared_ptr<Mesh> TiledQuad(float sizeX, float sizeZ, float uRepeat, float vRepeat) {
    const float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
    // The indices wind so that both triangles face up, in agreement with the normals.
    // BuildingShell uses the same corner order for its walls and roof.
    return Filled({{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}},
                  {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
                  {{0, 0}, {uRepeat, 0}, {uRepeat, vRepeat}, {0, vRepeat}}, {0, 2, 1, 0, 3, 2},
                  "TiledQuad");
}

std::shared_ptr<Mesh> BuildingShell(Vec3 size, float cellX, float cellY) {
    // Walls and roof repeat the corner positions instead of sharing vertices, because each face
    // needs its own normal and texture coordinates.
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    const float hx = size.x * 0.5f, hz = size.z * 0.5f, h = size.y;
    // Windows start one cell up; whole cells across so no window is cut at a corner.
    auto wall = [&](Vec3 a, Vec3 b, Vec3 normal, float width) {
        const uint32_t base = uint32_t(v.size());
        // A 21 m wall with 4 m cells gives 5.25, rounded to 5 cells, so u is 5 / 8 = 0.625 and
        // each cell stretches to 4.2 m. The max keeps one whole cell on walls too narrow to round
        // up to one.
        const float u = std::max(1.0f, std::round(width / cellX)) / float(kAtlasCells);
        // Height is not rounded: at 3.5 m a cell, 14 m is 4 rows and top is 0.5, while 12 m ends
        // partway through the fourth row. Above 28 m the value passes 1 and runs beyond the
        // atlas's 8 rows.
        const float top = h / cellY / float(kAtlasCells);
        v.insert(v.end(), {a, b, b + Vec3(0, h, 0), a + Vec3(0, h, 0)});
        n.insert(n.end(), {normal, normal, normal, normal});
        uv.insert(uv.end(), {{0, 0}, {u, 0}, {u, top}, {0, top}});
        t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    };
    // The walls go round the footprint, each starting at the corner where the last one ended.
    // Keeping that direction is what makes the shared index pattern face outwards on all four
    // sides.
    wall({-hx, 0, -hz}, {hx, 0, -hz}, {0, 0, -1}, size.x);
    wall({hx, 0, -hz}, {hx, 0, hz}, {1, 0, 0}, size.z);
    wall({hx, 0, hz}, {-hx, 0, hz}, {0, 0, 1}, size.x);
    wall({-hx, 0, hz}, {-hx, 0, -hz}, {-1, 0, 0}, size.z);
    // The roof's four corners share a single texture point, so it shows one colour. On the
    // 256-texel atlas 0.004 falls on texel 1, inside the bottom row of cells, which BuildingAtlas
    // paints without windows.
    const uint32_t base = uint32_t(v.size());
    v.insert(v.end(), {{-hx, h, -hz}, {hx, h, -hz}, {hx, h, hz}, {-hx, h, hz}});
    n.insert(n.end(), 4, Vec3(0, 1, 0));
    // The atlas's bottom-left texel is plain wall: a flat roof.
    uv.insert(uv.end(), 4, Vec2(0.004f, 0.004f));
    t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    auto m = Filled(std::move(v), std::move(n), std::move(uv), std::move(t), "BuildingShell");
    m->closed = true;  // seen only from outside: back faces need not be drawn
    return m;
}

std::shared_ptr<Mesh> MeshFromHeightMap(const TerrainData& d, float uvMetres) {
    // Needs a resolution of at least 2, since the spacing divides by res - 1. That divisor puts
    // the last sample exactly on the far edge: with 3 samples over 100 m they stand at 0, 50 and
    // 100. Heights are read row by row along x and scaled by size.y.
    const int res = d.heightmapResolution;
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    v.reserve(size_t(res * res));
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            const float px = d.size.x * float(x) / float(res - 1);
            const float pz = d.size.z * float(z) / float(res - 1);
            v.push_back({px, d.heights[size_t(z * res + x)] * d.size.y, pz});
            uv.push_back({px / uvMetres, pz / uvMetres});
        }
    for (int z = 0; z + 1 < res; ++z)
        for (int x = 0; x + 1 < res; ++x) {
            // a and b are neighbours in x, c and e the same pair one row further in z. With res 3,
            // the cell at x = 1, z = 1 has a = 4, b = 5, c = 7, e = 8. Both triangles wind to face
            // up.
            const uint32_t a = uint32_t(z * res + x), b = a + 1, c = a + uint32_t(res), e = c + 1;
            t.insert(t.end(), {a, c, b, b, c, e});
        }
    auto m = std::make_shared<Mesh>();
    m->name = "Terrain";
    m->SetVertices(std::move(v));
    m->SetUv(std::move(uv));
    m->SetTriangles(std::move(t));
    // Normals are derived from the triangles, so this must follow both the vertices and the
    // indices. Filled is not used here because it expects ready-made normals.
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Texture2D> RoadTexture(int lanesPerSide) {
    // u across the road (kerb to kerb), v along it; one tile is 12 m of road.
    const int w = 128, h = 64;
    const int lanes = lanesPerSide * 2;
    return Painted(w, h, "RoadAsphalt", [=](int x, int y, Random& r) {
        Color c = Shade(kAsphalt, Grain(r, 0.25f));
        const float u = (float(x) + 0.5f) / float(w);
        const int edge = 2;
        // The solid kerb lines take three texels on each side, and returning here puts them ahead
        // of the lane markings.
        if (x < edge + 1 || x >= w - edge - 1) return Shade(kLine, Grain(r, 0.1f));
        // Measures the position in lanes: the whole part is the lane, the fraction the place
        // within it. With two lanes a side, texel 63 gives 63.5 / 128 * 4 = 1.98, the end of lane
        // 1, and texel 64 gives 2.02, the start of lane 2. Both touch the middle of the road, so
        // they turn yellow.
        const float laneU = u * float(lanes);
        const float frac = laneU - std::floor(laneU);
        const int lane = int(laneU);
        const bool nearLine = frac < 0.02f || frac > 0.98f;
        if (nearLine) {
            const bool centre =
                (lane == lanesPerSide && frac < 0.5f) || (lane == lanesPerSide - 1 && frac > 0.5f);
            if (centre) return kYellow;
            // The yellow centre has already returned, so it runs unbroken while the white lines
            // between lanes stop for half of each 12 m tile, making 6 m dashes.
            if (y < h / 2) return Shade(kLine, Grain(r, 0.1f));  // dashes: half on, half off
        }
        return c;
    });
}

std::shared_ptr<Texture2D> JunctionTexture() {
    const int s = 128;
    return Painted(s, s, "JunctionAsphalt", [=](int x, int y, Random& r) {
        Color c = Shade(kAsphalt, Grain(r, 0.25f));
        // Zebra crossings along all four edges.
        const int band = 14;
        // Excluding the other axis leaves the four corners, where two bands would overlap, as
        // plain asphalt. Stripes are 6 texels wide with equal gaps, and each keeps 3 texels clear
        // of the texture's edge, so on the left they cover x from 3 to 13.
        const bool nearX = x < band || x >= s - band, nearY = y < band || y >= s - band;
        if (nearX && !nearY && (y / 6) % 2 == 0 && x > 2 && x < s - 3) return kLine;
        if (nearY && !nearX && (x / 6) % 2 == 0 && y > 2 && y < s - 3) return kLine;
        return c;
    });
}

std::shared_ptr<Texture2D> PavementTexture() {
    return Painted(64, 64, "Pavement", [](int x, int y, Random& r) {
        // A joint is drawn only on the low side of each 16-texel slab, so repeated tiles meet with
        // a single joint rather than a double one.
        const bool joint = x % 16 == 0 || y % 16 == 0;
        Color c(0.62f, 0.6f, 0.57f, 1);
        return joint ? Shade(c, 0.7f) : Shade(c, Grain(r, 0.12f));
    });
}

std::shared_ptr<Texture2D> DirtTexture() {
    return Painted(64, 64, "Dirt", [](int x, int y, Random& r) {
        // Slow noise makes broad patches and the grain adds fine speckle on top. A noise value of
        // 0.5 gives 0.85 + 0.125 = 0.975 before the grain.
        float n = PerlinNoise(float(x) * 0.15f, float(y) * 0.15f);
        return Shade(Color(0.5f, 0.39f, 0.26f, 1), (0.85f + n * 0.25f) * Grain(r, 0.2f));
    });
}

std::shared_ptr<Texture2D> GrassTexture() {
    return Painted(64, 64, "Grass", [](int x, int y, Random& r) {
        // The smaller step than in the dirt makes wider patches: one unit of noise spans 10
        // texels.
        float n = PerlinNoise(float(x) * 0.1f, float(y) * 0.1f);
        return Shade(Color(0.27f, 0.45f, 0.2f, 1), (0.85f + n * 0.3f) * Grain(r, 0.25f));
    });
}

std::shared_ptr<Texture2D> RunwayTexture() {
    // u across the runway, v along it (one tile is 60 m): edge lines and centre dashes.
    const int w = 128, h = 64;
    return Painted(w, h, "Runway", [=](int x, int y, Random& r) {
        Color c = Shade(Color(0.3f, 0.3f, 0.31f, 1), Grain(r, 0.2f));
        if (x < 3 || x >= w - 3) return kLine;
        // Covers texels 63 to 65 for the first half of the tile, so a dash and the gap after it
        // are 30 m each.
        if (std::abs(x - w / 2) < 2 && y < h / 2) return kLine;
        return c;
    });
}

std::shared_ptr<Texture2D> ConcreteTexture() {
    return Painted(64, 64, "Concrete", [](int x, int y, Random& r) {
        const bool joint = x % 32 == 0 || y % 32 == 0;
        Color c(0.55f, 0.55f, 0.53f, 1);
        return joint ? Shade(c, 0.75f) : Shade(c, Grain(r, 0.15f));
    });
}

std::shared_ptr<Texture2D> BuildingAtlas(Color wall, Color glass, bool night, uint32_t seed) {
    // Each cell is 32 texels, so the atlas is 256 on a side. The windows sit in the same places
    // whatever the colours or the time of day, so a day and a night atlas can be swapped on one
    // material without touching the mesh.
    const int cell = 32, s = cell * kAtlasCells;
    auto t = std::make_shared<Texture2D>(s, s);
    t->name = night ? "MainBuildingAtlasNight" : "MainBuildingAtlasDay";
    Random r(seed);
    std::vector<int> lit(size_t(kAtlasCells * kAtlasCells));
    // One entry per cell: 0 is a dark window, 1 to 3 pick a tint from `warm`, so a whole window
    // has one colour. Indexing with l - 1 relies on Range(0, 3) staying below 3. About 40 percent
    // of the cells are lit.
    for (int& l : lit) l = r.Value() < 0.4f ? 1 + r.Range(0, 3) : 0;
    Random grain(seed + 1);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // cx and cy choose the cell, lx and ly the texel within it. A window fills lx 6 to 25
            // and ly 8 to 26, leaving wall on every side of it, and a cell in row 0 has none.
            const int cx = x / cell, cy = y / cell, lx = x % cell, ly = y % cell;
            // The first row of cells is the ground floor's plain band; the atlas corner too.
            const bool window = cy > 0 && lx >= 6 && lx < cell - 6 && ly >= 8 && ly < cell - 5;
            Color c;
            if (!window) {
                c = night ? Shade(wall, 0.12f) : Shade(wall, Grain(grain, 0.08f));
            } else if (night) {
                const int l = lit[size_t(cy * kAtlasCells + cx)];
                static const Color warm[3] = {
                    {1.0f, 0.85f, 0.5f, 1}, {0.95f, 0.95f, 0.8f, 1}, {0.7f, 0.85f, 1.0f, 1}};
                c = l ? warm[l - 1] : Shade(glass, 0.08f);
            } else {
                // Sky reflected: lighter towards the top of each pane.
                c = Shade(glass, 0.8f + 0.4f * float(ly - 8) / float(cell - 13));
            }
            t->SetPixel(x, y, c);
        }
    return t;
}

WorldMaterials MakeWorldMaterials(int lanesPerSide) {
    WorldMaterials m;
    // A null texture leaves a material with its colour alone. Textured ones are tinted by the
    // colour, so white keeps the painted colours and the containers get four looks from one
    // concrete pattern.
    auto make = [](const char* name, std::shared_ptr<Texture2D> tex, Color c, float gloss) {
        auto mat = std::make_shared<Material>("Standard", name);
        if (tex) mat->SetMainTexture(std::move(tex));
        mat->SetColor(c);
        mat->SetFloat("_Glossiness", gloss);
        return mat;
    };
    const Color white = Color::White();
    m.road = make("Road", RoadTexture(lanesPerSide), white, 0.2f);
    m.junction = make("Junction", JunctionTexture(), white, 0.2f);
    m.pavement = make("Pavement", PavementTexture(), white, 0.1f);
    m.kerb = make("Kerb", nullptr, Color(0.75f, 0.75f, 0.72f, 1), 0.1f);
    m.grass = make("Grass", GrassTexture(), white, 0.05f);
    m.dirt = make("Dirt", DirtTexture(), white, 0.05f);
    m.runway = make("Runway", RunwayTexture(), white, 0.15f);
    m.concrete = make("Concrete", ConcreteTexture(), white, 0.1f);
    m.water = make("Water", nullptr, Color(0.12f, 0.28f, 0.38f, 1), 0.9f);
    m.lamp = std::make_shared<Material>("Unlit/Color", "StreetLamp");
    m.lamp->SetColor(Color(1.0f, 0.92f, 0.7f, 1));
    m.lampPost = make("LampPost", nullptr, Color(0.25f, 0.27f, 0.3f, 1), 0.5f);
    const Color boxes[4] = {{0.7f, 0.2f, 0.15f, 1},
                            {0.15f, 0.35f, 0.65f, 1},
                            {0.85f, 0.55f, 0.1f, 1},
                            {0.2f, 0.5f, 0.3f, 1}};
    for (int i = 0; i < 4; ++i)
        m.container[i] = make("Container", ConcreteTexture(), boxes[i], 0.3f);
    m.crane = make("Crane", nullptr, Color(0.9f, 0.7f, 0.1f, 1), 0.4f);
    m.hangar = make("Hangar", ConcreteTexture(), Color(0.7f, 0.72f, 0.75f, 1), 0.5f);
    m.tunnel = make("Tunnel", ConcreteTexture(), Color(0.8f, 0.78f, 0.72f, 1), 0.1f);
    m.cash = std::make_shared<Material>("SelfIllumin/Diffuse", "CashPickup");
    m.cash->SetColor(Color(0.2f, 0.85f, 0.25f, 1));
    m.diamond = std::make_shared<Material>("SelfIllumin/Diffuse", "DiamondPickup");
    m.diamond->SetColor(Color(0.3f, 0.8f, 1.0f, 1));
    m.tnt = make("Tnt", nullptr, Color(0.8f, 0.1f, 0.08f, 1), 0.3f);
    m.bigTnt = make("BigTnt", nullptr, Color(0.6f, 0.05f, 0.05f, 1), 0.3f);
    m.booster = std::make_shared<Material>("Unlit/Transparent", "Booster");
    m.booster->SetColor(Color(0.2f, 0.6f, 1.0f, 0.35f));
    m.ramp = make("Ramp", ConcreteTexture(), Color(0.95f, 0.8f, 0.3f, 1), 0.2f);
    m.prop = make("Cone", nullptr, Color(1.0f, 0.45f, 0.05f, 1), 0.3f);
    m.gara = std::make_shared<Material>("Unlit/Transparent", "GarageGate");
    m.gara->SetColor(Color(1.0f, 0.75f, 0.1f, 0.4f));
    m.marker = make("Marker", nullptr, Color(0.95f, 0.95f, 0.95f, 1), 0.3f);
    m.terrain = make("Terrain", GrassTexture(), white, 0.05f);
    // Three facades: pale concrete, brick, dark glass. One material each, shared by every
    // building of that kind; the day and night looks swap their textures.
    const Color walls[3] = {
        {0.72f, 0.7f, 0.66f, 1}, {0.55f, 0.3f, 0.22f, 1}, {0.28f, 0.32f, 0.38f, 1}};
    const Color glass[3] = {
        {0.35f, 0.45f, 0.55f, 1}, {0.3f, 0.38f, 0.45f, 1}, {0.4f, 0.55f, 0.7f, 1}};
    // The three vectors must stay parallel: index i is the same facade in buildings, buildingDay
    // and buildingNight. The materials start out with the day texture.
    for (int i = 0; i < 3; ++i) {
        m.buildingDay.push_back(BuildingAtlas(walls[i], glass[i], false, 100 + uint32_t(i)));
        m.buildingNight.push_back(BuildingAtlas(walls[i], glass[i], true, 100 + uint32_t(i)));
        auto b = make("Building", m.buildingDay.back(), white, 0.35f);
        m.buildings.push_back(b);
    }
    return m;
}

std::shared_ptr<Mesh> MeshCache::Box(Vec3 s) {
    // Looking up a new key inserts a null pointer, which the next line fills through the
    // reference. The leading number tells the shapes apart, so a box and a building of equal size
    // get separate entries. Sizes are compared exactly, and callers share the result, so changing
    // a returned mesh changes it for every holder.
    auto& m = meshes_[{0, s.x, s.y, s.z, 0}];
    if (!m) m = Mesh::Box(s);
    return m;
}
std::shared_ptr<Mesh> MeshCache::Quad(float sx, float sz, float u, float v) {
    auto& m = meshes_[{1, sx, sz, u, v}];
    if (!m) m = TiledQuad(sx, sz, u, v);
    return m;
}
std::shared_ptr<Mesh> MeshCache::Building(Vec3 s) {
    auto& m = meshes_[{2, s.x, s.y, s.z, 0}];
    // The cell sizes are fixed here and so are not in the key; if they came to vary, they would
    // have to join it.
    if (!m) m = BuildingShell(s, 4.0f, 3.5f);
    return m;
}
std::shared_ptr<Mesh> MeshCache::Cylinder(float radius, float height) {
    auto& m = meshes_[{3, radius, height, 0, 0}];
    if (!m) m = Mesh::Cylinder(radius, height, 12);
    return m;
}
std::shared_ptr<Mesh> MeshCache::Sphere(float radius) {
    auto& m = meshes_[{4, radius, 0, 0, 0}];
    if (!m) m = Mesh::Sphere(radius, 12, 8);
    return m;
}

}  // namespace sl
