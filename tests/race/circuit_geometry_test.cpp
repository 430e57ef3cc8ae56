/*
 * Builds road, kerb and wall boxes from the shipped route and measures them against points sampled
 * along its centre line, then checks that a route too short to have a length yields no boxes.
 */
#include <gtest/gtest.h>

#include "shipped_circuit.h"

namespace sl {
namespace {

TEST(CircuitGeometry, WallsStayBeyondTheRunOffEverywhereOnTheShippedCircuit) {
    const ShippedCircuit circuit;
    const WaypointRoute& route = circuit.route;
    const CircuitShape& shape = circuit.shape;
    const CircuitGeometry g = circuit.Geometry();
    ASSERT_FALSE(g.walls.empty());
    // One wall on each side of every road box.
    EXPECT_EQ(g.walls.size(), 2 * g.road.size());
    EXPECT_FALSE(g.kerbs.empty());             // the corners have kerbs
    EXPECT_LT(g.kerbs.size(), g.road.size());  // the straights have none
    std::vector<Vec3> samples;
    for (float d = 0; d < route.Length(); d += 1) samples.push_back(route.GetRoutePosition(d));
    // Half a unit of slack allows for samples lying a whole unit apart and for straight boxes on
    // curves.
    const float clearance = shape.roadWidth * 0.5f + shape.runOff - 0.5f;
    for (const TrackBox& wall : g.walls) {
        // The nearest point of the whole route counts, not just the wall's own stretch, so a wall
        // reaching into another part of the track is caught too.
        float nearest = 1e9f;
        for (const Vec3& s : samples)
            nearest = std::min(nearest, glm::length(Vec3(wall.center.x, s.y, wall.center.z) - s));
        ASSERT_GT(nearest, clearance)
            << "a wall at " << wall.center.x << ", " << wall.center.z << " stands in the run-off";
    }
    // The road boxes join up: each starts where the last ended.
    for (size_t i = 0; i < g.road.size(); ++i) {
        const TrackBox& a = g.road[i];
        // The modulo pairs the last box with the first, so the closing joint of the lap is checked
        // as well.
        const TrackBox& b = g.road[(i + 1) % g.road.size()];
        EXPECT_LT(glm::length(a.center - b.center), a.size.z * 0.5f + b.size.z * 0.5f + 0.5f);
    }
}

TEST(CircuitGeometry, NoRouteGivesNoShape) {
    EXPECT_TRUE(BuildCircuitGeometry(WaypointRoute({{1, 0, 1}}), {}).road.empty());
    EXPECT_TRUE(BuildCircuitGeometry(WaypointRoute(), {}).walls.empty());
}

}  // namespace
}  // namespace sl
