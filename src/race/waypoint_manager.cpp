/*
 * Feeds the positions of the circuit's marker objects into a WaypointRoute, which answers the
 * distance queries.
 */
#include "race/waypoint_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace sl {

void WaypointManager::CachePositionsAndDistances() {
    std::vector<Vec3> positions;
    positions.reserve(listWaypointNodes.waypoints.size());
    for (const Ref<GameObject>& marker : listWaypointNodes.waypoints)
        if (GameObject* m = marker.get()) positions.push_back(m->transform().Position());
    // The route copies smoothNodes, so a change to that setting takes effect only when this runs
    // again.
    route_ = WaypointRoute(positions, smoothNodes);
}

void WaypointManager::VisitFields(FieldVisitor& v) const {
    v("smoothNodes", smoothNodes);
    v("numNodes", route_.numNodes());
    v("Length", route_.Length());
}

}  // namespace sl
