/*
 * Turns markers into a table of running distances, then answers queries by wrapping the distance
 * into one lap, finding the segment that holds it and interpolating there. Distances add up
 * straight lines between markers, for smooth routes too.
 */
#include "race/waypoint_route.h"

#include <cmath>

#include "platform/core/mathf.h"

namespace sl {

WaypointRoute::WaypointRoute(const std::vector<Vec3>& markers, bool smooth)
    : numNodes_(static_cast<int>(markers.size())), smooth_(smooth) {
    if (!markers.empty()) single_ = markers.front();
    if (markers.size() < 2) return;
    const size_t n = markers.size();
    float total = 0;
    // The extra pass at i == n stores the first marker again with the full lap length. Four
    // markers in a square of side 10 give 0, 10, 20, 30, 40.
    for (size_t i = 0; i <= n; ++i) {
        const Vec3& a = markers[i % n];
        const Vec3& b = markers[(i + 1) % n];
        nodes_.push_back(a);
        distances_.push_back(total);
        total += glm::length(b - a);
    }
    length_ = distances_.back();
}

Vec3 WaypointRoute::GetRoutePosition(float dist) const {
    // All markers on one spot (or fewer than two) give no lap to wrap over: dividing by its
    // zero length would turn every position into NaN.
    if (nodes_.empty() || !(length_ > 0)) return single_;
    if (!std::isfinite(dist)) dist = 0;
    const int n = numNodes_;
    // Using floor also wraps negative distances: -5 on a lap of 40 becomes 35.
    float d = dist - length_ * std::floor(dist / length_);
    d = Mathf::Clamp(d, 0.0f, length_);

    int point = 0;
    while (point < n && distances_[point] < d) ++point;

    // On that square, d = 15 stops at point 2, so p1n is 1 and t is 0.5. At d = 0 the search stops
    // at point 0, p1n is the last marker and t is 1, which gives the first marker.
    const int p1n = (point - 1 + n) % n;
    const float t = Mathf::InverseLerp(distances_[p1n], distances_[point], d);
    if (!smooth_) return Mathf::Lerp(nodes_[p1n], nodes_[point], t);

    const Vec3& p0 = nodes_[(point - 2 + 2 * n) % n];
    const Vec3& p1 = nodes_[p1n];
    const Vec3& p2 = nodes_[point % n];
    const Vec3& p3 = nodes_[(point + 1) % n];
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The curve passes through the markers: t = 0 yields p1 and t = 1 yields p2.
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

RoutePoint WaypointRoute::GetRoutePoint(float dist) const {
    RoutePoint rp;
    rp.position = GetRoutePosition(dist);
    const Vec3 delta = GetRoutePosition(dist + 0.1f) - rp.position;
    const float len = glm::length(delta);
    if (len > 0.00001f) rp.direction = delta / len;
    return rp;
}

}  // namespace sl
