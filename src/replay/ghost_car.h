#pragma once
// A ghost: a car drawn from a recorded run's poses, see-through, and nothing else. It has no
// body, no collider and no trigger, is on no list of cars, and draws no random numbers, so the
// race around it runs exactly as it would without it: nothing can touch it, follow it, give way
// to it or be slowed by it. Whoever owns the clock (a lap race, a time trial) tells it which
// step of its run to show.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "replay/replay_file.h"

namespace sl {

class Engine;
class GameObject;

class GhostCar : public Component {
  public:
    std::shared_ptr<const PoseTrack> track;
    double shownStep = 0;

    // Puts the ghost where its run was `step` physics steps in (fractions blend).
    void ShowAt(double step);

    void VisitFields(FieldVisitor& v) const override;
};

// What the ghost looks like: a shell, a cabin and four wheels, in the car's axes (m).
struct GhostLook {
    Vec3 shellSize{1.8f, 0.5f, 4.2f};
    Vec3 shellCenter{0, 0.6f, 0};
    float halfTrack = 0.8f, halfWheelbase = 1.3f;
    float wheelRadius = 0.34f, wheelWidth = 0.26f;
    float wheelCentreY = 0.34f;  // m, the wheels' centres above the car's origin
    Color colour{0.55f, 0.85f, 1.0f, 0.35f};
};

// Makes the ghost object (named `name`) showing the first pose of `track`.
GhostCar& BuildGhostCar(Engine& engine, const std::string& name,
                        std::shared_ptr<const PoseTrack> track, const GhostLook& look = {});

}  // namespace sl
