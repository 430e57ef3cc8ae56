// The drift dashboard, the wrong-way watch, the speed camera's reading and level points, the
// marker texts and the smash counter, at the values where they turn.
#include <gtest/gtest.h>

#include "challenges/family_rules.h"

namespace sl {
namespace {

TEST(DriftRules, DashboardFillPercentAndPoints) {
    struct Case {
        float points;
        int32_t required;
        float fill;
        const char* percent;
        const char* label;
    };
    for (const Case& c : std::vector<Case>{
             {250.4f, 1000, 0.2504f, "25.0%", "250"},
             {0, 1000, 0, "00.0%", "0"},
             {1500, 1000, 1, "100.0%", "1,500"},  // past the goal the bar stays full
             {-3, 1000, 0, "00.0%", "-3"},
             {0, 0, 1, "100.0%", "0"},  // nothing asked: full, never a division by zero
             {40, -5, 1, "100.0%", "40"},
         }) {
        SCOPED_TRACE(c.percent);
        const DriftDashboard d = DriftDashboardFor(c.points, c.required);
        EXPECT_NEAR(d.fill, c.fill, 1e-6);
        EXPECT_TRUE(std::isfinite(d.fill));
        EXPECT_EQ(d.percent, c.percent);
        EXPECT_EQ(d.points, c.label);
    }
}

TEST(DriftRules, WrongWayAfterTwelveMetresAwayAndBackWhenNearerThanEver) {
    WrongWayWatch w;
    w.Reset();
    const Vec3 cp(0, 0, 100);
    // Driving towards the checkpoint: always nearer, never wrong.
    for (float z = 0; z <= 50; z += 5)
        EXPECT_EQ(w.Update(cp, {0, 0, z}), WrongWayWatch::Change::none);
    EXPECT_FLOAT_EQ(w.closestDistance, 50);
    // Turning round: measured from where the car first moved away (z 45), 12 m is not yet
    // wrong, 12.5 m is.
    EXPECT_EQ(w.Update(cp, {0, 0, 45}), WrongWayWatch::Change::none);
    EXPECT_TRUE(w.wrongWayStarted);
    EXPECT_EQ(w.Update(cp, {0, 0, 33}), WrongWayWatch::Change::none);
    EXPECT_FALSE(w.wrongWay);
    EXPECT_EQ(w.Update(cp, {0, 0, 32.5f}), WrongWayWatch::Change::turnedWrong);
    EXPECT_TRUE(w.wrongWay);
    EXPECT_EQ(w.Update(cp, {0, 0, 30}), WrongWayWatch::Change::none);  // told once
    // Back towards it: still wrong until nearer than the closest approach (50 m).
    EXPECT_EQ(w.Update(cp, {0, 0, 49}), WrongWayWatch::Change::none);
    EXPECT_TRUE(w.wrongWay);
    EXPECT_EQ(w.Update(cp, {0, 0, 51}), WrongWayWatch::Change::turnedRight);
    EXPECT_FALSE(w.wrongWay);
    // A new checkpoint forgets the closest approach.
    w.Reset();
    EXPECT_FLOAT_EQ(w.closestDistance, WrongWayWatch::kFar);
    EXPECT_EQ(w.Update(cp, {0, 0, -100}), WrongWayWatch::Change::none);
    EXPECT_FLOAT_EQ(w.closestDistance, 200);
}

TEST(SpeedCameraRules, CaptureAtAndBelowTheRequiredSpeed) {
    struct Case {
        float speed, required, mile;
        SpeedCheck result;
        const char* captured;
        const char* required_;
    };
    for (const Case& c : std::vector<Case>{
             {119.6f, 120, 1, SpeedCheck::tooSlow, "119", "120"},
             {120.0f, 120, 1, SpeedCheck::captured, "120", ""},
             {120.2f, 120, 1, SpeedCheck::captured, "121", ""},  // the camera rounds up
             {29, 120, 1, SpeedCheck::none, "", ""},
             {30, 120, 1, SpeedCheck::tooSlow, "30", "120"},
             {99, 100, 0.621371f, SpeedCheck::tooSlow, "61", "62"},
             {100, 100, 0.621371f, SpeedCheck::captured, "63", ""},
             {-130, 120, 1, SpeedCheck::none, "", ""},  // speeds arrive as magnitudes
         }) {
        SCOPED_TRACE(c.speed);
        const SpeedCameraReading r = ReadSpeedCamera(c.speed, c.required, c.mile);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.capturedLabel, c.captured);
        EXPECT_EQ(r.requiredLabel, c.required_);
    }
    // The required speed shown rounds half to even: 62.5 shows 62, 63.5 shows 64.
    EXPECT_EQ(ReadSpeedCamera(40, 62.5f, 1).requiredLabel, "62");
    EXPECT_EQ(ReadSpeedCamera(40, 63.5f, 1).requiredLabel, "64");
}

TEST(SpeedCameraRules, LevelPointsMarkerAndLowering) {
    EXPECT_FLOAT_EQ(SpeedCameraLevelPoints(1500, 0), 150);
    EXPECT_FLOAT_EQ(SpeedCameraLevelPoints(1005, 2), 120.5f);  // float, not integer division
    EXPECT_FLOAT_EQ(LoweredRequiredSpeed(120, 0), 120);
    EXPECT_FLOAT_EQ(LoweredRequiredSpeed(120, 2), 100);

    const SpeedCameraMarker km = SpeedCameraMarkerFor(100, 1, "KPH", 1500);
    EXPECT_EQ(km.name, "SPEED CAMERA");
    EXPECT_EQ(km.purpose, "100 KPH");
    EXPECT_EQ(km.cash, "1,500");
    EXPECT_EQ(SpeedCameraMarkerFor(100, 0.621371f, "MPH", 0).purpose, "63 MPH");
}

TEST(StreetShowRules, SmashLabelSignColourAndTotal) {
    SmashCounter s;
    SmashCounter::Label l = s.Add(SmashCounter::kBoxPoints);
    EXPECT_EQ(l.text, "Smash:  +300");
    EXPECT_EQ(l.color, Color(0, 1, 0, 1));
    l = s.Add(-SmashCounter::kBoxPoints);
    EXPECT_EQ(l.text, "Smash:  0");
    EXPECT_EQ(l.color, Color(1, 0, 0, 1));
    l = s.Add(-SmashCounter::kBoxPoints);
    EXPECT_EQ(l.text, "Smash:  -300");
    EXPECT_EQ(s.smashPoints, -300);
    // The label's sum starts again when it goes; the total does not.
    s.LabelHidden();
    l = s.Add(600);
    EXPECT_EQ(l.text, "Smash:  +600");
    EXPECT_EQ(s.smashPoints, 300);
    EXPECT_TRUE(s.Reached(300));
    EXPECT_FALSE(s.Reached(301));
    s.Reset();
    EXPECT_EQ(s.smashPoints, 0);
    EXPECT_EQ(s.tempSmashPoints, 0);
}

}  // namespace
}  // namespace sl
