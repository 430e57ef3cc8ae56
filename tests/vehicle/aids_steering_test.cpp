/*
 * Checks the driving aids, brake and drive torques and steering as free functions on plain
 * structs, with no engine or vehicle. Inputs go in as numbers, and results come back as return
 * values or as fields of DrivingAids and SteeringModel. Those two structs carry state from call to
 * call, so within a test the order of the calls is often part of what is checked. Many cases sit
 * on either side of a threshold or feed in zero, negative or NaN values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vehicle/driving_aids.h"
#include "vehicle/steering.h"
#include "vehicle/wheel_torques.h"

namespace sl {
namespace {

// The expected values fit a cut of |slip| × strength × 1000: slip 0.9 at strength 1 leaves 100 of
// 1000, while at strength 3 the cut of 2700 is held where the torque reaches zero. TCSAct reports
// only cuts made for wheelspin, so braking slip lowers the torque without setting it.
TEST(TractionControl, CutsOnWheelspinAndNeverReversesTheDrive) {
    struct Case {
        float torque, rpm, slip, strength, engineTorque, expected;
        bool acts;
    } cases[] = {
        {1000, 500, 0.5f, 1, 2000, 500, true},    // half the torque off at slip 0.5
        {1000, 500, 0.2f, 1, 2000, 1000, false},  // small spin: untouched
        {1000, 500, -0.3f, 1, 2000, 700, false},  // braking slip trims it
        {1000, 99, 0.9f, 1, 2000, 1000, false},   // below 100 rpm: off
        {1000, -500, 0.9f, 1, 2000, 100, true},   // either direction of turning
        {1000, 500, 0.9f, 3, 2000, 0, true},      // strong setting: down to zero, not past
        {1000, 500, -1.0f, 3, 2000, 0, false},    // and the same on a locked wheel
        {-800, 500, 0.9f, 3, 2000, 0, true},      // a negative drive is cut towards zero
        {1000, 500, NAN, 1, 2000, 1000, false},
    };
    for (const auto& c : cases) {
        // A fresh struct for each case, so that TCSAct cannot carry over from the one before.
        DrivingAids a;
        a.TCSStrength = c.strength;
        float t = ApplyTractionControl(a, c.torque, c.rpm, c.slip, c.engineTorque);
        EXPECT_NEAR(t, c.expected, 1e-3f) << c.torque << " slip " << c.slip;
        EXPECT_EQ(a.TCSAct, c.acts) << c.slip;
        // The product is negative only if the result points against the requested drive, which
        // covers forward and reverse torque in one check; a result of zero passes.
        EXPECT_GE(t * c.torque, 0.0f) << "sign flipped";
    }
    DrivingAids off;
    off.TCS = false;
    EXPECT_EQ(ApplyTractionControl(off, 1000, 500, 0.9f, 2000), 1000);
}

// The release depends on the slip of the current call alone: -0.4 drops the torque to 0, and the
// next call at -0.3 gives all 6000 back and clears ABSAct. A pulled handbrake, the last argument,
// keeps the brake on even at -0.9.
TEST(AntiLock, LetsGoOfALockingWheelForOneFrame) {
    DrivingAids a;
    EXPECT_EQ(ApplyAntiLock(a, 6000, -0.4f, 0), 0);
    EXPECT_TRUE(a.ABSAct);
    EXPECT_EQ(ApplyAntiLock(a, 6000, -0.3f, 0), 6000);
    EXPECT_FALSE(a.ABSAct);
    EXPECT_EQ(ApplyAntiLock(a, 6000, -0.9f, 0.5f), 6000);  // handbrake pulled
    EXPECT_EQ(ApplyAntiLock(a, 0, -0.9f, 0), 0);
    EXPECT_FALSE(a.ABSAct);  // no brake, nothing to let go of
    a.ABS = false;
    EXPECT_EQ(ApplyAntiLock(a, 6000, -0.9f, 0), 6000);
}

TEST(Stability, OverAndUnderSteeringFromAxleSlips) {
    DrivingAids a;
    UpdateStability(a, 0.1f, 0.2f, 0.0f, 0.05f);
    EXPECT_TRUE(a.overSteering);
    EXPECT_FALSE(a.underSteering);
    EXPECT_TRUE(a.ESPAct);
    UpdateStability(a, 0.1f, 0.1f, -0.2f, -0.1f);
    EXPECT_FALSE(a.overSteering);
    EXPECT_TRUE(a.underSteering);
    UpdateStability(a, 0.1f, 0.1f, 0.1f, 0.1f);
    EXPECT_FALSE(a.ESPAct);
    // A NaN reading must not stay in the stored slip, since the stability brake multiplies by it.
    UpdateStability(a, NAN, 0, 0, 0);
    EXPECT_EQ(a.frontSlip, 0);
}

TEST(Brakes, PedalHandbrakeAndStabilityBrake) {
    DrivingAids a;
    a.ESP = false;
    // Distinct odd values, so that a front torque carried over from the previous step can be told
    // from a computed one.
    WheelBrakes prev{11, 12, 0, 0};
    WheelBrakes pedal = BrakeTorques(6000, 1, 0, prev, a);
    EXPECT_EQ(pedal.frontLeft, 6000);
    // The pedal gives the rear wheels half of the front torque.
    EXPECT_EQ(pedal.rearRight, 3000);
    WheelBrakes hand = BrakeTorques(6000, 1, 1, prev, a);
    // The handbrake gives the rear wheels 1.5 × 6000 = 9000 and takes precedence over the pedal,
    // which is also fully pressed here.
    EXPECT_EQ(hand.rearLeft, 9000);
    EXPECT_EQ(hand.frontLeft, 11);  // front wheels keep what they had
    EXPECT_EQ(hand.frontRight, 12);

    a.ESP = true;
    a.underSteering = true;
    a.frontSlip = 0.4f;
    WheelBrakes esp = BrakeTorques(6000, 0, 0, prev, a);
    EXPECT_EQ(esp.rearLeft, 0);
    // The stability brake works on one wheel, with a quarter of the brake torque times the slip:
    // 6000 × 0.25 × 0.4 = 600. Under-steering with positive front slip picks the rear right wheel.
    EXPECT_NEAR(esp.rearRight, 6000 * 0.25f * 0.4f, 1e-2f);
    a.underSteering = false;
    a.overSteering = true;
    a.rearSlip = -0.4f;
    esp = BrakeTorques(6000, 0, 0, prev, a);
    // Over-steering brakes a front wheel instead, and the negative rear slip picks the left one.
    EXPECT_NEAR(esp.frontLeft, 600, 1e-2f);
    EXPECT_EQ(esp.frontRight, 0);
}

// The last argument is the rear share in per cent and counts only for BIASED: 70 sends 700 of 1000
// to the rear, while AWD stays at half and half even with 100.
TEST(Drive, TorqueSplitByWheelType) {
    EXPECT_EQ(MotorTorqueSplit(WheelType::AWD, 1000, 100).front, 500);
    EXPECT_EQ(MotorTorqueSplit(WheelType::AWD, 1000, 100).rear, 500);
    EXPECT_EQ(MotorTorqueSplit(WheelType::RWD, 1000, 0).front, 0);
    EXPECT_EQ(MotorTorqueSplit(WheelType::FWD, 1000, 0).front, 1000);
    AxleTorque b = MotorTorqueSplit(WheelType::BIASED, 1000, 70);
    EXPECT_NEAR(b.front, 300, 1e-3f);
    EXPECT_NEAR(b.rear, 700, 1e-3f);
    EXPECT_EQ(MotorTorqueSplit(WheelType::BIASED, 1000, 250).front, 0);  // held at 100 %
}

TEST(Drive, NoWheelTorqueAboveTopSpeedOrWithTheEngineOff) {
    MotorTorqueInputs in;
    in.speedKmh = 100;
    in.maxspeedKmh = 220;
    in.engineRunning = true;
    in.effectiveGas = 1;
    in.curveFactor = 2;
    in.direction = -1;
    // 500 × full gas × curve factor 2 × direction -1 = -1000. Half a clutch below halves it, since
    // clutchInput 1 means fully open.
    EXPECT_FLOAT_EQ(WheelMotorTorque(500, in), -1000);
    in.clutchInput = 0.5f;
    EXPECT_FLOAT_EQ(WheelMotorTorque(500, in), -500);
    in.speedKmh = 221;
    EXPECT_EQ(WheelMotorTorque(500, in), 0);
    in.speedKmh = 100;
    in.engineRunning = false;
    EXPECT_EQ(WheelMotorTorque(500, in), 0);
}

// The size is the product of the last two arguments, 36 × 10 = 360, and the sign opposes the last
// one. It takes a pedal above 0.4 and a forward gear.
TEST(Drive, BrakingPushActsAgainstTheDirectionOfTravel) {
    EXPECT_FLOAT_EQ(BrakingPushForce(1, 1, 36, 10), -360);
    EXPECT_FLOAT_EQ(BrakingPushForce(1, 1, 36, -10), 360);  // rolling back in a forward gear
    EXPECT_EQ(BrakingPushForce(0.4f, 1, 36, 10), 0);
    EXPECT_EQ(BrakingPushForce(1, -1, 36, -10), 0);  // reversing: the pedal drives
    EXPECT_EQ(BrakingPushForce(1, 1, 0, 0), 0);
}

// The lock falls in a straight line from 40° at standstill to 15° at 100 km/h: at 50 it is 40 −
// 0.5 × 25 = 27.5. Outside that range it stays at the nearer end.
TEST(Steering, LockBySpeed) {
    SteeringModel s;
    const struct {
        float speed, lock;
    } table[] = {{0, 40}, {50, 27.5f}, {100, 15}, {200, 15}, {-5, 40}};
    for (const auto& t : table) {
        UpdateSteeringLock(s, t.speed);
        EXPECT_NEAR(s.steerAngle, t.lock, 1e-4f) << t.speed;
    }
    s._steerInput = 1;
    UpdateSteeringLock(s, 200);
    EXPECT_NEAR(FrontWheelSteerAngle(s, 3), 15, 1e-4f);
    s.highspeedsteerAngleAtspeed = 0;  // a tuning of 0 km/h: no division by zero
    UpdateSteeringLock(s, 0);
    EXPECT_EQ(s.steerAngle, 40);
    UpdateSteeringLock(s, 10);
    EXPECT_EQ(s.steerAngle, 15);
}

TEST(Steering, CounterSteerOnlyInForwardGearsAboveFirstAndWithinTheLock) {
    SteeringModel s;
    s._steerInput = 0.5f;
    s.driftAngle = 0.8f;
    // 0.5 × 40 = 20. With counter-steering the drift angle is added to the input first: (0.5 +
    // 0.8) × 40 = 52, which is held at 40.
    EXPECT_NEAR(FrontWheelSteerAngle(s, 0), 20, 1e-4f);  // gear 0 (and reverse): no drift angle
    EXPECT_NEAR(FrontWheelSteerAngle(s, 2), 40, 1e-4f);  // 1.3 × 40 held at the lock
    s.applyCounterSteering = false;
    EXPECT_NEAR(FrontWheelSteerAngle(s, 2), 20, 1e-4f);
}

TEST(Steering, SmoothingLimitsTurningInBySpeed) {
    SteeringModel s;
    s.steerAngleSensitivityAdjuster = true;
    SmoothSteering(s, 1, 60);
    // A single call at 60 km/h lets the input move only 0.05 from 0, although full lock is asked
    // for.
    EXPECT_NEAR(s._steerInput, 0.05f, 1e-6f);
    SmoothSteering(s, 0.01f, 60);  // easing off follows at once
    EXPECT_EQ(s._steerInput, 0.01f);
    SmoothSteering(s, 1, 0);  // at a standstill: at once
    EXPECT_EQ(s._steerInput, 1);
}

TEST(Steering, DriftNeedsTwoStepsOfSlip) {
    SteeringModel s;
    UpdateDriftVariables(s, 0.4f, 50);
    EXPECT_TRUE(s.driftingNow);
    EXPECT_EQ(s.driftAngle, 0);  // not drifting at the previous step
    UpdateDriftVariables(s, 0.4f, 50);
    EXPECT_NEAR(s.driftAngle, 0.3f, 1e-6f);
    UpdateDriftVariables(s, 0.1f, 50);
    EXPECT_FALSE(s.driftingNow);
    UpdateDriftVariables(s, 0.4f, 0.5f);
    // Two calls again, because a single one would leave the drift angle at 0 at any speed; only
    // the second shows that the low speed is the reason.
    UpdateDriftVariables(s, 0.4f, 0.5f);
    EXPECT_EQ(s.driftAngle, 0);  // standing still
}

}  // namespace
}  // namespace sl
