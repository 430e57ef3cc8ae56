#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/json/json.h"
#include "vehicle/chassis_aids.h"
#include "vehicle/ground_content.h"
#include "vehicle/nitrous.h"
#include "vehicle/offroad.h"
#include "vehicle/turbo.h"
#include "vehicle/vehicle_rig.h"
#include "vehicle/vehicle_settings.h"
#include "vehicle/vehicle_wheel.h"

// The game's driving rules as small parts: off-road counting, nitrous, turbo, body helpers,
// wheel grip and the shared content.
namespace sl {
namespace {

TEST(Offroad, CountsWheelsByGroundAndGivesDragAndVolume) {
    const GroundMaterials g = test::ShippedGrounds();
    OffroadState s;
    WheelGroundCount counts[4];
    WheelReading w[4];
    w[0].groundMaterial = w[1].groundMaterial = "DirtRoad";
    w[2].groundMaterial = w[3].groundMaterial = "Asphalt";
    for (int i = 0; i < 4; ++i) CountWheelGround(s, counts[i], w[i], g);
    EXPECT_FLOAT_EQ(s.sandValue, 0.5f);
    EXPECT_FLOAT_EQ(s.offroadValue, 0);
    EXPECT_FLOAT_EQ(OffroadDrag(0.1f, s, 1), 0.1f);  // sand alone adds no drag
    EXPECT_FLOAT_EQ(OffroadSoundVolume(60, s), 0);   // plays, but silently
    EXPECT_TRUE(IsOffroad(s));

    // Counting again the same ground changes nothing; leaving it takes the wheels off.
    for (int i = 0; i < 4; ++i) CountWheelGround(s, counts[i], w[i], g);
    EXPECT_FLOAT_EQ(s.sandValue, 0.5f);
    for (int i = 0; i < 4; ++i) {
        w[i].groundMaterial = "TerrainSurface";
        w[i].textureWeights = {0, 1, 0, 0};  // grass texture: not sand
        CountWheelGround(s, counts[i], w[i], g);
    }
    EXPECT_FLOAT_EQ(s.sandValue, 0);
    EXPECT_FLOAT_EQ(s.offroadValue, 1);
    EXPECT_TRUE(s.onSand && s.onOffroad);  // never cleared
    EXPECT_FLOAT_EQ(OffroadDrag(0.1f, s, 1), 0.3f);
    EXPECT_FLOAT_EQ(OffroadDrag(0.1f, s, 4), 0.15f);
    EXPECT_FLOAT_EQ(OffroadSoundVolume(25, s), 0.5f);
    EXPECT_FLOAT_EQ(OffroadSoundVolume(80, s), 1);
    EXPECT_FLOAT_EQ(OffroadSoundVolume(-20, s), 0);
    // No ability at all is the least able car, not an infinite drag.
    EXPECT_FLOAT_EQ(OffroadDrag(0.1f, s, 0), 0.1f + 0.2f / kMinOffroadAbility);
    EXPECT_TRUE(std::isfinite(OffroadDrag(0.1f, s, NAN)));

    // Sand texture (0 or 3) on the terrain counts as sand too; in the air nothing counts.
    w[0].textureWeights = {0, 0, 0, 0.9f};
    CountWheelGround(s, counts[0], w[0], g);
    EXPECT_FLOAT_EQ(s.sandValue, 0.25f);
    w[0] = {};  // in the air
    CountWheelGround(s, counts[0], w[0], g);
    EXPECT_FLOAT_EQ(s.sandValue, 0);
    EXPECT_FLOAT_EQ(s.offroadValue, 0.75f);
}

TEST(Nitrous, StartsAboveFiveRunsAboveThreeAndRefillsToTheTank) {
    NitrousSystem n;
    n.useNOS = true;
    n.NoS = 2;
    NitrousEvents e = StepNitrous(n, 2, 1, 100, 0.02f, false);
    EXPECT_FALSE(e.boosting);
    EXPECT_FALSE(e.boostStarted);

    n.NoS = 10;
    e = StepNitrous(n, 2, 1, 100, 0.02f, false);
    EXPECT_TRUE(e.boostStarted && e.boosting);
    EXPECT_FALSE(n.nosSet);
    EXPECT_FLOAT_EQ(n.NoS, 10 - 25 * 0.02f);
    // Held through 5..3 units: it keeps running without starting or stopping again.
    int starts = 0, ends = 0, steps = 0;
    while (n.NoS > 3 && steps < 1000) {
        e = StepNitrous(n, 2, 1, 100, 0.02f, true);
        starts += e.boostStarted;
        ends += e.boostEnded;
        ++steps;
    }
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(ends, 0);
    e = StepNitrous(n, 2, 1, 100, 0.02f, true);
    EXPECT_TRUE(e.boostEnded);
    EXPECT_TRUE(n.nosSet);
    // With 3..5 units and the boost still held, nothing restarts.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(StepNitrous(n, 2, 1, 100, 0.02f, false).boostStarted);

    // Refill only with the boost released, and never past the tank.
    n.NoS = 99.99f;
    for (int i = 0; i < 100; ++i) StepNitrous(n, 1, 0, 100, 0.02f, false);
    EXPECT_FLOAT_EQ(n.NoS, 100);
}

TEST(Turbo, SpoolStaysBoundedAtEveryTurboLevel) {
    for (int level : {1, 10, 14, 18, 20}) {
        TurboSystem t;
        t.useTurbo = true;
        t.turboLevelMultiplier = float(level) / 14;
        for (int i = 0; i < 5000; ++i) StepTurboBoost(t, 1, 7000, 7000, 0.02f);
        EXPECT_GE(t.turboBoost, 0) << level;
        EXPECT_LE(t.turboBoost, kMaxTurboBoost) << level;
        if (level < 14) {
            const float m = t.turboLevelMultiplier, k = 0.2f;
            EXPECT_NEAR(t.turboBoost, 30 * m * k / (1 - m * (1 - k)), 1e-3f) << level;
        }
    }
    TurboSystem idle;
    idle.turboLevelMultiplier = 1;
    StepTurboBoost(idle, 0.5f, 3000, 7000, 0.02f);  // half throttle, mid revs: hardly spools
    EXPECT_LT(idle.turboBoost, 0.1f);
}

TEST(Turbo, BlowOffClipFollowsTheTurboLevel) {
    TurboSystem t;
    t.turboBoost = 26;
    BlowOffInputs in;
    in.turboSoundVolume = 1;  // the boost has just dropped below the sound
    in.blowTime = 6;
    in.clipCount = 3;
    in.randomPick = 2;
    in.engineRPM = 5000;
    in.turboLevel = 1;
    EXPECT_EQ(ChooseBlowOff(t, in), 0);
    in.turboLevel = 3;
    in.currentGear = 1;
    EXPECT_EQ(ChooseBlowOff(t, in), 0);
    in.currentGear = 3;
    EXPECT_EQ(ChooseBlowOff(t, in), 2);
    in.blowTime = 2;  // too soon after the last
    EXPECT_EQ(ChooseBlowOff(t, in), -1);
    in.blowTime = 6;
    t.turboBoost = 31 * 0.5f;  // below 25: no blow-off
    EXPECT_EQ(ChooseBlowOff(t, in), -1);
}

TEST(ChassisAids, AirborneRightingTurnsUprightAndPushesDown) {
    BodyReading b;
    BodyCommand out;
    b.rotation = AngleAxis(30, kVecForward);  // rolled 30° about the forward axis
    ApplyAirborneRighting(b, out, 0.3f, 2, true);
    // The torque turns the up vector back towards the world's up: about -forward here.
    EXPECT_LT(glm::dot(out.torque, b.rotation * kVecForward), 0);
    EXPECT_NEAR(glm::dot(out.force, b.rotation * kVecUp), 600 * -9.81f, 1e-2f);
    out = {};
    b.rotation = QuatIdentity();
    ApplyAirborneRighting(b, out, 0.3f, 0, false);  // no righting speed: no torque, no NaN
    EXPECT_EQ(out.torque, Vec3(0));
    EXPECT_EQ(out.force, Vec3(0));
}

TEST(ChassisAids, AntiRollPushesTheCompressedSideUp) {
    VehicleWheel* w[4];
    Engine engine;
    GameObject& car = engine.CreateObject("Car");
    for (int i = 0; i < 4; ++i) w[i] = &test::AddGroundedWheel(engine, car);
    w[0]->reading.suspensionTravel = 0.2f;  // front left compressed
    w[1]->reading.suspensionTravel = 0.6f;
    ApplyAntiRoll(w[0], w[1], w[2], w[3], 5000, 5000, 0);
    EXPECT_FLOAT_EQ(w[0]->command.upForce, 2000);  // -(0.2 - 0.6) × 5000
    EXPECT_FLOAT_EQ(w[1]->command.upForce, -2000);
    EXPECT_FLOAT_EQ(w[2]->command.upForce, 0);
    w[1]->reading = {};  // in the air: travel 1, and no push on the airborne wheel
    ApplyAntiRoll(w[0], w[1], w[2], w[3], 5000, 5000, 0);
    EXPECT_FLOAT_EQ(w[0]->command.upForce, 2000 + 4000);  // pushes add up until handed over
    EXPECT_FLOAT_EQ(w[1]->command.upForce, -2000);
}

TEST(ChassisAids, OverturnedCarIsResetAfterThreeSeconds) {
    BodyReading b;
    BodyCommand out;
    b.position = Vec3(5, 1, 5);
    b.rotation = EulerToQuat(Vec3(0, 45, 90));
    AutoResetState s;
    int frames = 0;
    while (!StepAutoReset(s, b, out, 2, true, 0.1f) && frames < 100) ++frames;
    EXPECT_EQ(frames, 30);  // a little over 3 s
    ASSERT_TRUE(out.teleport);
    EXPECT_NEAR(out.teleport->position.y, 4, 1e-5f);
    const Vec3 e = QuatToEuler(out.teleport->rotation);
    EXPECT_NEAR(e.y, 45, 1e-3f);
    EXPECT_NEAR(std::fmin(e.z, 360 - e.z), 0, 1e-3f);
    // Fast, kinematic or switched off: no reset.
    out = {};
    b.rotation = EulerToQuat(Vec3(0, 0, 90));
    AutoResetState t;
    for (int i = 0; i < 100; ++i) StepAutoReset(t, b, out, 10, true, 0.1f);
    for (int i = 0; i < 100; ++i) StepAutoReset(t, b, out, 2, false, 0.1f);
    b.kinematic = true;
    for (int i = 0; i < 100; ++i) StepAutoReset(t, b, out, 2, true, 0.1f);
    EXPECT_FALSE(out.teleport);
}

TEST(ChassisAids, TractionHelperLoosensWheelsSteeringAgainstTheSlide) {
    BodyReading b;
    b.velocity = Vec3(3, 0, 10);  // sliding to the right of the heading
    b.angularVelocity = Vec3(0, 1, 0);
    TractionHelperState s;
    s.tractionHelperStrength = 0.5f;
    TractionHelperStep(s, b);
    EXPECT_NE(s.angle, 0);
    const float sign = s.angle > 0 ? -1.0f : 1.0f;
    EXPECT_FLOAT_EQ(TractionHelpedStiffness(s, sign * 10), 0.5f);
    EXPECT_FLOAT_EQ(TractionHelpedStiffness(s, -sign * 10), 1);
}

// The drift set-up and the per-step additions on a whole component.
TEST(VehicleContent, ShippedFilesLoadAndMistakesNameTheField) {
    const VehicleSettings s =
        LoadVehicleSettings(std::string(SL_TEST_ASSETS) + "/vehicle/vehicle_settings.json");
    EXPECT_TRUE(s.autoReset);
    EXPECT_FALSE(s.crashClips.empty());
    const GroundMaterials g = test::ShippedGrounds();
    for (const char* m : {"Asphalt", "Grass", "DirtRoad", "Sand", "Terrain"})
        EXPECT_NE(g.Find(m), nullptr) << m;

    auto settingsError = [](const char* text) {
        try {
            ReadVehicleSettings(JsonReader(ParseJson(text, "vs.json"), "vs.json"));
        } catch (const JsonError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(settingsError(R"({"maxWindSoundVolume": 3})").find("maxWindSoundVolume"),
              std::string::npos);
    EXPECT_NE(settingsError(R"({"autoRest": true})").find("autoRest"), std::string::npos);
    auto groundError = [](const char* text) {
        try {
            ReadGroundMaterials(JsonReader(ParseJson(text, "gm.json"), "gm.json"));
        } catch (const JsonError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string e1 = groundError(
        R"({"frictions": [{"groundMaterial": "A", "forwardStiffness": 1, "sidewaysStiffness": 1}],
            "terrainSplatMapIndex": [0, 4]})");
    EXPECT_NE(e1.find("gm.json"), std::string::npos);
    EXPECT_NE(e1.find("terrainSplatMapIndex[1]"), std::string::npos);
    EXPECT_NE(groundError(R"({"frictions": [{"groundMaterial": "A", "forwardStiffness": -1,
                                               "sidewaysStiffness": 1}]})")
                  .find("forwardStiffness"),
              std::string::npos);
}

TEST(WheelGrip, DriftFrictionFallsWithSidewaysSpeed) {
    Engine engine;
    VehicleWheel& w = engine.CreateObject("W").AddComponent<VehicleWheel>();
    struct Case {
        float x;
        bool rear;
        float fwdExt, fwdAsym, sideExt, sideAsym;
    };
    // q = x² / 100: lo wins when the bounds cross (front forward asymptote: 0.75 - 0.5q vs 0.75).
    for (Case c :
         {Case{0, false, 1, 0.75f, 1, 0.75f}, Case{5, false, 0.75f, 0.625f, 0.75f, 0.625f},
          Case{20, false, 0.1f, 0.1f, 0.5f, 0.5f}, Case{20, true, 0.75f, 0.75f, 0.45f, 0.45f}}) {
        WheelFrictionCurve f, s;
        s.stiffness = 1;
        DriftFriction(f, s, c.x, c.rear, w);
        EXPECT_FLOAT_EQ(f.extremumValue, c.fwdExt) << c.x;
        EXPECT_FLOAT_EQ(f.asymptoteValue, c.fwdAsym) << c.x;
        EXPECT_FLOAT_EQ(s.extremumValue, c.sideExt) << c.x;
        EXPECT_FLOAT_EQ(s.asymptoteValue, c.sideAsym) << c.x;
        EXPECT_FLOAT_EQ(s.stiffness, c.rear ? 0.5f : 1.0f);
    }
}

TEST(WheelGrip, FullForwardGripBetween16And34Kmh) {
    Engine engine;
    VehicleWheel& w = engine.CreateObject("W").AddComponent<VehicleWheel>();
    w.command.forwardFriction.stiffness = 0.8f;
    w.CreateWheel(1200, true);
    EXPECT_FLOAT_EQ(w.defaultOrgForwardStiffnes, 0.88f);
    for (float kmh : {0.0f, 16.0f, 34.0f, 100.0f}) {
        w.UpdateStiffnessWindow(kmh);
        EXPECT_FLOAT_EQ(w.orgForwardStiffness, 0.88f) << kmh;
    }
    w.UpdateStiffnessWindow(25);
    EXPECT_FLOAT_EQ(w.orgForwardStiffness, 1);
}

}  // namespace
}  // namespace sl
