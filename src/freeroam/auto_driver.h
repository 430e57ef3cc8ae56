#pragma once
// A computer driver for the player's car in free roam: it laps the airport's runway on the
// player's own controls (gas, brake, steer), slowing for the turns at each end. Long drives in
// scenarios use it, so every kilometre counted is driven by the car's physics.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"

namespace sl {

class MenuController;

class FreeRoamAutoDriver : public Component {
  public:
    Ref<MenuController> mc;
    Vec3 runwayCentre{0, 0, 0};  // the runway runs along x
    float halfLength = 700;      // of the straights, metres
    float halfWidth = 22;        // between the two straights
    float cruiseKmh = 120, turnKmh = 45;

    // Opens the airport, puts the car on the runway's west end facing east and starts lapping.
    void StartRunwayLaps();
    void Stop();
    bool driving = false;
    int waypoint = 0;
    int laps = 0;

    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    std::vector<Vec2> points_;
};

}  // namespace sl
