#pragma once
// A heightfield ground with painted texture layers. Off-road grip and drag read the texture
// weights under each wheel. Terrains are static geometry, axis aligned, with their corner at
// the transform's position; x and z extend from there.
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/collider.h"

namespace sl {

struct TerrainData {
    // Height samples on a square grid, rows along +z, each row along +x; 0..1 of size.y.
    int heightmapResolution = 0;  // samples per side, ≥ 2
    std::vector<float> heights;
    Vec3 size{100, 10, 100};  // m: x width, y height range, z length
    // Texture weights on their own grid over the same area: alphamapResolution² cells (rows
    // along +z), each with `layers` weights.
    int alphamapResolution = 0;
    int layers = 0;
    std::vector<float> alphamaps;
    std::vector<std::string> layerNames;

    // Throws std::invalid_argument naming the field that is wrong.
    void Validate() const;
};

class TerrainCollider : public Collider {
  public:
    void SetTerrainData(std::shared_ptr<const TerrainData> data);
    const std::shared_ptr<const TerrainData>& terrainData() const { return data_; }

    // Height of the ground (world y) under a world position; the transform's y without data.
    float SampleHeight(const Vec3& worldPosition) const;
    // Weights of every texture at a world position (the cell there, clamped to the edges);
    // empty without texture data.
    void GetTextureWeights(const Vec3& worldPosition, std::vector<float>& out) const;
    std::vector<float> GetTextureWeights(const Vec3& worldPosition) const;
    // The texture with the largest weight there; -1 without texture data.
    int DominantTexture(const Vec3& worldPosition) const;

    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool onBody) const override;
    Vec3 ShapeOffset(const Vec3& scale) const override;
    bool StaticOnly() const override { return true; }

  private:
    std::shared_ptr<const TerrainData> data_;
};

}  // namespace sl
