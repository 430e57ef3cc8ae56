// The time-of-day sky: its clock, day and night, and the sun it drives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/render/render_settings.h"

namespace sl {
namespace {

TEST(TimeOfDaySky, HourWrapsAndDayFlagsSwitchAtSunriseAndSunset) {
    Engine engine;
    auto& sky = engine.CreateObject("Sky").AddComponent<TimeOfDaySky>();
    struct Case {
        float set, hour;
        bool day;
    };
    const Case cases[] = {
        {12, 12, true},  {5.99f, 5.99f, false}, {6, 6, true},      {17.99f, 17.99f, true},
        {18, 18, false}, {0, 0, false},         {24, 0, false},    {25.5f, 1.5f, false},
        {-1, 23, false}, {-25, 23, false},      {48 + 7, 7, true},
    };
    for (const Case& c : cases) {
        sky.SetHour(c.set);
        EXPECT_NEAR(sky.hour, c.hour, 1e-4f) << c.set;
        EXPECT_EQ(sky.IsDay(), c.day) << c.set;
        EXPECT_EQ(sky.IsNight(), !c.day) << c.set;
    }
    sky.SetHour(10);
    sky.SetHour(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(sky.hour, 10);
}

TEST(TimeOfDaySky, ClockRunsOnGameTimeAndCountsDays) {
    Engine engine;
    auto& sky = engine.CreateObject("Sky").AddComponent<TimeOfDaySky>();
    sky.dayLengthMinutes = 24;  // a game hour per minute
    sky.SetHour(23);
    for (int i = 0; i < 90; ++i) engine.Frame(1.0f);  // 90 s: an hour and a half
    EXPECT_NEAR(sky.hour, 0.5f, 1e-3f);
    EXPECT_EQ(sky.day, 1);

    engine.time().timeScale = 0;  // paused: the sky stands still
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f);
    EXPECT_NEAR(sky.hour, 0.5f, 1e-3f);

    engine.time().timeScale = 2;  // game time, not real time
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f);
    EXPECT_NEAR(sky.hour, 1.5f, 1e-3f);

    engine.time().timeScale = 1;
    sky.progressTime = false;
    engine.Frame(1.0f);
    EXPECT_NEAR(sky.hour, 1.5f, 1e-3f);
}

TEST(TimeOfDaySky, SunShinesDownByDayAndDimsAtNight) {
    Engine engine;
    auto& sky = engine.CreateObject("Sky").AddComponent<TimeOfDaySky>();
    ASSERT_NE(sky.sun.get(), nullptr);
    Light& sun = *sky.sun.get();
    EXPECT_EQ(sun.type, LightType::Directional);

    sky.SetHour(12);
    sky.Apply();
    float noonIntensity = sun.intensity;
    EXPECT_LT(sun.transform().Forward().y, -0.5f);  // light travels downwards
    Color noonAmbient = RenderSettings::Of(engine).ambientLight;

    sky.SetHour(7);
    sky.Apply();
    EXPECT_LT(sun.intensity, noonIntensity);
    EXPECT_LT(sun.transform().Forward().x, 0.0f);  // the sun in the east: light heads west
    sky.SetHour(17);
    sky.Apply();
    EXPECT_GT(sun.transform().Forward().x, 0.0f);

    sky.SetHour(0);
    sky.Apply();
    EXPECT_LT(sun.intensity, 0.3f * noonIntensity);
    EXPECT_LT(sun.transform().Forward().y, 0.0f);  // the moon still lights from above
    EXPECT_LT(RenderSettings::Of(engine).ambientLight.r, noonAmbient.r);
}

}  // namespace
}  // namespace sl
