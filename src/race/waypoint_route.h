#pragma once
// The closed route through the circuit's markers, queried by distance driven along it.
//
// Pure geometry, so it can be tested and used without a scene. A circuit that cannot make a
// route (no markers, one marker, or every marker on the same spot) still answers every query
// with a finite point: the single spot (or the origin) and a zero direction.
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

struct RoutePoint {
    Vec3 position{0, 0, 0};
    Vec3 direction{0, 0, 0};  // unit length, or zero where the route has no direction
};

class WaypointRoute {
  public:
    WaypointRoute() = default;
    // Marker positions in driving order; the route closes from the last back to the first.
    explicit WaypointRoute(const std::vector<Vec3>& markers, bool smooth = true);

    // The point `dist` distance units along the route; any distance wraps into one lap.
    Vec3 GetRoutePosition(float dist) const;
    // The point and the route's heading there (sampled 0.1 units further on).
    RoutePoint GetRoutePoint(float dist) const;

    // Lap length in distance units; 0 when the markers give no route.
    float Length() const { return length_; }
    int numNodes() const { return numNodes_; }
    bool smoothNodes() const { return smooth_; }
    // numNodes + 1 entries when there are at least two markers (the last repeats the first);
    // empty otherwise.
    const std::vector<Vec3>& nodes() const { return nodes_; }
    const std::vector<float>& distances() const { return distances_; }

  private:
    std::vector<Vec3> nodes_;
    std::vector<float> distances_;
    Vec3 single_{0, 0, 0};  // the answer when there is no route
    float length_ = 0;
    int numNodes_ = 0;
    bool smooth_ = true;
};

}  // namespace sl
