// The world's areas shown and hidden as the car comes and goes, with the far plane and the
// headlight range each switch sets, at the low and the medium graphics level; which areas each
// place on the map shows, and the car driven or moved between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "freeroam/graphics_quality.h"
#include "freeroam/menu_controller.h"
#include "freeroam/world_content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "state/the_manager.h"

namespace sl {
namespace {

class AreaStreamingTest : public ::testing::TestWithParam<int> {
  protected:
    AreaStreamingTest() : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
    }
    ~AreaStreamingTest() override { TheManager::ResetForTests(); }
    Engine engine;
};

class AreaStreamingMoves : public ::testing::Test {
  protected:
    AreaStreamingMoves() : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
    }
    ~AreaStreamingMoves() override { TheManager::ResetForTests(); }
    Engine engine;
};

float Far() {
    return TheManager::mainGamePlayCam ? TheManager::mainGamePlayCam->farClipPlane : -1;
}
float HeadlightRange() {
    GameObject* h = TheManager::headLight.get();
    Light* l = h ? h->GetComponent<Light>() : nullptr;
    return l ? l->range : -1;
}

TEST_P(AreaStreamingTest, SwitchesShowTheRightConnectionsAndViewDistances) {
    const int level = GetParam();
    InstallGame(engine);
    engine.prefs().setInt("GameStatus", 0);  // first-run values, then this level
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Freeroam"));
    engine.prefs().setInt("CurrentGraphicsLevel", level);
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Freeroam"));
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
    MenuController* mc = TheManager::menuController.get();
    ASSERT_NE(mc, nullptr);
    const float base = FarPlaneForLevel(level);
    EXPECT_FLOAT_EQ(Far(), base);
    EXPECT_FLOAT_EQ(mc->defaultCameraFar, base);
    EXPECT_FLOAT_EQ(RenderSettings::Of(engine).fogEndDistance, base);
    const float lamp = mc->defaultRange;

    // The car starts in the city: the port and the airport were hidden, the hills never loaded,
    // and the airport–off-road causeway, seen only from the port, the airport and the hills,
    // went with them.
    EXPECT_TRUE(mc->city->activeSelf());
    EXPECT_FALSE(mc->port->activeSelf());
    EXPECT_FALSE(mc->airport->activeSelf());
    EXPECT_FALSE(mc->offroad);

    // Which of port–city, city–airport, city–off-road, airport–off-road are shown: each while an
    // area it can be seen from is (world.json: port–city from the city and the port,
    // city–airport from the city and the airport, city–off-road from the city, the hills and
    // the port, airport–off-road from the airport, the hills and the port).
    struct Step {
        const char* call;
        bool portCity, cityAirport, cityOffroad, airportOffroad;
        float farTimes, headlight;  // headlight 0: the car's own range
    };
    const Step steps[] = {
        {"DisablePort", true, true, true, false, 1, 0},  // hidden already: nothing changes
        {"EnableAirport", true, true, true, true, 1, 0},
        {"DisableCity", false, true, false, true, 3, 150},  // left for the airport
        {"EnableCity", true, true, true, true, 1, 0},
        // The hills were never loaded: a missing area counts as inactive.
        {"DisableAirport", true, true, true, false, 1, 0},
        {"EnableOffroad", true, true, true, true, 1, 0},
        {"DisableCity", false, false, true, true, 2.2f, 150},  // left for the hills
        {"EnableCity", true, true, true, true, 1, 0},
        {"DisableOffroad", true, true, true, false, 1, 0},
        {"EnablePort", true, true, true, true, 1, 0},
        {"DisableCity", true, false, true, true, 1, 0},  // left for the port: the city's view
        {"EnableCity", true, true, true, true, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.call);
        ASSERT_TRUE(mc->CallAction(s.call));
        EXPECT_EQ(mc->portCity->activeSelf(), s.portCity);
        EXPECT_EQ(mc->cityAirport->activeSelf(), s.cityAirport);
        EXPECT_EQ(mc->cityOffroad->activeSelf(), s.cityOffroad);
        EXPECT_EQ(mc->airportOffroad->activeSelf(), s.airportOffroad);
        EXPECT_NEAR(Far(), base * s.farTimes, 1e-3f);
        EXPECT_NEAR(RenderSettings::Of(engine).fogEndDistance, base * s.farTimes, 1e-3f);
        EXPECT_FLOAT_EQ(HeadlightRange(), s.headlight > 0 ? s.headlight : lamp);
        const bool cityOn = std::string(s.call) != "DisableCity";
        EXPECT_EQ(mc->city->activeSelf(), cityOn);
        EXPECT_EQ(mc->trafficHolder->activeSelf(), cityOn);
    }
    EXPECT_FALSE(mc->offroad->activeSelf());
    // Leaving free roam gives the next scene back the fog it had before.
    engine.scenes().Register("Empty", 99, [](Engine& e) { e.CreateObject("Nothing"); });
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Empty"));
    EXPECT_FLOAT_EQ(RenderSettings::Of(engine).fogEndDistance, RenderSettings().fogEndDistance);
}

