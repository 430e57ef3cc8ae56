#pragma once
// Settings shared by every car (one content asset).
#include <string>
#include <vector>

namespace sl {

enum class ControllerType : int { Keyboard = 0, Mobile = 1, Custom = 2 };
enum class BehaviorType : int { Simulator = 0, Racing = 1, SemiArcade = 2, Drift = 3, Fun = 4, Custom = 5 };

struct VehicleSettings {
    bool useAutomaticGear = true;
    ControllerType controllerType = ControllerType::Mobile;
    bool autoReset = true;
    bool useTelemetry = false;
    std::vector<std::string> gearShiftingClips;  // clip paths
    float maxGearShiftingSoundVolume = 0.25f;
    bool overrideFixedTimeStep = false;
    float fixedTimeStep = 0.02f;  // seconds, used when overrideFixedTimeStep
    float maxAngularVelocity = 6;  // rad/s, given to the car body
    BehaviorType behaviorType = BehaviorType::Custom;  // read by tooling only
};

}  // namespace sl
