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
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "race/circuit_scenery.h"
#include "shipped_circuit.h"

namespace sl {
namespace {

TEST(CircuitScenery, RoadRunOffAndWallsAreSolidAllRoundTheShippedCircuit) {
    const ShippedCircuit circuit;
    const WaypointRoute& route = circuit.route;
    const CircuitShape& shape = circuit.shape;
    Engine engine;
    PhysicsSystem& physics = engine.AddSystem<PhysicsSystem>();
    {
        Engine::BuildScope scope(engine);
        BuildCircuitScenery(engine, circuit.Geometry());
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

// The grass is drawn out to the horizon: every point within the drawn reach is covered by
// exactly one ground box (the tiles near the track, four drawn-only strips beyond them), and
// only the tiles are solid.
TEST(CircuitScenery, TheGrassReachesTheHorizonWithoutGapsOrOverlaps) {
    Engine engine;
    CircuitSceneryOptions options;
    {
        Engine::BuildScope scope(engine);
        BuildCircuitScenery(engine, ShippedCircuit().Geometry(), options);
    }
    struct Rect {
        float x0, x1, z0, z1;
        bool solid;
    };
    std::vector<Rect> ground;
    Vec3 lo{1e30f}, hi{-1e30f};
    for (const MeshFilter* f : engine.FindObjectsOfType<MeshFilter>()) {
        const GameObject& o = f->gameObject();
        if (o.name() != "Ground Tile" && o.name() != "Far Ground Strip") continue;
        ASSERT_NE(o.GetComponent<MeshRenderer>(), nullptr);
        const Vec3 c = o.transform().Position() + f->sharedMesh->bounds().center;
        const Vec3 e = f->sharedMesh->bounds().extents;
        const bool solid = o.GetComponent<BoxCollider>() != nullptr;
        EXPECT_EQ(solid, o.name() == "Ground Tile") << o.name();
        ground.push_back({c.x - e.x, c.x + e.x, c.z - e.z, c.z + e.z, solid});
        if (solid) {
            lo = glm::min(lo, c - e);
            hi = glm::max(hi, c + e);
        }
    }
    ASSERT_LT(lo.x, hi.x);
    const float reach = options.horizonReach - 1;
    int gaps = 0, overlaps = 0, samples = 0;
    for (float x = lo.x - reach; x <= hi.x + reach; x += 37.3f) {
        for (float z = lo.z - reach; z <= hi.z + reach; z += 37.3f, ++samples) {
            int covering = 0;
            for (const Rect& r : ground)
                if (x > r.x0 && x < r.x1 && z > r.z0 && z < r.z1) ++covering;
            gaps += covering == 0;
            overlaps += covering > 1;
        }
    }
    EXPECT_EQ(gaps, 0) << "of " << samples << " points";
    EXPECT_EQ(overlaps, 0) << "of " << samples << " points";
}

}  // namespace
}  // namespace sl
