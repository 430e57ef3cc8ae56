// Reading the shared vehicle content: the settings and the ground materials.
#include "platform/json/json.h"
#include "vehicle/ground_materials.h"
#include "vehicle/vehicle_settings.h"

namespace sl {

// Turns two JSON objects into plain structs, the vehicle settings and the ground materials. Each
// Read function first names the keys it accepts and then copies them one by one, giving the
// permitted range beside most numbers and a fallback for optional keys. The Load functions only
// open a file and pass the reader on. Ground materials are later looked up by name through Find,
// while the splat-map index refers to them by position, so the order of the frictions array
// matters.
VehicleSettings ReadVehicleSettings(const JsonReader& r) {
    r.AllowOnly({"useAutomaticGear",
                 "controllerType",
                 "autoReset",
                 "useTelemetry",
                 "gearShiftingClips",
                 "maxGearShiftingSoundVolume",
                 "overrideFixedTimeStep",
                 "fixedTimeStep",
                 "maxAngularVelocity",
                 "behaviorType",
                 "crashClips",
                 "maxCrashSoundVolume",
                 "maxWindSoundVolume",
                 "maxBrakeSoundVolume",
                 "windClip",
                 "brakeClip",
                 "reversingClip",
                 "NOSClip",
                 "turboClip",
                 "blowoutClip",
                 "tyreSmokeSlip"});
    VehicleSettings s;
    s.useAutomaticGear = r.Optional<bool>("useAutomaticGear", s.useAutomaticGear);
    // The fallback is written out here and not taken from the struct, so a changed default has to
    // be changed in both places. The upper bound must also grow with any enumerator added beyond
    // 2.
    s.controllerType = ControllerType(r.OptionalRange<int>("controllerType", 1, 0, 2));
    s.autoReset = r.Optional<bool>("autoReset", s.autoReset);
    s.useTelemetry = r.Optional<bool>("useTelemetry", s.useTelemetry);
    // An empty list is valid: ChangeGear then shifts without a sound.
    s.gearShiftingClips = r.Optional<std::vector<std::string>>("gearShiftingClips", {});
    s.maxGearShiftingSoundVolume =
        r.OptionalRange<float>("maxGearShiftingSoundVolume", s.maxGearShiftingSoundVolume, 0, 1);
    s.overrideFixedTimeStep = r.Optional<bool>("overrideFixedTimeStep", s.overrideFixedTimeStep);
    // Awake may hand this to the engine as its fixed step. The range keeps it above zero, between
    // 1000 and 10 steps per second.
    s.fixedTimeStep = r.OptionalRange<float>("fixedTimeStep", s.fixedTimeStep, 0.001f, 0.1f);
    s.maxAngularVelocity =
        r.OptionalRange<float>("maxAngularVelocity", s.maxAngularVelocity, 0.1f, 100);
    // As with controllerType, the fallback 5 and the bounds are literals that have to keep in step
    // with the enum.
    s.behaviorType = BehaviorType(r.OptionalRange<int>("behaviorType", 5, 0, 5));
    s.crashClips = r.Optional<std::vector<std::string>>("crashClips", {});
    s.maxCrashSoundVolume =
        r.OptionalRange<float>("maxCrashSoundVolume", s.maxCrashSoundVolume, 0, 1);
    s.maxWindSoundVolume = r.OptionalRange<float>("maxWindSoundVolume", s.maxWindSoundVolume, 0, 1);
    s.maxBrakeSoundVolume =
        r.OptionalRange<float>("maxBrakeSoundVolume", s.maxBrakeSoundVolume, 0, 1);
    s.windClip = r.Optional<std::string>("windClip", "");
    s.brakeClip = r.Optional<std::string>("brakeClip", "");
    s.reversingClip = r.Optional<std::string>("reversingClip", "");
    s.NOSClip = r.Optional<std::string>("NOSClip", "");
    s.turboClip = r.Optional<std::string>("turboClip", "");
    // Despite the singular key this is a list of clips, unlike the single names above it.
    s.blowoutClip = r.Optional<std::vector<std::string>>("blowoutClip", {});
    s.tyreSmokeSlip = r.OptionalRange<float>("tyreSmokeSlip", s.tyreSmokeSlip, 0, 10);
    return s;
}

VehicleSettings LoadVehicleSettings(const std::filesystem::path& file) {
    return ReadVehicleSettings(JsonReader::FromFile(file));
}

// Searches in file order, so the first of two entries with the same material wins. An empty or
// unknown name gives null, which the caller has to handle. The pointer leads into the frictions
// vector and holds only as long as that vector is neither changed nor destroyed.
const GroundMaterialFrictions* GroundMaterials::Find(const std::string& material) const {
    if (material.empty()) return nullptr;
    for (const auto& f : frictions)
        if (f.groundMaterial == material) return &f;
    return nullptr;
}

GroundMaterials ReadGroundMaterials(const JsonReader& r) {
    r.AllowOnly({"frictions", "useTerrainSplatMapForGroundFrictions", "terrainPhysicMaterial",
                 "terrainSplatMapIndex", "dirtRoadMaterial"});
    GroundMaterials g;
    for (const JsonReader& e : r.Array("frictions").Elements()) {
        e.AllowOnly({"groundMaterial", "forwardStiffness", "sidewaysStiffness", "slip", "damp",
                     "groundParticles", "groundSound"});
        // Built anew for each entry, so an omitted slip or damp gets the struct's default and not
        // the previous entry's value.
        GroundMaterialFrictions f;
        f.groundMaterial = e.Require<std::string>("groundMaterial");
        // Find returns null for an empty name, so such an entry could never be reached.
        if (f.groundMaterial.empty())
            e.Member("groundMaterial").Fail("must name a physic material");
        // Both stiffness values must be given for every material; slip, damp, particles and sound
        // may be left out.
        f.forwardStiffness = e.RequireRange<float>("forwardStiffness", 0, 10);
        f.sidewaysStiffness = e.RequireRange<float>("sidewaysStiffness", 0, 10);
        f.slip = e.OptionalRange<float>("slip", f.slip, 0, 10);
        f.damp = e.OptionalRange<float>("damp", f.damp, 0, 1000);
        f.groundParticles = e.Optional<std::string>("groundParticles", "");
        f.groundSound = e.Optional<std::string>("groundSound", "");
        g.frictions.push_back(std::move(f));
    }
    g.useTerrainSplatMapForGroundFrictions =
        r.Optional<bool>("useTerrainSplatMapForGroundFrictions", false);
    g.terrainPhysicMaterial = r.Optional<std::string>("terrainPhysicMaterial", "");
    g.dirtRoadMaterial = r.Optional<std::string>("dirtRoadMaterial", "");
    // Has to come after the frictions loop, because each index is checked against the number of
    // entries read there.
    if (std::optional<JsonReader> idx = r.Find("terrainSplatMapIndex")) {
        const std::vector<JsonReader> items = idx->Elements();
        for (const JsonReader& item : items) {
            const int k = item.As<int>();
            // With three entries 0, 1 and 2 pass and 3 fails. The same index may appear more than
            // once, so several splat layers can share one material.
            if (k < 0 || k >= int(g.frictions.size()))
                item.Fail("names frictions entry " + std::to_string(k) + ", but there are " +
                          std::to_string(g.frictions.size()));
            g.terrainSplatMapIndex.push_back(k);
        }
    }
    // Tested once both values are read. A terrain material without the flag is accepted; the flag
    // without a material is not.
    if (g.useTerrainSplatMapForGroundFrictions && g.terrainPhysicMaterial.empty())
        r.Fail("useTerrainSplatMapForGroundFrictions needs a terrainPhysicMaterial");
    return g;
}

GroundMaterials LoadGroundMaterials(const std::filesystem::path& file) {
    return ReadGroundMaterials(JsonReader::FromFile(file));
}

}  // namespace sl
