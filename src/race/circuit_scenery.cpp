#include "race/circuit_scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace sl {
namespace {

std::shared_ptr<Material> Paint(const char* name, Color c) {
    auto m = std::make_shared<Material>("Standard", name);
    m->SetColor(c);
    return m;
}

// Boxes of one size share one mesh: the ground's tiles, the kerbs and most of the road and
// walls repeat a handful of sizes, and making a mesh for each of well over a thousand boxes was
// a good part of building the scene (the renderer draws repeated meshes instanced, too).
class BoxMeshes {
  public:
    const std::shared_ptr<Mesh>& For(const Vec3& size) {
        std::shared_ptr<Mesh>& m = meshes_[{size.x, size.y, size.z}];
        if (!m) m = Mesh::Box(size);
        return m;
    }

  private:
    std::map<std::array<float, 3>, std::shared_ptr<Mesh>> meshes_;
};

// One box: its collider and its drawing on one object (the scene holds well over a thousand of
// them, and every object costs the frame's searches something).
void SolidBox(Engine& engine, GameObject& parent, const char* name, const TrackBox& box,
              const std::shared_ptr<Material>& material, BoxMeshes& meshes) {
    GameObject& o = engine.CreateObject(name, &parent);
    o.transform().SetPosition(box.center);
    o.transform().SetRotation(AngleAxis(box.yawDegrees, kVecUp));
    o.AddComponent<BoxCollider>().SetSize(box.size);
    o.AddComponent<MeshFilter>(meshes.For(box.size));
    o.AddComponent<MeshRenderer>(material);
}

}  // namespace

GameObject& BuildCircuitScenery(Engine& engine, const CircuitGeometry& g,
                                const CircuitSceneryOptions& options) {
    GameObject& root = engine.CreateObject("Track");
    const auto asphalt = Paint("Asphalt", Color(0.18f, 0.18f, 0.2f));
    const auto kerbRed = Paint("Kerb Red", Color(0.8f, 0.1f, 0.1f));
    const auto kerbWhite = Paint("Kerb White", Color(0.92f, 0.92f, 0.92f));
    const auto wall = Paint("Wall", Color(0.6f, 0.62f, 0.66f));
    const auto grass = Paint("Grass", Color(0.22f, 0.45f, 0.18f));
    BoxMeshes meshes;

    GameObject& road = engine.CreateObject("Road", &root);
    for (const TrackBox& b : g.road) SolidBox(engine, road, "Road Box", b, asphalt, meshes);
    GameObject& kerbs = engine.CreateObject("Kerbs", &root);
    for (size_t i = 0; i < g.kerbs.size(); ++i)
        SolidBox(engine, kerbs, "Kerb", g.kerbs[i], (i / 2) % 2 == 0 ? kerbRed : kerbWhite, meshes);
    GameObject& walls = engine.CreateObject("Walls", &root);
    for (const TrackBox& b : g.walls) SolidBox(engine, walls, "Wall", b, wall, meshes);

    // The ground under everything, from the walls' extent plus a margin.
    if (g.walls.empty() && g.road.empty()) return root;
    Vec3 lo{1e30f, 0, 1e30f}, hi{-1e30f, 0, -1e30f};
    float roadTop = -1e30f;
    for (const auto* list : {&g.road, &g.walls}) {
        for (const TrackBox& b : *list) {
            const float reach = 0.5f * std::max(b.size.x, b.size.z);
            lo = glm::min(lo, b.center - Vec3(reach, 0, reach));
            hi = glm::max(hi, b.center + Vec3(reach, 0, reach));
        }
    }
    for (const TrackBox& b : g.road) roadTop = std::max(roadTop, b.center.y + b.size.y * 0.5f);
    if (g.road.empty()) roadTop = 0;
    lo -= Vec3(options.groundMargin, 0, options.groundMargin);
    hi += Vec3(options.groundMargin, 0, options.groundMargin);
    const float tile = options.groundTile;
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / tile));
    const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / tile));
    const float top = roadTop - options.groundDrop;
    GameObject& ground = engine.CreateObject("Ground", &root);
    for (int x = 0; x < nx; ++x) {
        for (int z = 0; z < nz; ++z) {
            TrackBox b;
            b.center = {lo.x + tile * (static_cast<float>(x) + 0.5f), top - 0.5f,
                        lo.z + tile * (static_cast<float>(z) + 0.5f)};
            b.size = {tile, 1, tile};
            SolidBox(engine, ground, "Ground Tile", b, grass, meshes);
        }
    }
    // Beyond the tiles the grass goes on to the horizon, drawn only: nothing drives out there,
    // and a camera high above the start would otherwise see the ground end in the sky. Four
    // strips around the tiles, so nothing lies under them to fight their depth.
    const float x0 = lo.x, x1 = lo.x + tile * float(nx), z0 = lo.z, z1 = lo.z + tile * float(nz);
    const float far = options.horizonReach;
    GameObject& horizon = engine.CreateObject("Far Ground", &root);
    const std::array<std::array<float, 4>, 4> strips = {{
        {x0 - far, x1 + far, z1, z1 + far},  // beyond the far edge, corners included
        {x0 - far, x1 + far, z0 - far, z0},  // before the near edge
        {x0 - far, x0, z0, z1},              // left
        {x1, x1 + far, z0, z1},              // right
    }};
    for (const auto& [ax, bx, az, bz] : strips) {
        GameObject& o = engine.CreateObject("Far Ground Strip", &horizon);
        o.transform().SetPosition({0.5f * (ax + bx), top - 0.5f, 0.5f * (az + bz)});
        o.AddComponent<MeshFilter>(Mesh::Box({bx - ax, 1, bz - az}));
        MeshRenderer& r = o.AddComponent<MeshRenderer>(grass);
        r.shadowCastingMode = ShadowCasting::Off;
    }
    return root;
}

}  // namespace sl
