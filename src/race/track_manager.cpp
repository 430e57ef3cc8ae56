#include "race/track_manager.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace sl {

void TrackManager::Start() {
    _progressDistance = 0;
    // Without this the first estimate would measure the jump from the origin to the grid.
    _lastPosition = transform().Position();
}

void TrackManager::Update() {
    Track(transform().Position(), engine().time().deltaTime);
}

void TrackManager::Track(const Vec3& carPosition, float frameSeconds) {
    WaypointManager* circuit = _waypointManager.get();
    if (frameSeconds > 0) {
        // Distance moved this frame over the time this frame took, eased in at a rate of 1/s.
        // Using the frame's own time (not the physics step) and an exponential blend keeps the
        // estimate the same at any frame rate.
        const float measured = glm::length(carPosition - _lastPosition) / frameSeconds;
        _speed += (measured - _speed) * (1.0f - std::exp(-frameSeconds));
    }
    if (circuit) {
        _targetPoint = circuit->GetRoutePoint(_progressDistance + _lato + _latf * _speed);
        _speedPoint = circuit->GetRoutePoint(_progressDistance + _laso + _lasf * _speed);
        if (GameObject* target = _target.get()) {
            target->transform().SetPosition(_targetPoint.position);
            if (glm::length(_speedPoint.direction) > 0)
                target->transform().SetRotation(LookRotation(_speedPoint.direction));
        }
        _progressPoint = circuit->GetRoutePoint(_progressDistance);
        const Vec3 delta = _progressPoint.position - carPosition;
        // The car is past the progress point: close half the gap, so progress converges on the
        // car without running ahead of it.
        if (glm::dot(delta, _progressPoint.direction) < 0)
            _progressDistance += glm::length(delta) * 0.5f;
    }
    _lastPosition = carPosition;
}

float TrackManager::LapLength() const {
    const WaypointManager* circuit = _waypointManager.get();
    return circuit && circuit->Length() > 0 ? circuit->Length() : kFallbackLapLength;
}

int TrackManager::CurrentLap() const {
    return static_cast<int>(std::floor(_progressDistance / LapLength())) + 1;
}

void TrackManager::VisitFields(FieldVisitor& v) const {
    v("_cName", _cName);
    v("_startPosition", _startPosition);
    v("_progressDistance", _progressDistance);
    v("_speed", _speed);
    v("CurrentLap", CurrentLap());
}

}  // namespace sl
