/*
 * Turns plain numbers into the results and label texts of the drift, speed-camera and street-show
 * challenges, with no access to the scene. The free functions keep no state, so the same input
 * gives the same answer. WrongWayWatch and SmashCounter do carry state from call to call: their
 * Reset has to run before a new checkpoint or run, or the old closest distance and sums leak into
 * it.
 */
#include "challenges/family_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/core/format.h"

namespace sl {

DriftDashboard DriftDashboardFor(float currentPoints, int32_t requiredPoints) {
    DriftDashboard d;
    // 500 of 2000 points gives a fill of 0.25 and "25.0%"; 2500 of 2000 stops at 1 and "100.0%",
    // though the points label still shows 2,500.
    d.fill = requiredPoints > 0
                 ? std::clamp(currentPoints / static_cast<float>(requiredPoints), 0.0f, 1.0f)
                 : 1.0f;
    d.percent = FormatNumber(d.fill * 100, "00.0") + "%";
    d.points = FormatNumber(currentPoints, "n0");
    return d;
}

void WrongWayWatch::Reset() {
    distanceFromCheckpoint = 0;
    closestDistance = kFar;
    wrongWayStarted = false;
    wrongWayDistance = 0;
    wrongWay = false;
}

WrongWayWatch::Change WrongWayWatch::Update(const Vec3& checkpoint, const Vec3& car) {
    Change change = Change::none;
    distanceFromCheckpoint = glm::length(checkpoint - car);
    // After Reset the first frame lands here, because kFar exceeds a normal distance. Say the
    // closest approach is 50 m and the car turns back: the sign comes on once it is over 12 m from
    // the turning place, and only a distance under 50 m clears it.
    if (closestDistance > distanceFromCheckpoint) {
        closestDistance = distanceFromCheckpoint;
        if (wrongWay) change = Change::turnedRight;
        wrongWay = false;
        wrongWayStarted = false;
    }
    if (distanceFromCheckpoint > closestDistance && !wrongWayStarted) {
        wrongWayStarted = true;
        wrongWayStartedPosition = car;
    }
    if (wrongWayStarted) {
        // This is the straight line from the turning place, not the path driven, so circling near
        // it does not add up.
        wrongWayDistance = glm::length(car - wrongWayStartedPosition);
        if (wrongWayDistance > kWrongWayMetres && !wrongWay) {
            wrongWay = true;
            change = Change::turnedWrong;
        }
    }
    return change;
}

SpeedCameraReading ReadSpeedCamera(float speedKmh, float requiredKmh, float mileMultiplier) {
    SpeedCameraReading r;
    const float shown = speedKmh * mileMultiplier;
    // The comparison stays in km/h; only the labels are converted. With 100 required and miles
    // shown, 99 km/h (61.5) reads "61" against "62", and 100 km/h (62.1) is captured as "63".
    if (speedKmh >= requiredKmh) {
        r.result = SpeedCheck::captured;
        r.capturedLabel = std::to_string(static_cast<int64_t>(std::ceil(shown)));
    } else if (speedKmh >= kSpeedCameraMinimumKmh) {
        r.result = SpeedCheck::tooSlow;
        r.requiredLabel = std::to_string(RoundToInt(requiredKmh * mileMultiplier));
        r.capturedLabel = std::to_string(static_cast<int64_t>(std::floor(shown)));
    }
    return r;
}

// A prize of 1500 with 3 cups gives 150 + 30 = 180.
float SpeedCameraLevelPoints(int32_t winCash, int32_t cupReward) {
    return static_cast<float>(winCash) / 10.0f + static_cast<float>(cupReward) * 10.0f;
}

float LoweredRequiredSpeed(float requiredKmh, int32_t lowerSteps) {
    return requiredKmh - 10.0f * static_cast<float>(lowerSteps);
}

SpeedCameraMarker SpeedCameraMarkerFor(float requiredKmh, float mileMultiplier,
                                       const std::string& speedUnit, int32_t cashReward) {
    SpeedCameraMarker m;
    m.name = "SPEED CAMERA";
    m.purpose = std::to_string(static_cast<int64_t>(std::ceil(requiredKmh * mileMultiplier))) +
                " " + speedUnit;
    m.cash = FormatNumber(cashReward, "n0");
    return m;
}

void SmashCounter::Reset() {
    smashPoints = 0;
    tempSmashPoints = 0;
}

SmashCounter::Label SmashCounter::Add(int32_t points) {
    smashPoints += points;
    tempSmashPoints += points;
    Label l;
    // A sum of exactly zero takes the red branch: +300 followed by -300 shows 0 without a plus
    // sign.
    if (tempSmashPoints > 0) {
        l.text = "Smash:  +" + std::to_string(tempSmashPoints);
        l.color = Color(0, 1, 0, 1);
    } else {
        l.text = "Smash:  " + std::to_string(tempSmashPoints);
        l.color = Color(1, 0, 0, 1);
    }
    return l;
}

}  // namespace sl
