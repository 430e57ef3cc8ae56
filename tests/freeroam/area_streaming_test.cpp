// The world's areas shown and hidden by the triggers between them, with the far plane and the
// headlight range each switch sets, at the low and the medium graphics level.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "freeroam/graphics_quality.h"
#include "freeroam/menu_controller.h"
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

    // Which of port–city, city–airport, city–off-road, airport–off-road are shown.
    struct Step {
        const char* call;
        bool portCity, cityAirport, cityOffroad, airportOffroad;
        float farTimes, headlight;  // headlight 0: the car's own range
    };
    const Step steps[] = {
        {"DisablePort", true, true, true, true, 1, 0},  // airport–off-road untouched
        {"EnableAirport", false, true, false, true, 1, 0},
        {"DisableCity", false, true, false, true, 3, 150},  // leaving over the airport
        {"EnableCity", false, true, false, true, 1, 0},
        // The hills were never loaded: a missing area counts as inactive.
        {"DisableAirport", true, true, true, false, 1, 0},
        {"EnableOffroad", false, false, true, true, 1, 0},
        {"DisableCity", false, false, true, true, 2.2f, 150},  // leaving over the hills
        {"EnableCity", false, false, true, true, 1, 0},
        {"DisableOffroad", true, true, true, false, 1, 0},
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

INSTANTIATE_TEST_SUITE_P(GraphicsLevels, AreaStreamingTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Low" : "Medium"; });

}  // namespace
}  // namespace sl
