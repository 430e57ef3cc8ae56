#pragma once
// The pure rules of the drift extreme, the speed camera and the street show, apart from the
// scene: the drift dashboard's fill and labels, the wrong-way watch along a drift route, what a
// speed camera makes of a passing car, the level points of a capture, the smash counter, and
// the speed-camera marker's texts. The families run them; the tests call them directly.
#include <cstdint>
#include <string>

#include "platform/core/math_types.h"

namespace sl {

// ---- drift extreme ----

struct DriftDashboard {
    float fill = 0;       // 0..1, the bar under the points
    std::string percent;  // "25.0%"
    std::string points;   // "1,250"
};

// A route that asks for no points (required ≤ 0) is full at once rather than a division by
// zero: there is nothing left to drift for.
DriftDashboard DriftDashboardFor(float currentPoints, int32_t requiredPoints);

// Watches the distance to the live checkpoint of a drift route. Once the car moves away from
// the checkpoint after its closest approach, the place where it turned is remembered; driving
// more than `kWrongWayMetres` from there turns the sign on, and getting nearer to the
// checkpoint than ever before (since the last one) turns it off again.
class WrongWayWatch {
  public:
    static constexpr float kWrongWayMetres = 12;
    static constexpr float kFar = 1000000;

    enum class Change { none, turnedWrong, turnedRight };

    // A new checkpoint (or a new run): nothing reached yet, the sign off.
    void Reset();
    // One frame: the car at `car`, the live checkpoint at `checkpoint`.
    Change Update(const Vec3& checkpoint, const Vec3& car);

    float distanceFromCheckpoint = 0;
    float closestDistance = kFar;
    bool wrongWayStarted = false;
    Vec3 wrongWayStartedPosition{0, 0, 0};
    float wrongWayDistance = 0;
    bool wrongWay = false;
};

// ---- speed camera ----

enum class SpeedCheck { none, tooSlow, captured };

struct SpeedCameraReading {
    SpeedCheck result = SpeedCheck::none;
    std::string capturedLabel;  // the speed the camera read, in the player's unit
    std::string requiredLabel;  // too slow only: the speed it asked for
};

// Below this speed a car rolling past the camera is not worth a photo at all.
constexpr float kSpeedCameraMinimumKmh = 30;

// A car at `speedKmh` passing a camera that asks `requiredKmh`, shown in the player's unit
// (`mileMultiplier` 1 for kilometres, 0.621371 for miles). At or above the required speed it is
// captured (the captured speed rounded up); between 30 km/h and the required speed it is too
// slow (required rounded half to even, captured rounded down); slower, nothing.
SpeedCameraReading ReadSpeedCamera(float speedKmh, float requiredKmh, float mileMultiplier);

// The level points a capture adds: a tenth of its prize and ten per cup.
float SpeedCameraLevelPoints(int32_t winCash, int32_t cupReward);

// The camera's required speed after the level's lowering (10 km/h per stored step).
float LoweredRequiredSpeed(float requiredKmh, int32_t lowerSteps);

// The texts of a speed camera's floating marker.
struct SpeedCameraMarker {
    std::string name;     // "SPEED CAMERA"
    std::string purpose;  // "100 KPH", the required speed rounded up in the player's unit
    std::string cash;     // "1,500"
};
SpeedCameraMarker SpeedCameraMarkerFor(float requiredKmh, float mileMultiplier,
                                       const std::string& speedUnit, int32_t cashReward);

// ---- street show ----

// The points of a street show: the run's total and the sum shown since the label last went
// away (it goes 2 s after the last change).
class SmashCounter {
  public:
    static constexpr int32_t kBoxPoints = 300;

    struct Label {
        std::string text;
        Color color;
    };

    void Reset();
    // A box hit: +points for a point box, −points for an anti-box. Returns the label.
    Label Add(int32_t points);
    // The label went away: its running sum starts again.
    void LabelHidden() { tempSmashPoints = 0; }
    bool Reached(int32_t required) const { return smashPoints >= required; }

    int32_t smashPoints = 0;
    int32_t tempSmashPoints = 0;
};

}  // namespace sl
