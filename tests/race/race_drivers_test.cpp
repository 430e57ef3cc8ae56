/*
 * Tests how the player's controls and the computer driver turn into throttle, brake and steering
 * on a CarEngine, along with the dashboard needles and the reaction to collisions. Each test
 * builds a fresh Drivers fixture, sets controls, a target or car fields, steps the engine by 0.02
 * s frames, then reads what reached the car. No physics system is added, so the cars don't drive
 * off and positions stay where the test put them. Collisions are made by hand and passed straight
 * to OnCollisionStay.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "race/ai_control.h"
#include "race/car_control.h"
#include "race/car_engine.h"

namespace sl {
namespace {

// The player's car and an opponent, side by side, with scripted (motionless) wheels.
struct Drivers {
    // Owns the objects that the pointers below refer to, so they are good for as long as the
    // fixture lives.
    Engine engine;
    CarEngine* player = nullptr;
    CarControl* control = nullptr;
    CarEngine* opponent = nullptr;
    AiControl* ai = nullptr;
    GameObject* target = nullptr;
    Drivers() {
        Engine::BuildScope scope(engine);
        GameObject& p = engine.CreateObject("Player");
        player = &p.AddComponent<CarEngine>();
        player->_isPlayer = true;
        control = &p.AddComponent<CarControl>();
        GameObject& o = engine.CreateObject("Opponent");
        // Five units along x from the player, at the same z, which makes the player a car exactly
        // to the left in the contact test.
        o.transform().SetPosition({5, 0, 0});
        opponent = &o.AddComponent<CarEngine>();
        ai = &o.AddComponent<AiControl>();
        // Not given to the driver here: a test that wants it to drive must call SetTarget.
        target = &engine.CreateObject("Target");
    }
};

TEST(RaceDrivers, PlayerControlsReachTheCarAsOneRecord) {
    Drivers d;
    d.engine.controls().Set("gas", 1);
    // The two pedals merge into one signed throttle: 1 - 0.25 = 0.75.
    d.engine.controls().Set("brake", 0.25f);
    d.engine.controls().Set("steer", -2);  // out of range: clamped
    d.engine.Frame(0.02f);
    EXPECT_FLOAT_EQ(d.control->lastInput.steer, -1);
    EXPECT_FLOAT_EQ(d.player->_controllerThrottle, 0.75f);
    EXPECT_FLOAT_EQ(d.player->_steer, -30);  // standing: the full lock
    d.engine.controls().Set("gas", 0);
    d.engine.controls().Set("brake", 1);
    d.engine.Frame(0.02f);
    EXPECT_FLOAT_EQ(d.player->_controllerThrottle, -1);
    EXPECT_FLOAT_EQ(d.player->BrakeInput, 1);
}

TEST(RaceDrivers, ComputerDriverIdlesWithoutTargetAndStopsAtIt) {
    Drivers d;
    d.engine.Frame(0.02f);
    EXPECT_EQ(d.ai->lastInput.throttle, 0);
    EXPECT_EQ(d.opponent->_controllerThrottle, 0);

    // Straight ahead of the opponent, which stands at x = 5, so no turn holds the throttle back.
    d.target->transform().SetPosition({5, 0, 150});
    d.ai->SetTarget(d.target);
    d.engine.Frame(0.02f);
    EXPECT_TRUE(d.ai->_start);
    EXPECT_GT(d.opponent->_controllerThrottle, 0.5f);  // far target, standing: full ahead

    d.ai->_StopWhenTargetReached = true;
    // Without sideways wander the aim point is the target itself, one unit ahead, and arrival
    // doesn't depend on a random offset.
    d.ai->_lateralWanderDistance = 0;
    d.target->transform().SetPosition({5, 0, 1});
    d.engine.Frame(0.02f);
    EXPECT_FALSE(d.ai->_start);
    // The pedal is read after a further frame, one that begins with _start already false.
    d.engine.Frame(0.02f);
    EXPECT_EQ(d.opponent->_controllerThrottle, 0);
}

TEST(RaceDrivers, GivingWayHalvesTheSpeedForOneSecondOfGameTime) {
    Drivers d;
    d.target->transform().SetPosition({5, 0, 150});
    d.ai->SetTarget(d.target);
    d.ai->_accelSensitivity = 0.001f;  // so the desired speed shows in the pedal unclamped
    // With the pedal's wander off, the two throttle readings differ only by the slowdown.
    d.ai->_accelWanderAmount = 0;
    d.engine.Frame(0.02f);
    const float cruising = d.ai->lastInput.throttle;
    // Seen from the opponent at (5, 0, 0), this is 1 to the right and 4 ahead. Being ahead halves
    // the speed, and being on the right gives a negative offset, to the left.
    d.ai->GiveWayToCarAt({6, 0, 4});  // the player's car just ahead and to the right
    EXPECT_FLOAT_EQ(d.ai->_avoidOtherCarSlowdown, 0.5f);
    EXPECT_FLOAT_EQ(d.ai->_avoidPathOffset, -3);
    d.engine.Frame(0.02f);
    EXPECT_NEAR(d.ai->lastInput.throttle, cruising * 0.5f, 1e-4f);
    for (int i = 0; i < 60; ++i) d.engine.Frame(0.02f);  // 1.2 s on
    EXPECT_NEAR(d.ai->lastInput.throttle, cruising, 1e-4f);
}

TEST(RaceDrivers, DashboardNeedlesMoveOnlyWithTheInteriorShown) {
    Drivers d;
    GameObject& needle = d.engine.CreateObject("Speed Needle");
    d.player->SpeedNeedle = &needle;
    d.player->SpeedNeedleRotateRange = {0, -240};     // full scale at a reading of 400
    // The reading is forward velocity times 4.6, so this gives 200, half of full scale: the needle
    // should turn half of -240, which is -120 and reads back as 240 degrees.
    d.player->io.localVelocity = {0, 0, 200 / 4.6f};  // a kilometre reading of 200
    for (int i = 0; i < 50; ++i) d.engine.Frame(0.02f);
    EXPECT_NEAR(needle.transform().LocalEulerAngles().z, 0, 1e-3f);
    d.player->interiorActive = 1;
    // Twelve seconds, because the needle eases towards its reading; the tolerance of 0.5 degrees
    // allows for the rest of the way.
    for (int i = 0; i < 600; ++i) d.engine.Frame(0.02f);
    EXPECT_NEAR(needle.transform().LocalEulerAngles().z, 360 - 120, 0.5f);
}

TEST(RaceDrivers, OnlyTouchingAnotherRaceCarMakesTheDriverGiveWay) {
    Drivers d;
    GameObject& wall = d.engine.CreateObject("Wall");
    GameObject& crate = d.engine.CreateObject("Crate");
    Rigidbody& crateBody = crate.AddComponent<Rigidbody>();
    // A child of the player's car with no CarEngine of its own, as a separate collider part would
    // be.
    GameObject& playerShell = d.engine.CreateObject("Shell", &d.player->gameObject());
    Rigidbody& playerBody = d.player->gameObject().AddComponent<Rigidbody>();
    d.engine.Frame(0.02f);

    Collision withWall;
    withWall.gameObject = &wall;
    d.ai->OnCollisionStay(withWall);
    Collision withCrate;
    withCrate.gameObject = &crate;
    // The crate has a body but no CarEngine, so having a Rigidbody is not enough to make the
    // driver give way.
    withCrate.rigidbody = &crateBody;
    d.ai->OnCollisionStay(withCrate);
    EXPECT_EQ(d.ai->_avoidOtherCarTime, 0);

    // The player's car (its body, touched through a child collider) lies to the left.
    Collision withCar;
    withCar.gameObject = &playerShell;
    // The touched object is only the shell, so the driver has to reach the car through the body.
    withCar.rigidbody = &playerBody;
    d.ai->OnCollisionStay(withCar);
    // The field holds the game time at which giving way ends, not a duration.
    EXPECT_FLOAT_EQ(d.ai->_avoidOtherCarTime, static_cast<float>(d.engine.time().time) + 1);
    EXPECT_FLOAT_EQ(d.ai->_avoidOtherCarSlowdown, 1);  // level with us, not ahead
    EXPECT_FLOAT_EQ(d.ai->_avoidPathOffset, 3);        // step right, away from it
}

}  // namespace
}  // namespace sl
