#include <gtest/gtest.h>

#include <cmath>

#include "race/ai_driver.h"
#include "race/car_engine_model.h"

namespace sl {
namespace {

AiTargetPose TargetAt(float degreesRight, float distance) {
    AiTargetPose t;
    const float r = degreesRight * kDeg2Rad;
    t.position = {std::sin(r) * distance, 0, std::cos(r) * distance};
    return t;
}

AiCarState Car(float speedReading, float signedSpeed) {
    AiCarState c;
    c.currentSpeed = speedReading;
    c.forwardSpeed = signedSpeed;
    return c;
}

TEST(AiDriver, CautionSetsTheDesiredSpeed) {
    AiDriverSettings s;  // TargetDistance, max distance 100, top speed 180
    const AiGiveWay none;
    EXPECT_FLOAT_EQ(DecideAiInput(s, none, 7, Car(0, 0), TargetAt(0, 50), 0).desiredSpeed, 94.5f);
    EXPECT_FLOAT_EQ(DecideAiInput(s, none, 7, Car(0, 0), TargetAt(0, 150), 0).desiredSpeed, 180);
    // Spinning hard is as cautious as being at the target.
    AiCarState spinning = Car(0, 0);
    spinning.angularVelocity = {0, 2, 0};  // 2 rad/s × 30 > 50
    EXPECT_FLOAT_EQ(DecideAiInput(s, none, 7, spinning, TargetAt(0, 150), 0).desiredSpeed, 9);

    // Heading against the target's facing: cautious in proportion, unless the angle is off.
    AiDriverSettings dir;
    dir._brakeCondition = BrakeCondition::TargetDirectionDiference;
    AiTargetPose behind = TargetAt(0, 150);
    behind.forward = {1, 0, 0};  // 90° off our heading: full caution at 50°
    EXPECT_FLOAT_EQ(DecideAiInput(dir, none, 7, Car(0, 0), behind, 0).desiredSpeed, 9);
    dir._cautiousMaxAngle = 0;
    EXPECT_FLOAT_EQ(DecideAiInput(dir, none, 7, spinning, behind, 0).desiredSpeed, 180);
    AiDriverSettings never;
    never._brakeCondition = BrakeCondition::NeverBrake;
    EXPECT_FLOAT_EQ(DecideAiInput(never, none, 7, spinning, TargetAt(0, 1), 0).desiredSpeed, 180);
}

TEST(AiDriver, PedalBrakesWhenTooFastAndDrivesWhenTooSlow) {
    AiDriverSettings s;
    for (double t : {0.0, 3.3, 12.7}) {
        // Desired 94.5 at speed 100: full brake, scaled by the 0.9..1 noise factor.
        DriverInput over = DecideAiInput(s, {}, 7, Car(100, 100), TargetAt(0, 50), t).control;
        EXPECT_EQ(over.throttle, 0);
        EXPECT_GE(over.brake, 0.9f);
        EXPECT_LE(over.brake, 1.0f);
        // 10 short of 94.5 × 0.04 = 0.4 of throttle, times the same factor.
        DriverInput under = DecideAiInput(s, {}, 7, Car(84.5f, 84.5f), TargetAt(0, 50), t).control;
        EXPECT_EQ(under.brake, 0);
        EXPECT_GE(under.throttle, 0.36f - 1e-5f);
        EXPECT_LE(under.throttle, 0.4f + 1e-5f);
        EXPECT_EQ(under.handbrake, 0);
    }
}

TEST(AiDriver, SteersAtTheTargetAndFlipsWhenReversing) {
    AiDriverSettings s;
    s._lateralWanderDistance = 0;  // aim exactly at the target
    struct Case {
        float angle, readingSpeed, signedSpeed, steer;
    };
    const Case cases[] = {
        {0, 30, 30, 0},
        {10, 30, 30, 0.5f},
        {20, 30, 30, 1},
        {-45, 30, 30, -1},
        {10, 0, 0, 0.5f},
        // Rolling backwards: the reading is still positive, the signed speed is not.
        {10, 8, -8, -0.5f},
        {-30, 8, -8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        AiDecision d =
            DecideAiInput(s, {}, 7, Car(c.readingSpeed, c.signedSpeed), TargetAt(c.angle, 40), 1);
        EXPECT_NEAR(d.control.steer, c.steer, 1e-4f);
    }
    // The target's own heading turns with the car: a car facing +x steers left at a target ahead of
    // the world but to its left.
    AiCarState turned = Car(30, 30);
    turned.rotation = AngleAxis(90, kVecUp);
    EXPECT_NEAR(DecideAiInput(s, {}, 7, turned, TargetAt(0, 40), 1).control.steer, -1, 1e-4f);
}

TEST(AiDriver, GivesWayForOneSecondAfterTouchingACarAhead) {
    AiDriverSettings s;
    AiCarState me = Car(50, 50);
    // A car ahead and to the right: half speed, step 3 units to the left, for 1 s.
    AiGiveWay g = GiveWayTo(s, me, {1, 0, 4}, 10.0);
    EXPECT_FLOAT_EQ(g._avoidOtherCarTime, 11);
    EXPECT_FLOAT_EQ(g._avoidOtherCarSlowdown, 0.5f);
    EXPECT_FLOAT_EQ(g._avoidPathOffset, -3);
    // Behind and to the left: full speed, step right.
    AiGiveWay behind = GiveWayTo(s, me, {-2, 0, -4}, 10.0);
    EXPECT_FLOAT_EQ(behind._avoidOtherCarSlowdown, 1);
    EXPECT_FLOAT_EQ(behind._avoidPathOffset, 3);
    // On top of us (no direction): treated as ahead.
    EXPECT_FLOAT_EQ(GiveWayTo(s, me, me.position, 10.0)._avoidOtherCarSlowdown, 0.5f);

    const AiTargetPose target = TargetAt(0, 150);
    const AiDecision during = DecideAiInput(s, g, 7, me, target, 10.5);
    EXPECT_FLOAT_EQ(during.desiredSpeed, 90);
    EXPECT_LT(during.targetAngle, 0);  // aiming 3 units left of the target
    EXPECT_NEAR(std::tan(-during.targetAngle * kDeg2Rad) * 150, 3, 1e-3f);
    EXPECT_FLOAT_EQ(DecideAiInput(s, g, 7, me, target, 11.0).desiredSpeed, 180);
}

// A car in the lane ahead that we are catching moves the aim beside it (on the side we are
// already on); one too close to steer round caps the speed at its own; a faster car ahead, a
// car in the next lane or one behind change nothing.
TEST(AiDriver, SteersRoundACarInTheWay) {
    AiCarState me = Car(15 * kMphPerMps, 15 * kMphPerMps);
    me.velocity = {0, 0, 15};  // m/s, straight up the lane
    const Vec3 aim{0, 0, 40};
    struct Case {
        const char* what;
        AiOtherCar other;
        bool active;
        float aimSide;  // sign of the new aim's x (0: unchanged)
        bool capped;
    };
    const Case cases[] = {
        {"stopped car ahead, a little to the left", {{-0.5f, 0, 25}, {0, 0, 0}}, true, 1, false},
        {"stopped car ahead, a little to the right", {{0.5f, 0, 25}, {0, 0, 0}}, true, -1, false},
        {"stopped car just ahead", {{-0.5f, 0, 8}, {0, 0, 0}}, true, 1, true},
        {"alongside on the right", {{1.8f, 0, 0}, {0, 0, 15}}, true, -1, false},
        {"faster car ahead", {{0, 0, 20}, {0, 0, 20}}, false, 0, false},
        {"stopped car in the next lane", {{3.5f, 0, 20}, {0, 0, 0}}, false, 0, false},
        {"stopped car beyond sight", {{0, 0, 60}, {0, 0, 0}}, false, 0, false},
        {"car behind", {{0, 0, -8}, {0, 0, 20}}, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AiOtherCar others[] = {c.other};
        const AiAvoidance a = AvoidCarsInTheWay(me, aim, others);
        EXPECT_EQ(a.active, c.active);
        if (!a.active) continue;
        EXPECT_EQ(a.aim.x > 0 ? 1.0f : -1.0f, c.aimSide);
        EXPECT_GE(std::abs(a.aim.x - c.other.position.x), 2.9f);  // passes clear of it
        EXPECT_EQ(a.capped, c.capped);
        if (a.capped) {
            EXPECT_FLOAT_EQ(a.maxSpeed, 0);
        }
    }
    // Off our heading but on the line to the aim point: still in the way.
    const AiOtherCar onTheWay[] = {{{4, 0, 10}, {0, 0, 0}}};
    EXPECT_TRUE(AvoidCarsInTheWay(me, {10, 0, 20}, onTheWay).active);
    EXPECT_FALSE(AvoidCarsInTheWay(me, {-10, 0, 20}, onTheWay).active);

    // Standing nose to tail behind a stopped car: it backs away to make room to steer out.
    AiCarState stuck = Car(0, 0);
    const AiOtherCar touching[] = {{{0.2f, 0, 4.8f}, {0, 0, 0}}};
    const AiAvoidance back = AvoidCarsInTheWay(stuck, aim, touching);
    EXPECT_TRUE(back.capped);
    EXPECT_LT(back.maxSpeed, 0);
    AiDriverSettings plain;
    EXPECT_GT(DecideAiInput(plain, {}, 7, stuck, TargetAt(0, 40), 1, touching).control.brake, 0.8f);

    // Through the driver: the stopped car just ahead brakes it.
    AiDriverSettings s;
    s._lateralWanderDistance = 0;
    const AiOtherCar close[] = {{{-0.5f, 0, 8}, {0, 0, 0}}};
    const AiDecision d = DecideAiInput(s, {}, 7, me, TargetAt(0, 40), 1, close);
    EXPECT_GT(d.control.brake, 0.8f);
    EXPECT_GT(d.targetAngle, 10);  // and steers right, round it
}

TEST(AiDriver, ReachingTheTargetOnlyCountsWhenAsked) {
    AiDriverSettings s;
    s._lateralWanderDistance = 0;
    EXPECT_FALSE(DecideAiInput(s, {}, 7, Car(0, 0), TargetAt(0, 1), 0).reachedTarget);
    s._StopWhenTargetReached = true;
    EXPECT_TRUE(DecideAiInput(s, {}, 7, Car(0, 0), TargetAt(0, 1), 0).reachedTarget);
    EXPECT_FALSE(DecideAiInput(s, {}, 7, Car(0, 0), TargetAt(0, 3), 0).reachedTarget);
}

}  // namespace
}  // namespace sl
