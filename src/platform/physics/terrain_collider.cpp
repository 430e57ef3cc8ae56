/*
 * Turns a square grid of height samples into a static ground shape for Bullet, and answers height
 * and texture queries from the same data. Data is validated as it is set, so the shape building
 * and the queries index the arrays without further size checks. Shape and offset belong together:
 * Bullet centres the heightfield, and the offset moves its corner back to the terrain's origin.
 * Without data, each query has a plain fallback.
 */
#include "platform/physics/terrain_collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/transform.h"

namespace sl {
namespace {

// The heightfield shape reads its samples in place; this one owns them. With float samples
// the shape ignores its height scale, so the samples are stored in metres.
struct HeightSamples {
    std::vector<float> metres;
};
// The base order matters: HeightSamples comes first, so the vector exists before the Bullet base
// takes its data pointer and outlives that base on destruction.
class OwningHeightfield : private HeightSamples, public btHeightfieldTerrainShape {
  public:
    OwningHeightfield(int res, std::vector<float> m, float maxHeight)
        : HeightSamples{std::move(m)},
          btHeightfieldTerrainShape(res, res, HeightSamples::metres.data(), 1.0f, 0.0f, maxHeight,
                                    1, PHY_FLOAT, false) {}
};

}  // namespace

void TerrainData::Validate() const {
    if (heightmapResolution < 2)
        throw std::invalid_argument("terrain heightmapResolution must be at least 2, got " +
                                    std::to_string(heightmapResolution));
    if (heights.size() != size_t(heightmapResolution) * size_t(heightmapResolution))
        throw std::invalid_argument("terrain heights holds " + std::to_string(heights.size()) +
                                    " samples; heightmapResolution² is " +
                                    std::to_string(heightmapResolution * heightmapResolution));
    for (float h : heights)
        if (!std::isfinite(h) || h < 0 || h > 1)
            throw std::invalid_argument("terrain heights must lie in 0..1 (a share of size.y)");
    // The positive form of the comparisons also rejects NaN, which fails each of them. A size.y of
    // 0 passes and gives flat ground.
    if (!(size.x > 0 && size.y >= 0 && size.z > 0) || !std::isfinite(size.x) ||
        !std::isfinite(size.y) || !std::isfinite(size.z))
        throw std::invalid_argument(
            "terrain size must be finite, above 0 in x and z, not negative in y");
    if (layers < 0 || alphamapResolution < 0)
        throw std::invalid_argument("terrain layers and alphamapResolution must not be negative");
    // With no layers or a zero resolution the product is 0, so alphamaps must then be empty.
    if (alphamaps.size() !=
        size_t(alphamapResolution) * size_t(alphamapResolution) * size_t(layers))
        throw std::invalid_argument(
            "terrain alphamaps holds " + std::to_string(alphamaps.size()) +
            " weights; alphamapResolution² × layers is " +
            std::to_string(alphamapResolution * alphamapResolution * layers));
    if (!layerNames.empty() && int(layerNames.size()) != layers)
        throw std::invalid_argument("terrain layerNames holds " +
                                    std::to_string(layerNames.size()) + " names for " +
                                    std::to_string(layers) + " layers");
}

// Validation runs before the store: if it throws, the previous terrain stays in place. Null is
// accepted and clears the terrain.
void TerrainCollider::SetTerrainData(std::shared_ptr<const TerrainData> data) {
    if (data) data->Validate();
    data_ = std::move(data);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> TerrainCollider::BuildShape(const Vec3& scale, bool) const {
    if (!data_) return std::make_unique<btEmptyShape>();
    int res = data_->heightmapResolution;
    // The full height range goes to the shape even if no sample reaches 1, so its vertical centre
    // stays at maxH / 2, as ShapeOffset assumes.
    float maxH = data_->size.y * std::fabs(scale.y);
    std::vector<float> metres(data_->heights.size());
    for (size_t i = 0; i < metres.size(); ++i) metres[i] = data_->heights[i] * maxH;
    auto shape = std::make_unique<OwningHeightfield>(res, std::move(metres), maxH);
    // Spacing between samples: res samples span res - 1 gaps, so 100 m with 5 samples gives 25 m.
    // The y factor stays 1 because the samples are already in metres.
    shape->setLocalScaling(btVector3(data_->size.x * std::fabs(scale.x) / float(res - 1), 1.0f,
                                     data_->size.z * std::fabs(scale.z) / float(res - 1)));
    return shape;
}

Vec3 TerrainCollider::ShapeOffset(const Vec3& scale) const {
    // The heightfield shape is centred on its bounds; our terrain starts at its corner.
    if (!data_) return Vec3(0);
    // Absolute values match BuildShape: a negative scale doesn't mirror the ground. A 100 x 10 x
    // 100 terrain at unit scale with a zero center gives (50, 5, 50).
    Vec3 s = glm::abs(scale);
    return center() * scale +
           Vec3(data_->size.x * s.x, data_->size.y * s.y, data_->size.z * s.z) * 0.5f;
}

// Blends the four samples around the point bilinearly; positions outside the terrain take the
// height at the nearest edge.
float TerrainCollider::SampleHeight(const Vec3& world) const {
    Vec3 origin = transform().Position() + center();
    if (!data_) return origin.y;
    int res = data_->heightmapResolution;
    float fx = std::clamp((world.x - origin.x) / data_->size.x, 0.0f, 1.0f) * float(res - 1);
    float fz = std::clamp((world.z - origin.z) / data_->size.z, 0.0f, 1.0f) * float(res - 1);
    // Capping at res - 2 keeps x0 + 1 inside the grid. With 5 samples, the far edge gives fx = 4,
    // x0 = 3 and tx = 1, which is exactly the last sample.
    int x0 = std::min(int(fx), res - 2), z0 = std::min(int(fz), res - 2);
    float tx = fx - float(x0), tz = fz - float(z0);
    auto at = [&](int x, int z) { return data_->heights[size_t(z) * size_t(res) + size_t(x)]; };
    float h = (at(x0, z0) * (1 - tx) + at(x0 + 1, z0) * tx) * (1 - tz) +
              (at(x0, z0 + 1) * (1 - tx) + at(x0 + 1, z0 + 1) * tx) * tz;
    return origin.y + h * data_->size.y;
}

void TerrainCollider::GetTextureWeights(const Vec3& world, std::vector<float>& out) const {
    out.clear();
    if (!data_ || data_->layers == 0 || data_->alphamapResolution == 0) return;
    Vec3 origin = transform().Position() + center();
    int res = data_->alphamapResolution;
    // Weights belong to cells, so the factor is res, not res - 1. With 4 cells over 100 m, 60 m
    // falls in cell 2; the far edge computes 4 and is clamped to 3.
    int cx =
        std::clamp(int(std::floor((world.x - origin.x) / data_->size.x * float(res))), 0, res - 1);
    int cz =
        std::clamp(int(std::floor((world.z - origin.z) / data_->size.z * float(res))), 0, res - 1);
    // Layers of one cell lie side by side: with res 4 and 3 layers, cell (2, 1) starts at (1 * 4 +
    // 2) * 3 = 18.
    size_t base = (size_t(cz) * size_t(res) + size_t(cx)) * size_t(data_->layers);
    out.assign(data_->alphamaps.begin() + long(base),
               data_->alphamaps.begin() + long(base) + data_->layers);
}

std::vector<float> TerrainCollider::GetTextureWeights(const Vec3& world) const {
    std::vector<float> out;
    GetTextureWeights(world, out);
    return out;
}

int TerrainCollider::DominantTexture(const Vec3& world) const {
    std::vector<float> w = GetTextureWeights(world);
    if (w.empty()) return -1;
    // On a tie max_element returns the first, so the lowest layer index wins.
    return int(std::max_element(w.begin(), w.end()) - w.begin());
}

}  // namespace sl
