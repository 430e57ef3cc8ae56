#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "race/track_manager.h"
#include "race/waypoint_manager.h"

namespace sl {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

const std::vector<Vec3> kSquare{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

TEST(WaypointRoute, SquareCachesDistancesAndWrapsQueries) {
    WaypointRoute route(kSquare, true);
    EXPECT_EQ(route.numNodes(), 4);
    EXPECT_EQ(route.distances(), (std::vector<float>{0, 10, 20, 30, 40}));
    EXPECT_FLOAT_EQ(route.Length(), 40);
    ExpectNear(route.GetRoutePosition(45), route.GetRoutePosition(5));
    ExpectNear(route.GetRoutePosition(-35), route.GetRoutePosition(5));
    // Smoothing passes through the markers themselves.
    ExpectNear(route.GetRoutePosition(0), kSquare[0], 0);
    ExpectNear(route.GetRoutePosition(10), kSquare[1]);
    ExpectNear(route.GetRoutePosition(20), kSquare[2]);
    // Between markers the smooth route bulges off the straight edge; the straight one does not.
    EXPECT_NE(route.GetRoutePosition(5).z, 0.0f);
    WaypointRoute straight(kSquare, false);
    ExpectNear(straight.GetRoutePosition(5), {5, 0, 0});
    ExpectNear(straight.GetRoutePoint(15).direction, {0, 0, 1});
}

TEST(WaypointRoute, DegenerateCircuitsGiveFinitePointsNotNaN) {
    const Vec3 p{3, 1, -2};
    struct Case {
        const char* what;
        std::vector<Vec3> markers;
        Vec3 expected;
    };
    const Case cases[] = {
        {"no markers", {}, {0, 0, 0}},
        {"one marker", {p}, p},
        {"two markers on one spot", {p, p}, p},
        {"three markers on one spot", {p, p, p}, p},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool smooth : {true, false}) {
            WaypointRoute route(c.markers, smooth);
            EXPECT_EQ(route.Length(), 0.0f);
            for (float d : {0.0f, 5.0f, -3.0f, 1e9f, NAN}) {
                RoutePoint rp = route.GetRoutePoint(d);
                ExpectNear(rp.position, c.expected, 0);
                ExpectNear(rp.direction, {0, 0, 0}, 0);
            }
        }
    }
    // A repeated marker inside an otherwise good circuit: a zero-length segment, still finite.
    WaypointRoute repeated({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}}, true);
    for (float d = 0; d < repeated.Length(); d += 0.5f) {
        Vec3 q = repeated.GetRoutePosition(d);
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << d;
    }
}

// A rectangular circuit of exactly 1860 units with a car driven along it.
struct Circuit {
    Engine engine;
    WaypointManager* circuit = nullptr;
    TrackManager* tracker = nullptr;
    GameObject* car = nullptr;

    explicit Circuit(std::vector<Vec3> markers) {
        GameObject& c = engine.CreateObject("Circuit");
        circuit = &c.AddComponent<WaypointManager>();
        circuit->smoothNodes = false;
        for (size_t i = 0; i < markers.size(); ++i) {
            GameObject& m = engine.CreateObject("Marker" + std::to_string(i), &c);
            m.transform().SetPosition(markers[i]);
            circuit->listWaypointNodes.waypoints.push_back(Ref<GameObject>(m));
        }
        circuit->CachePositionsAndDistances();
        car = &engine.CreateObject("Car");
        tracker = &car->AddComponent<TrackManager>();
        tracker->_waypointManager = circuit;
        tracker->_target = &engine.CreateObject("Target");
    }
    // Drives the car from route distance `from` to `to` in steps of `step`, one frame each.
    void Drive(float from, float to, float step) {
        const float dir = to > from ? 1.0f : -1.0f;
        for (float s = from; dir * (to - s) >= 0; s += dir * step)
            tracker->Track(circuit->GetRoutePosition(s), 1.0f / 60.0f);
    }
};

const std::vector<Vec3> kRect1860{{0, 0, 0}, {0, 0, 600}, {330, 0, 600}, {330, 0, 0}};

TEST(TrackManager, LapsCountOnceAcrossTheStartLineInEitherDirection) {
    Circuit t(kRect1860);
    ASSERT_FLOAT_EQ(t.circuit->Length(), 1860);
    // On the grid behind the start line: no progress until the car crosses it.
    t.Drive(1800, 1859, 1);
    EXPECT_EQ(t.tracker->_progressDistance, 0.0f);
    EXPECT_EQ(t.tracker->CurrentLap(), 1);
    t.Drive(0, 1900, 1);
    EXPECT_EQ(t.tracker->CurrentLap(), 2);
    EXPECT_LE(t.tracker->_progressDistance, 1900.0f);  // never ahead of the car
    EXPECT_GT(t.tracker->_progressDistance, 1890.0f);  // converged on it
    // Reversing back over the line neither takes the lap away nor, driving on again, adds one.
    t.Drive(1900 - 1860, -60, 1);
    EXPECT_EQ(t.tracker->CurrentLap(), 2);
    t.Drive(-60, 1900 - 1860 + 20, 1);
    EXPECT_EQ(t.tracker->CurrentLap(), 2);
    EXPECT_LE(t.tracker->_progressDistance, 1920.0f);
    // The target sits ahead of the car, facing along the route.
    GameObject* target = t.tracker->_target.get();
    EXPECT_GT(target->transform().Position().z, t.circuit->GetRoutePosition(1920).z);
    ExpectNear(target->transform().Forward(), {0, 0, 1});
}

TEST(TrackManager, LapBoundaryAndLapLengthOfTheCircuit) {
    {
        Circuit t(kRect1860);
        t.tracker->_progressDistance = 1859;
        EXPECT_EQ(t.tracker->CurrentLap(), 1);
        t.tracker->_progressDistance = 1860;
        EXPECT_EQ(t.tracker->CurrentLap(), 2);
    }
    {
        // A shorter circuit counts its own laps, not laps of 1860.
        Circuit small(kSquare);
        small.tracker->_progressDistance = 85;
        EXPECT_EQ(small.tracker->CurrentLap(), 3);
    }
    {
        // No usable circuit: the fallback length, and no division by zero.
        Circuit none({});
        none.tracker->_progressDistance = 1860;
        EXPECT_EQ(none.tracker->CurrentLap(), 2);
        none.Drive(0, 50, 1);
        EXPECT_TRUE(std::isfinite(none.tracker->_progressDistance));
    }
}

TEST(TrackManager, SpeedEstimateDoesNotDependOnTheFrameRate) {
    auto estimate = [](float fps) {
        Circuit t(kRect1860);
        const float speed = 30;  // units per second along the first straight
        const float dt = 1.0f / fps;
        t.tracker->_lastPosition = {0, 0, 0};
        for (int i = 1; i <= static_cast<int>(6 * fps); ++i)
            t.tracker->Track({0, 0, speed * dt * static_cast<float>(i)}, dt);
        return t.tracker->_speed;
    };
    const float at30 = estimate(30), at60 = estimate(60), at144 = estimate(144);
    EXPECT_NEAR(at30, 30, 0.2f);
    EXPECT_NEAR(at60, at30, 0.01f);
    EXPECT_NEAR(at144, at30, 0.01f);
}

}  // namespace
}  // namespace sl
