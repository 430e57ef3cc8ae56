#pragma once
// A computer driver for the player's car: it steers through a list of points at a chosen speed
// by writing the same named controls the keyboard writes (gas, brake, steer), so a scripted
// run drives exactly as a player would. Scenarios give it its points ("DriveTo") and take the
// wheel back ("Stop"); it does nothing until it has a point.
#include <vector>

#include "platform/core/component.h"

namespace sl {

class CourseDriver : public Component {
  public:
    struct Target {
        Vec3 point{0, 0, 0};
        float kmh = 60;
    };
    float arriveMetres = 10;
    float fullSteerDegrees = 25;  // heading error that asks for a full lock
    std::vector<Target> route;
    int reached = 0;  // points passed so far
    bool driving = false;

    // Adds a point to drive to at `kmh`, and starts driving.
    void DriveTo(float x, float z, float kmh);
    // Lets go: controls back to rest, the route forgotten.
    void Stop();
    // How near a point counts as reached (metres): small to hit a box, large to round a corner.
    void SetArriveMetres(float metres) { arriveMetres = metres > 0.5f ? metres : 0.5f; }

    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    static constexpr float kLookAheadMetres = 14;
    Vec3 start_{0, 0, 0};  // where the car stood when the route began
};

}  // namespace sl
