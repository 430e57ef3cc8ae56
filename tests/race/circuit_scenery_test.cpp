// The circuit's colliders as the race scene builds them: a wheel's downward cast finds the road on
// the racing line and the ground on the run-off, and a car sliding wide meets the wall.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_system.h"
#include "race/circuit_scenery.h"
#include "race/race_content.h"

namespace sl {
namespace {

TEST(CircuitScenery, RoadRunOffAndWallsAreSolidAllRoundTheShippedCircuit) {
    const RaceCircuitData data = LoadRaceCircuit(SL_TEST_ASSETS);
    const WaypointRoute route(data.markers, data.smoothNodes);
    CircuitShape shape;
    shape.roadWidth = data.roadWidth;
    shape.runOff = data.runOff;
    Engine engine;
    PhysicsSystem& physics = engine.AddSystem<PhysicsSystem>();
    {
        Engine::BuildScope scope(engine);
        BuildCircuitScenery(engine, BuildCircuitGeometry(route, shape));
    }
    engine.Frame(0.02f);
    for (const BoxCollider* b : engine.FindObjectsOfType<BoxCollider>()) {
        if (b->gameObject().name() == "Ground Tile") {
            EXPECT_LE(std::max(b->size().x, b->size().z), 100.0f);
        }
    }

    int roadMisses = 0, runOffMisses = 0, wallMisses = 0, samples = 0;
    for (float d = 0; d < route.Length(); d += 5, ++samples) {
        const RoutePoint p = route.GetRoutePoint(d);
        const Vec3 right = glm::normalize(glm::cross(kVecUp, p.direction));
        for (float across : {-0.45f, 0.0f, 0.45f}) {
            RaycastHit hit;
            const Vec3 from = p.position + right * (across * shape.roadWidth) + kVecUp * 2.0f;
            if (!physics.Raycast(from, -kVecUp, hit, 5) ||
                std::abs(hit.point.y - p.position.y) > 0.1f)
                ++roadMisses;
        }
        for (float side : {-1.0f, 1.0f}) {
            RaycastHit hit;
            const Vec3 from = p.position +
                              right * (side * (shape.roadWidth * 0.5f + shape.runOff * 0.5f)) +
                              kVecUp * 2.0f;
            if (!physics.Raycast(from, -kVecUp, hit, 5) ||
                std::abs(hit.point.y - p.position.y) > 0.1f)
                ++runOffMisses;
            // Sideways from the road's edge at bonnet height, the wall stands within the run-off.
            const Vec3 edge = p.position + right * (side * shape.roadWidth * 0.5f) + kVecUp * 0.5f;
            if (!physics.Raycast(edge, right * side, hit,
                                 shape.runOff + shape.wallThickness + 0.5f))
                ++wallMisses;
        }
    }
    EXPECT_EQ(roadMisses, 0) << "of " << samples * 3 << " casts on the road";
    EXPECT_EQ(runOffMisses, 0) << "of " << samples * 2 << " casts on the run-off";
    // Tight corners fan the wall boxes out on their outside; a few casts may pass a seam.
    EXPECT_LT(wallMisses, samples / 50 + 1) << "of " << samples * 2 << " casts at the walls";
}

}  // namespace
}  // namespace sl
