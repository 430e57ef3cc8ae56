#pragma once
// The race circuit as a scene component: an ordered list of marker objects turned into a smooth
// closed route when the circuit is created.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "race/waypoint_route.h"

namespace sl {

class GameObject;

class WaypointManager : public Component {
  public:
    using RoutePoint = sl::RoutePoint;

    struct WaypointList {
        std::vector<Ref<GameObject>> waypoints;  // markers in driving order
        Ref<GameObject> track;                   // the circuit's scene object, if any
    };

    // ---- settings (set in the scene) ----
    bool smoothNodes = true;                // Catmull-Rom between markers; false: straight
    int editorVisualisationSubsteps = 100;  // drawing resolution in the inspector only
    WaypointList listWaypointNodes;
    Vec3 prev2OffSet{-10, 0, 0};  // drawing offset in the inspector only

    void Awake() override { CachePositionsAndDistances(); }

    // Reads the markers again (markers destroyed since are left out). Called when the circuit
    // is created; call again after moving markers.
    void CachePositionsAndDistances();

    Vec3 GetRoutePosition(float dist) const { return route_.GetRoutePosition(dist); }
    RoutePoint GetRoutePoint(float dist) const { return route_.GetRoutePoint(dist); }
    float Length() const { return route_.Length(); }
    int numNodes() const { return route_.numNodes(); }
    const std::vector<Ref<GameObject>>& Waypoints() const { return listWaypointNodes.waypoints; }
    const WaypointRoute& route() const { return route_; }

    void VisitFields(FieldVisitor& v) const override;

  private:
    WaypointRoute route_;
};

}  // namespace sl
