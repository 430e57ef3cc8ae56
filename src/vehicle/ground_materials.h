#pragma once
// The grip of each kind of ground (one content asset, assets/vehicle/ground_materials.json).
#include <filesystem>
#include <string>
#include <vector>

namespace sl {

class JsonReader;

struct GroundMaterialFrictions {
    std::string groundMaterial;  // name of the physic material
    float forwardStiffness = 1;
    float sidewaysStiffness = 1;
    float slip = 0.25f;           // slip at which the ground throws particles and sounds
    float damp = 1;               // wheel damping rate on this ground, N·m·s/rad
    std::string groundParticles;  // particle preset name ("" for none)
    std::string groundSound;      // clip path ("" for none)
};

struct GroundMaterials {
    std::vector<GroundMaterialFrictions> frictions;
    bool useTerrainSplatMapForGroundFrictions = false;
    std::string terrainPhysicMaterial;  // name of the terrain's physic material
    // The frictions entry for each terrain texture, by texture index.
    std::vector<int> terrainSplatMapIndex;
    // The physic material of dirt-road colliders (counted as sand by the off-road rules).
    std::string dirtRoadMaterial;

    // The entry whose material is `material` (the first in list order), or null.
    const GroundMaterialFrictions* Find(const std::string& material) const;
};

// Reads the ground materials; entries are checked where they enter: a terrain index that names
// no frictions entry, or a stiffness that is negative or not a number, is a JsonError naming the
// file and field.
GroundMaterials ReadGroundMaterials(const JsonReader& r);
GroundMaterials LoadGroundMaterials(const std::filesystem::path& file);

}  // namespace sl
