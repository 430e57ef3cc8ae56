#pragma once
// The resources the car assembly loads by path, made in code: the shared paint materials, each
// car's brake-light material, its display body ("CarPartsSimple/<id>_PartsSimple") and ground
// shadow ("CarShadows/<id>"), the rims ("Wheels/Rims/<id>"), the tires
// ("Wheels/Tires/Standard/<size>_Tire"), the vinyl textures ("Vinyls/<family>/<name>"), the
// small effects under "Misc/" and the chase-camera rig.
#include <string>
#include <vector>

namespace sl {

class Engine;
struct StockCarData;

inline constexpr const char* kVehicleCameraRigPath = "Misc/VehicleCamera";
inline constexpr const char* kOffroadDustPath = "Misc/OffroadDust";
// The shared vehicle settings and ground grip, read from the data folder's "vehicle/".
inline constexpr const char* kVehicleSettingsPath = "Vehicle/Settings";
inline constexpr const char* kGroundMaterialsPath = "Vehicle/GroundMaterials";
// Wheel visuals are made for this wheel radius (m); a car scales its wheel anchors to fit.
inline constexpr float kWheelVisualRadius = 0.33f;

// The rim ids there are ("001".."020") and the tire sizes ("010".."070").
std::vector<std::string> RimIds();
std::vector<std::string> TireSizeIds();

// Registers everything above with the engine's resources: the shared content on the first call
// for an engine, each car's own parts on every call. Throws JsonError naming the file and the
// field when vehicle/vehicle_settings.json or vehicle/ground_materials.json is broken.
void RegisterCarContent(Engine& engine, const std::vector<StockCarData>& cars);

}  // namespace sl
