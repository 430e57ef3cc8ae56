/*
 * Checks how a complete vehicle component reacts to the game's settings by writing wheel and body
 * readings, stepping the physics by hand and looking at the commands that come out. The fixture
 * builds a car with four wheels and a ground table, and no physics world moves the car, so a
 * reading stays as the test left it until the test changes it. The static fields of TheManager are
 * shared by all tests in the process, which is why they are set before the car is made and put
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/render/particle_system.h"
#include "state/the_manager.h"
#include "vehicle/ground_content.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_rig.h"

// The game's additions on a whole vehicle component, on plain-data wheels and body.
namespace sl {
namespace {

class AdaptationRig : public ::testing::Test {
  protected:
    // Called by each test rather than by SetUp, because the drift set-up is applied while the car
    // is being made: a test must choose its TheManager flags first. All wheels start on asphalt,
    // so a test names another ground only where it matters.
    void Make() {
        GameObject& car = engine.CreateObject("Car");
        vc = &car.AddComponent<VehicleController>();
        wheels = test::AddFourWheels(engine, *vc);
        for (auto* w : wheels) w->reading.groundMaterial = "Asphalt";
        vc->groundMaterials = std::make_shared<GroundMaterials>(test::ShippedGrounds());
    }
    // Static state survives from one test to the next, so the flags that decide how the car is set
    // up get known values here, before any Make().
    void SetUp() override {
        TheManager::menu = false;
        TheManager::driftMode = false;
        TheManager::currentOffroadAbility = 1;
        TheManager::scp = nullptr;
    }
    void TearDown() override { TheManager::driftMode = false; }

    Engine engine;
    VehicleController* vc = nullptr;
    std::array<VehicleWheel*, 4> wheels{};
    // What the body was told, summed over the steps since Clear.
    BodyCommand& body() { return vc->bodyCommand; }
    // Commands add up over steps, so a test that reads a force after a second step must clear the
    // first one's share.
    void Clear() { vc->bodyCommand = {}; }
};

// No frame or physics step runs here: the clamped tuning and the drag command must already be
// there when Make() returns.
TEST_F(AdaptationRig, DriftSetUpClampsTheTuning) {
    TheManager::driftMode = true;
    Make();
    EXPECT_FLOAT_EQ(vc->highspeedsteerAngle, 40);
    EXPECT_FLOAT_EQ(vc->tractionHelperStrength, 0.5f);
    EXPECT_FLOAT_EQ(vc->gearShiftingDelay, 0.15f);
    EXPECT_FALSE(vc->ABS || vc->TCS || vc->ESP || vc->steeringHelper);
    EXPECT_TRUE(vc->tractionHelper);
    EXPECT_FLOAT_EQ(*body().drag, TheManager::defaultRigidDrag);
}

// One car goes through grass, air and a slow and a fast drift in turn, so each part starts from
// the state the previous one left.
TEST_F(AdaptationRig, GroundDecidesDragGripAndTheSlowDriftTorque) {
    Make();
    // Must be set before the first frame, since Start derives the drift torque from it: 1.3 × 1000
    // = 1300.
    vc->engineTorque = 1000;
    engine.Frame(0.0f);  // Start: the torque pair, the wheels created
    EXPECT_FLOAT_EQ(vc->driftEngineTorque, 1300);
    for (auto* w : wheels) {
        w->reading.groundMaterial = "TerrainSurface";
        // The full weight is on the second texture, which selects the grass entry and makes the
        // off-road value 1.
        w->reading.textureWeights = {0, 1, 0, 0};
    }
    vc->PhysicsStep(0.02f);
    EXPECT_FLOAT_EQ(vc->offroadValue, 1);
    EXPECT_FLOAT_EQ(*body().drag, 0.3f);
    EXPECT_FLOAT_EQ(wheels[0]->command.forwardFriction.stiffness, 0.7f);  // the grass entry
    for (auto* w : wheels) w->reading = {};                               // in the air
    vc->PhysicsStep(0.02f);
    EXPECT_FLOAT_EQ(vc->offroadValue, 0);
    EXPECT_FLOAT_EQ(*body().drag, TheManager::defaultRigidDrag);
    // Airborne wheels fall back to their own grip; 1.1 × forward on the driven rear axle.
    EXPECT_FLOAT_EQ(wheels[2]->command.forwardFriction.stiffness, 1.1f);
    EXPECT_FLOAT_EQ(wheels[0]->command.forwardFriction.stiffness, 1.0f);
    // The wheel's mass comes from the body's: 1200 / 15 = 80.
    EXPECT_FLOAT_EQ(wheels[0]->command.mass, 1200.0f / 15);

    // A slow drift takes 1.3 × the torque; a fast one the normal torque.
    for (auto* w : wheels) {
        w->reading.grounded = true;
        w->reading.sidewaysSlip = 0.4f;
    }
    // Readings are in m/s while the limit is tested in km/h: 30 still counts as slow, and 40 below
    // as fast.
    vc->bodyReading.speed = 30 / 3.6f;
    vc->PhysicsStep(0.02f);
    // The torque is checked only after a second step with the same readings, here and for the fast
    // drift.
    vc->PhysicsStep(0.02f);
    EXPECT_FLOAT_EQ(vc->engineTorque, 1300);
    vc->bodyReading.speed = 40 / 3.6f;
    vc->PhysicsStep(0.02f);
    vc->PhysicsStep(0.02f);
    EXPECT_FLOAT_EQ(vc->engineTorque, 1000);
}

// The drop is measured between the velocities of two successive steps. Going from 0 to 20 is a
// gain and reports nothing, 20 to 12 reports 8, and 12 to 5 stays quiet because no calm step came
// between.
TEST_F(AdaptationRig, SuddenStopIsReportedOnceUntilRearmed) {
    Make();
    std::vector<float> stops;
    vc->onSuddenStop = [&](float drop) { stops.push_back(drop); };
    vc->bodyReading.velocity = Vec3(0, 0, 20);
    vc->PhysicsStep(0.02f);
    vc->bodyReading.velocity = Vec3(0, 0, 12);  // -8 m/s in one step
    vc->PhysicsStep(0.02f);
    vc->bodyReading.velocity = Vec3(0, 0, 5);  // -7 again: still disarmed
    vc->PhysicsStep(0.02f);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FLOAT_EQ(stops[0], 8);
    vc->bodyReading.velocity = Vec3(0, 0, 5);  // a calm step re-arms
    vc->PhysicsStep(0.02f);
    // The velocity changes by 6 along z, but speeds are compared without their sign: 5 − 1 = 4.
    vc->bodyReading.velocity = Vec3(0, 0, -1);  // horizontal speed 1: a drop of 4 is not a crash
    vc->PhysicsStep(0.02f);
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(AdaptationRig, BurnedTyresThrowRimSparksInsteadOfSmoke) {
    Make();
    TheManager::burnedTires = true;
    GameObject& sparks = engine.CreateObject("Sparks");
    ParticleSystem& rl = sparks.AddComponent<ParticleSystem>();
    // Emission starts off, so that finding it on after the step proves the slide switched it on.
    rl.emissionEnabled = false;
    vc->rimSparkleRL = rl;
    wheels[2]->reading.sidewaysSlip = 0.6f;  // the rear left slides
    vc->PhysicsStep(0.02f);
    EXPECT_TRUE(rl.emissionEnabled);
    wheels[2]->reading.sidewaysSlip = 0;
    vc->PhysicsStep(0.02f);
    EXPECT_FALSE(rl.emissionEnabled);
    // SetUp does not reset this flag, so it has to be cleared here or later tests would run on
    // burned tyres.
    TheManager::burnedTires = false;
}

TEST_F(AdaptationRig, AirborneCarIsPushedDownUnlessTheGameSaysNo) {
    Make();
    for (auto* w : wheels) w->reading.grounded = false;
    vc->PhysicsStep(0.02f);
    // The push is 600 × 9.81 = 5886 downwards after a single step; a second step without Clear()
    // would add to it.
    EXPECT_NEAR(body().force.y, 600 * -9.81f, 1e-2f);
    Clear();
    TheManager::dontApplyDownforce = true;
    vc->PhysicsStep(0.02f);
    EXPECT_FLOAT_EQ(body().force.y, 0);
    // Back to false before the grounded case, so that the zero there comes from the wheels
    // touching the ground and not from this flag.
    TheManager::dontApplyDownforce = false;
    Clear();
    for (auto* w : wheels) w->reading.grounded = true;
    vc->PhysicsStep(0.02f);
    EXPECT_FLOAT_EQ(body().force.y, 0);
}

// A boost starts only with enough in the tank but, once running, goes on at lower amounts. The
// same 4 therefore gives a factor of 1 before the start and 2 after it.
TEST_F(AdaptationRig, WheelsGetNitrousOnlyOnTheTermsTheTankIsUsedOn) {
    Make();
    vc->useNOS = true;
    vc->fuelInput = 1;
    vc->gasInput = 1;
    vc->boostInput = 2;
    vc->NoS = 4;  // between the run and the start amounts, no boost running
    EXPECT_FLOAT_EQ(vc->EffectiveBoostNow(), 1);
    vc->NoS = 10;
    EXPECT_FLOAT_EQ(vc->EffectiveBoostNow(), 2);
    vc->PhysicsStep(0.02f);  // the boost starts and uses the tank
    EXPECT_FALSE(vc->nosSet);
    EXPECT_LT(vc->NoS, 10);
    vc->NoS = 4;  // once running it goes on down to 3
    EXPECT_FLOAT_EQ(vc->EffectiveBoostNow(), 2);
}

TEST_F(AdaptationRig, TurboSoundIsMadeOnFirstUseAndFollowsTheBoundedSpool) {
    Make();
    vc->useTurbo = true;
    // A multiplier of about 1.43 drives the spool high enough for its upper bound to matter.
    vc->turboLevelMultiplier = 20.0f / 14;
    vc->engineRPM = 7000;
    vc->PhysicsStep(0.02f);
    AudioSource* turbo = vc->audio.turbo.get();
    ASSERT_NE(turbo, nullptr);
    EXPECT_EQ(turbo->gameObject().name(), "Turbo Sound AudioSource");
    EXPECT_TRUE(turbo->highPassFilter);
    // 500 steps of 0.02 s are ten seconds, enough for boost and volume to settle. The engine speed
    // is written again before each step so that the spool is always fed 7000 rpm.
    for (int i = 0; i < 500; ++i) {
        vc->engineRPM = 7000;
        vc->PhysicsStep(0.02f);
    }
    EXPECT_LE(vc->turboBoost, kMaxTurboBoost);
    EXPECT_GT(vc->turboBoost, 20);
    // Volume is the boost's share of its maximum; the tolerance leaves room for the sound lagging
    // behind the boost.
    EXPECT_NEAR(turbo->volume, vc->turboBoost / kMaxTurboBoost, 0.05f);
}

}  // namespace
}  // namespace sl
