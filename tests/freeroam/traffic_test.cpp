// Traffic stepped sparsely far from the player keeps its pace, and a car slows behind the car
// ahead on its lane.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/packages/traffic_system.h"
#include "platform/physics/physics_system.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace sl {
namespace {

// Three traffic cars on one straight 3 km lane, which they may take anywhere along.
struct OneLongLane {
    Engine engine{EngineOptions{SL_TEST_ASSETS, 1}};
    GameObject& player;
    TrafficSystem& traffic;
    OneLongLane()
        : player((engine.AddSystem<PhysicsSystem>(), engine.CreateObject("Player"))),
          traffic(engine.CreateObject("TrafficHolder").AddComponent<TrafficSystem>()) {
        traffic.lanes = {TrafficLane{{0, 0, 0}, {0, 0, 3000}, {}}};
        traffic.player = player;
        traffic.carCount = 3;
        traffic.spawnRadius = 5000;
    }
};

TEST(TrafficPace, FarCarsKeepTheirPaceAndFollowersKeepTheirGap) {
    OneLongLane lane;
    Engine& engine = lane.engine;
    TrafficSystem& t = lane.traffic;
    engine.Frame(1.0f / 60);
    ASSERT_EQ(t.Cars().size(), 3u);
    const float start[] = {40, 800, 820};  // one near the player, two far apart from it
    for (size_t i = 0; i < 3; ++i) {
        TrafficCar* c = t.Cars()[i].get();
        c->lane = 0;
        c->nextLane = -1;
        c->cruise = 10;
        c->speed = 10;
        c->along = start[i];
        c->gameObject().SetActive(true);
    }
    // The far car ahead (2) runs free at the same pace as the near one (0).
    for (int i = 0; i < 500; ++i) engine.Frame(0.02f);  // 10 s
    const float near = t.Cars()[0]->along - start[0];
    const float far = t.Cars()[2]->along - start[2];
    EXPECT_NEAR(near, 100, 1.0f);
    EXPECT_NEAR(far, near, 1.0f);  // stepped one step in four, by four steps' time
    EXPECT_GT(t.Cars()[2]->gameObject().transform().Position().z, 900);
    // Stopped ahead: the follower closes to its gap and waits.
    t.Cars()[2]->cruise = 0;
    for (int i = 0; i < 1000; ++i) engine.Frame(0.02f);
    const float gap = t.Cars()[2]->along - t.Cars()[1]->along;
    EXPECT_GT(gap, 8.0f);
    EXPECT_LT(gap, 12.0f);
}

// A far car is drawn without its wheels, a farther one without its lamps too; coming near brings
// them back.
TEST(TrafficDetail, FarCarsGoWithoutWheelsAndThenLamps) {
    OneLongLane lane;
    Engine& engine = lane.engine;
    GameObject& player = lane.player;
    TrafficSystem& t = lane.traffic;
    auto paint = std::make_shared<Material>("Standard", "Paint");
    t.look.body = t.look.cabin = t.look.lamp = Mesh::Box({1, 1, 1});
    t.look.wheel = Mesh::Box({1, 1, 1});
    t.look.paints = {paint};
    t.look.glass = t.look.tyre = t.look.headLamp = t.look.tailLamp = paint;
    engine.Frame(1.0f / 60);
    ASSERT_EQ(t.Cars().size(), 3u);
    const float at[] = {40, 120, 800};  // near, beyond the wheels' radius, beyond the lamps'
    for (size_t i = 0; i < 3; ++i) {
        TrafficCar* c = t.Cars()[i].get();
        c->lane = 0;
        c->nextLane = -1;
        c->cruise = c->speed = 0;
        c->along = at[i];
        c->gameObject().SetActive(true);
    }
    auto shown = [](const std::vector<Ref<MeshRenderer>>& parts) {
        int n = 0;
        for (const Ref<MeshRenderer>& r : parts) n += r && r->enabled() ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    const int wheels[] = {4, 0, 0}, lamps[] = {4, 4, 0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(at[i]);
        EXPECT_EQ(shown(t.Cars()[i]->wheels), wheels[i]);
        EXPECT_EQ(shown(t.Cars()[i]->lamps), lamps[i]);
    }
    player.transform().SetPosition({0, 0, 790});
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    EXPECT_EQ(shown(t.Cars()[2]->wheels), 4);
    EXPECT_EQ(shown(t.Cars()[2]->lamps), 4);
    EXPECT_EQ(shown(t.Cars()[0]->wheels), 0);
}

}  // namespace
}  // namespace sl