// Which areas each place shows: the one it is in, and a neighbour whose edge is near enough to
// be seen.
TEST(AreaRegions, EachPlaceShowsTheAreasNearIt) {
    const WorldContent w = LoadWorldContent(std::string(SL_TEST_ASSETS) + "/world/world.json");
    struct Place {
        const char* what;
        float x, z;
        bool city, port, airport, offroad;
    };
    const Place places[] = {
        {"the start", -1010, 25, true, false, false, false},
        {"the city's middle", -570, 30, true, false, false, false},
        {"in the tunnel", 55, 30, true, true, false, false},
        {"on the quay", 600, -150, false, true, false, false},
        {"the quay's east edge", 1000, -300, false, true, false, false},
        {"the city's south street", -570, -490, true, false, true, false},
        {"the apron", -570, -838, false, false, true, false},
        {"the runway", 0, -998, false, false, true, false},
        {"the causeway beside the port", 1120, -100, false, true, false, false},
        {"the causeway by the hills", 1120, 350, false, true, false, true},
        {"the city's north-east corner", -50, 550, true, false, false, true},
        {"the hills", 650, 800, false, false, false, true},
        {"the plain north of the city", -800, 1100, false, false, false, false},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        const std::array<bool, 4> s = w.areas.ShownAt(p.x, p.z);
        EXPECT_EQ(s[size_t(WorldArea::city)], p.city);
        EXPECT_EQ(s[size_t(WorldArea::port)], p.port);
        EXPECT_EQ(s[size_t(WorldArea::airport)], p.airport);
        EXPECT_EQ(s[size_t(WorldArea::offroad)], p.offroad);
    }
}

// Nothing pops in front of the player: from every place on the map, an area whose edge is
// within sight, and every road between areas within sight, is shown there.
TEST(AreaRegions, NothingWithinSightIsHidden) {
    const WorldContent w = LoadWorldContent(std::string(SL_TEST_ASSETS) + "/world/world.json");
    constexpr float kSightMetres = 300;  // past this the haze hides what appears
    auto distance = [](const GroundRect& r, float x, float z) {
        const float dx = std::max({r.minX - x, 0.0f, x - r.maxX()});
        const float dz = std::max({r.minZ - z, 0.0f, z - r.maxZ()});
        return std::hypot(dx, dz);
    };
    const std::array<GroundRect, 4> areas = {w.city.Bounds(), w.port.area, w.airport.area,
                                             w.offroad.area};
    auto roadRect = [](const RoadSpec& r) {
        const float h = r.width * 0.5f;
        return GroundRect{std::min(r.from.x, r.to.x) - h, std::min(r.from.y, r.to.y) - h,
                          std::fabs(r.to.x - r.from.x) + 2 * h,
                          std::fabs(r.to.y - r.from.y) + 2 * h};
    };
    int connections = 0;
    for (float x = -w.size.x * 0.5f; x <= w.size.x * 0.5f; x += 25)
        for (float z = -w.size.y * 0.5f; z <= w.size.y * 0.5f; z += 25) {
            const std::array<bool, 4> shown = w.areas.ShownAt(x, z);
            for (WorldArea a : kWorldAreas) {
                if (distance(areas[size_t(a)], x, z) >= kSightMetres) continue;
                ASSERT_TRUE(shown[size_t(a)]) << AreaName(a) << " hidden at " << x << ", " << z;
            }
            for (const RoadSpec& r : w.roads) {
                if (!IsConnectionRoad(r.name)) continue;
                if (x == -w.size.x * 0.5f && z == -w.size.y * 0.5f) ++connections;
                if (distance(roadRect(r), x, z) >= kSightMetres) continue;
                bool seen = false;
                for (const std::string& name : r.seenFrom)
                    for (WorldArea a : kWorldAreas)
                        seen = seen || (name == AreaName(a) && shown[size_t(a)]);
                ASSERT_TRUE(seen) << r.name << " hidden at " << x << ", " << z;
            }
        }
    EXPECT_EQ(connections, 4);
}

// The controller follows the car, teleports included: placed anywhere, the car has the
// areas around it shown and the others hidden, the hills loaded when first reached.
TEST_F(AreaStreamingMoves, PlacingTheCarShowsTheAreasAroundIt) {
    InstallGame(engine);
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Freeroam"));
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
    MenuController* mc = TheManager::menuController.get();
    GameObject* car = TheManager::carObject.get();
    ASSERT_TRUE(mc && car);
    struct Place {
        const char* what;
        float x, z;
        bool city, port, airport, offroad;
    };
    const Place places[] = {
        {"the quay", 600, -150, false, true, false, false},
        {"the hills", 650, 800, false, false, false, true},
        {"the runway", 0, -998, false, false, true, false},
        {"the city's south street", -570, -490, true, false, true, false},
        {"the tunnel", 55, 30, true, true, false, false},
        {"the start", -1010, 25, true, false, false, false},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        car->transform().SetPosition({p.x, 40, p.z});  // in the air: nothing to hit meanwhile
        for (int i = 0; i < 4; ++i) engine.Frame(1.0f / 60);
        EXPECT_EQ(mc->AreaShown(WorldArea::city), p.city);
        EXPECT_EQ(mc->AreaShown(WorldArea::port), p.port);
        EXPECT_EQ(mc->AreaShown(WorldArea::airport), p.airport);
        EXPECT_EQ(mc->AreaShown(WorldArea::offroad), p.offroad);
        EXPECT_EQ(mc->trafficHolder->activeSelf(), p.city);
    }
    ASSERT_TRUE(mc->offroad);  // loaded on the hills, hidden since
}

INSTANTIATE_TEST_SUITE_P(GraphicsLevels, AreaStreamingTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Low" : "Medium"; });

}  // namespace
}  // namespace sl
