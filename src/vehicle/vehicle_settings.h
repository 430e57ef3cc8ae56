#pragma once
// Settings shared by every car (one content asset, assets/vehicle/vehicle_settings.json).
#include <filesystem>
#include <string>
#include <vector>

namespace sl {

class JsonReader;

enum class ControllerType : int { Keyboard = 0, Mobile = 1, Custom = 2 };
enum class BehaviorType : int {
    Simulator = 0,
    Racing = 1,
    SemiArcade = 2,
    Drift = 3,
    Fun = 4,
    Custom = 5
};

struct VehicleSettings {
    bool useAutomaticGear = true;
    ControllerType controllerType = ControllerType::Mobile;
    bool autoReset = true;
    bool useTelemetry = false;
    std::vector<std::string> gearShiftingClips;  // clip paths
    float maxGearShiftingSoundVolume = 0.25f;
    bool overrideFixedTimeStep = false;
    float fixedTimeStep = 0.02f;                       // seconds, used when overrideFixedTimeStep
    float maxAngularVelocity = 6;                      // rad/s, given to the car body
    BehaviorType behaviorType = BehaviorType::Custom;  // read by tooling only

    // Sounds (clip paths; an empty path or list means no such sound).
    std::vector<std::string> crashClips;
    float maxCrashSoundVolume = 1;
    float maxWindSoundVolume = 0.1f;
    float maxBrakeSoundVolume = 0.1f;
    std::string windClip, brakeClip, reversingClip;
    std::string NOSClip, turboClip;
    std::vector<std::string> blowoutClip;  // turbo and nitrous blow-off clips

    // Burned tyres and smoke: a wheel whose summed slip passes this raises smoke.
    float tyreSmokeSlip = 0.4f;
};

// Reads the settings; a missing, misspelt or out-of-range field is a JsonError naming the file
// and the field.
VehicleSettings ReadVehicleSettings(const JsonReader& r);
VehicleSettings LoadVehicleSettings(const std::filesystem::path& file);

}  // namespace sl
