#pragma once
// The circuit's solid shape, derived from its route: the road surface, kerbs on the corners and
// the walls beyond the run-off, as boxes along the route. The race scene turns them into
// colliders and meshes; keeping them as data lets tests check that no wall stands on the road.
#include <vector>

#include "platform/core/math_types.h"
#include "race/waypoint_route.h"

namespace sl {

struct TrackBox {
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};    // m: x across the road, y up, z along it
    float yawDegrees = 0;  // heading about the vertical axis, 0 = +z
};

struct CircuitGeometry {
    std::vector<TrackBox> road;
    std::vector<TrackBox> kerbs;
    std::vector<TrackBox> walls;
};

struct CircuitShape {
    float roadWidth = 14;     // m
    float runOff = 6;         // m of flat ground between the road's edge and the wall
    float kerbWidth = 1.2f;   // m
    float wallHeight = 1.2f;  // m
    float wallThickness = 0.8f;
    float step = 6;                // m of route per box
    float kerbTurnDegrees = 2.5f;  // heading change over one step that earns a kerb
};

CircuitGeometry BuildCircuitGeometry(const WaypointRoute& route, const CircuitShape& shape);

}  // namespace sl
