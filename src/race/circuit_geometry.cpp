/*
 * Cuts a route into equal steps and lays boxes along them: one road box per step, a wall on either
 * side and, where the heading turns enough, a pair of kerbs. BuildCircuitGeometry samples the
 * route at both ends of a step, shifts those points sideways and has Span turn each pair into a
 * box. A step ends at the distance where the next one begins, so the boxes follow on from each
 * other.
 */
#include "race/circuit_geometry.h"

#include <cmath>

namespace sl {
namespace {

float YawOf(const Vec3& dir) {
    return std::atan2(dir.x, dir.z) * kRad2Deg;
}

// A box spanning from a to b (on the ground plane), `width` across and `height` tall, resting
// with its bottom at `baseY`.
TrackBox Span(const Vec3& a, const Vec3& b, float width, float height, float baseY) {
    TrackBox box;
    Vec3 along = b - a;
    // Length and yaw are measured on the ground plane, so a sloping step becomes a level box at
    // baseY.
    along.y = 0;
    const float length = glm::length(along);
    box.center = (a + b) * 0.5f;
    box.center.y = baseY + height * 0.5f;
    box.size = {width, height, length + 0.2f};  // a little overlap closes the seams
    box.yawDegrees = length > 0 ? YawOf(along) : 0;
    return box;
}

}  // namespace

CircuitGeometry BuildCircuitGeometry(const WaypointRoute& route, const CircuitShape& shape) {
    CircuitGeometry g;
    const float length = route.Length();
    if (!(length > 0) || !(shape.step > 0)) return g;
    // Rounding up and dividing again fills the route exactly: 100 m at a step of 6 gives 17 boxes
    // of about 5.88 m.
    const int count = std::max(3, static_cast<int>(std::ceil(length / shape.step)));
    const float step = length / static_cast<float>(count);
    const float half = shape.roadWidth * 0.5f;
    // With the default shape this is 7 + 6 + 0.4 = 13.4 m, which puts the wall's inner face at 13
    // m, just past the run-off.
    const float wallOffset = half + shape.runOff + shape.wallThickness * 0.5f;
    const float kerbOffset = half - shape.kerbWidth * 0.5f;
    for (int i = 0; i < count; ++i) {
        const float d0 = step * static_cast<float>(i);
        const RoutePoint p0 = route.GetRoutePoint(d0);
        const RoutePoint p1 = route.GetRoutePoint(d0 + step);
        const Vec3 right0 = glm::normalize(glm::cross(kVecUp, p0.direction));
        const Vec3 right1 = glm::normalize(glm::cross(kVecUp, p1.direction));
        g.road.push_back(
            Span(p0.position, p1.position, shape.roadWidth, 0.5f, p0.position.y - 0.5f));
        for (float side : {-1.0f, 1.0f}) {
            g.walls.push_back(Span(p0.position + right0 * (side * wallOffset),
                                   p1.position + right1 * (side * wallOffset), shape.wallThickness,
                                   shape.wallHeight, p0.position.y));
        }
        // Kerbs on the inside and outside of a corner, where the heading turns fast.
        const float turn =
            std::abs(std::remainder(YawOf(p1.direction) - YawOf(p0.direction), 360.0f));
        // The remainder folds the difference into -180..180, so going from 179 to -179 degrees
        // counts as a turn of 2, not 358.
        if (turn >= shape.kerbTurnDegrees) {
            // Kerbs go in as left and right pairs; BuildCircuitScenery relies on that order to
            // give both sides of a step the same colour.
            for (float side : {-1.0f, 1.0f}) {
                g.kerbs.push_back(Span(p0.position + right0 * (side * kerbOffset),
                                       p1.position + right1 * (side * kerbOffset), shape.kerbWidth,
                                       0.08f, p0.position.y));
            }
        }
    }
    return g;
}

}  // namespace sl
