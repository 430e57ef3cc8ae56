#pragma once
// The generated looks of the world: meshes with tiled texture coordinates (roads, building
// shells, a terrain from a height map) and the textures painted for them (asphalt with its lane
// markings, junctions with crossings, pavements, the building atlases for day and night, the
// runway). Every builder shares these, so one mesh and one material serve many objects and the
// renderer can batch and instance them.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class Mesh;
class Material;
class Texture2D;
struct TerrainData;

// A flat quad on y = 0 centred on the origin, `sizeX` × `sizeZ` metres; the texture repeats
// `uRepeat` times across x and `vRepeat` times along z.
std::shared_ptr<Mesh> TiledQuad(float sizeX, float sizeZ, float uRepeat, float vRepeat);
// A box standing on y = 0 (centred in x and z) whose four walls tile the texture once every
// `cellX` metres across and `cellY` metres up; the roof samples the atlas's plain corner.
std::shared_ptr<Mesh> BuildingShell(Vec3 size, float cellX, float cellY);
// The render mesh of a height field: corner at the origin, x and z from 0 to its size.
std::shared_ptr<Mesh> MeshFromHeightMap(const TerrainData& data, float uvMetres);

// Textures (each painted once per process and then shared).
std::shared_ptr<Texture2D> RoadTexture(int lanesPerSide);
std::shared_ptr<Texture2D> JunctionTexture();
std::shared_ptr<Texture2D> PavementTexture();
std::shared_ptr<Texture2D> DirtTexture();
std::shared_ptr<Texture2D> GrassTexture();
std::shared_ptr<Texture2D> RunwayTexture();
std::shared_ptr<Texture2D> ConcreteTexture();
// Facade atlases: `cells` × `cells` windows; the night atlas lights a share of them.
inline constexpr int kAtlasCells = 8;
std::shared_ptr<Texture2D> BuildingAtlas(Color wall, Color glass, bool night, uint32_t seed);

// The materials of the world, made once per scene and shared by every object that uses them.
struct WorldMaterials {
    std::shared_ptr<Material> road, junction, pavement, kerb, grass, dirt, runway, concrete, water,
        lamp, lampPost, container[4], crane, hangar, tunnel, cash, diamond, tnt, bigTnt, booster,
        ramp, prop, gara, marker;
    // The building materials and their two looks, switched by the city's day and night.
    std::vector<std::shared_ptr<Material>> buildings;
    std::vector<std::shared_ptr<Texture2D>> buildingDay, buildingNight;
    std::shared_ptr<Material> terrain;
};
WorldMaterials MakeWorldMaterials(int lanesPerSide);

// Meshes keyed by what shapes them, so equal pieces share one mesh.
class MeshCache {
  public:
    std::shared_ptr<Mesh> Box(Vec3 size);
    std::shared_ptr<Mesh> Quad(float sx, float sz, float u, float v);
    std::shared_ptr<Mesh> Building(Vec3 size);
    std::shared_ptr<Mesh> Cylinder(float radius, float height);
    std::shared_ptr<Mesh> Sphere(float radius);

  private:
    std::map<std::tuple<int, float, float, float, float>, std::shared_ptr<Mesh>> meshes_;
};

}  // namespace sl
