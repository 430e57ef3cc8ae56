#pragma once
// The shipped circuit as the race scene lays it out: its route and the road's shape from the
// content, for tests of what is built along it.
#include "race/circuit_geometry.h"
#include "race/race_content.h"

namespace sl {

struct ShippedCircuit {
    RaceCircuitData data = LoadRaceCircuit(SL_TEST_ASSETS);
    WaypointRoute route{data.markers, data.smoothNodes};
    CircuitShape shape = [this] {
        CircuitShape s;
        s.roadWidth = data.roadWidth;
        s.runOff = data.runOff;
        return s;
    }();
    CircuitGeometry Geometry() const { return BuildCircuitGeometry(route, shape); }
};

}  // namespace sl
