#pragma once
// One per race car: how far along the circuit the car has got, its lap, and the look-ahead
// target its driver steers at.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "race/waypoint_manager.h"

namespace sl {

class TrackManager : public Component {
  public:
    // The lap length used when the circuit has no measurable length of its own (distance units).
    static constexpr float kFallbackLapLength = 1860.0f;

    // ---- settings (set in the scene) ----
    Ref<WaypointManager> _waypointManager;
    Ref<GameObject> _target;  // moved to the look-ahead point every frame
    float _lato = 8.0f;       // target look-ahead: offset (distance units)
    float _latf = 0.5f;       //   and extra per unit of speed (seconds)
    float _laso = 12.0f;      // target heading look-ahead: offset (distance units)
    float _lasf = 0.5f;       //   and extra per unit of speed (seconds)
    std::string _cName;

    // ---- state ----
    int _startPosition = 0;       // race position, written by the race HUD
    float _progressDistance = 0;  // distance along the route reached (distance units)
    float _speed = 0;             // smoothed speed estimate (distance units per second)
    Vec3 _lastPosition{0, 0, 0};
    RoutePoint _targetPoint, _speedPoint, _progressPoint;

    void Start() override;
    void Update() override;

    // One frame of tracking for a car at `carPosition`, `frameSeconds` after the last one.
    // Update calls it with the car's own position and the scaled frame time.
    void Track(const Vec3& carPosition, float frameSeconds);

    // 1 on the first lap; a lap is the circuit's measured length (kFallbackLapLength without
    // one), so a circuit of any size counts its laps right.
    int CurrentLap() const;
    float LapLength() const;

    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
