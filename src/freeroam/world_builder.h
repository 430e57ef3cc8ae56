#pragma once
// Builds the free-roam world from its content: the city grid (streets with lanes and junctions,
// pavements with kerbs, buildings of varied heights on the shared facade materials, street
// lights, a tunnel), the port, the airport, the roads that join the areas, and everything placed
// in them (ramps, boosters, barrels, props, zones, the garage entrance, the start point). The
// off-road hills and the five cash layouts are templates ("Misc/OffroadParent",
// "CashParents/0".."4") instantiated when the scene needs them.
//
// Static geometry shares its meshes and materials so that the renderer can batch and instance
// it; details that only matter near the camera are hidden by distance.
#include <memory>

#include "freeroam/world_content.h"
#include "freeroam/world_looks.h"
#include "platform/core/object.h"

namespace sl {

class Engine;
class GameObject;
class CityEnviCtrl;

struct WorldObjects {
    Ref<GameObject> root, city, port, airport, cityDetails, nightObjects, trafficHolder;
    Ref<GameObject> portCity, cityAirport, cityOffroad, airportOffroad;  // the connections
    Ref<GameObject> audioReverbZone;
    Ref<GameObject> carStartPositionMain, gara;
    Ref<CityEnviCtrl> cityEnvi;
};

// What the templates and the builder share for one scene.
struct WorldKit {
    std::shared_ptr<const WorldContent> content;
    WorldMaterials materials;
    MeshCache meshes;
};

// Loads assets/world/world.json (throws JsonError naming the file and field).
std::shared_ptr<const WorldContent> LoadWorld(Engine& engine);

WorldObjects BuildWorld(Engine& engine, const std::shared_ptr<WorldKit>& kit);
// "Misc/OffroadParent" and "CashParents/0".."4" on the engine's resources.
void RegisterWorldTemplates(Engine& engine, const std::shared_ptr<WorldKit>& kit);

}  // namespace sl
