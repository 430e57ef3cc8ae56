/*
 * Checks the follow camera, the engine, wind and brake sound levels, hit strength and the sizing
 * of the camera to a car. The camera tests write a speed into the vehicle's body reading and call
 * Follow themselves, so no engine frame runs and each test picks its own time step. Follow eases
 * towards its targets, so most checks come after hundreds of calls and the camera's state carries
 * over from one Drive to the next. The sound and hit tests need only plain values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_camera_config.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_sounds.h"

namespace sl {
namespace {

class CameraRig : public ::testing::Test {
  protected:
    void SetUp() override {
        TheManager::menu = false;
        TheManager::driftMode = false;
        car = &engine.CreateObject("Car");
        vc = &car->AddComponent<VehicleController>();
        GameObject& rig = engine.CreateObject("Rig");
        GameObject& pivot = engine.CreateObject("Pivot", &rig);
        Camera& c = pivot.AddComponent<Camera>();
        cam = &rig.AddComponent<VehicleCamera>();
        cam->cam = c;
        cam->pivot = pivot;
        // Comes last, once the rig has its camera, its pivot and a car to follow.
        cam->SetPlayerCar(*car);
    }
    // Takes km/h and stores m/s, the unit of the body reading. The speed stays set after the call.
    void Drive(float kmh, int frames, float dt = 1.0f / 60) {
        vc->bodyReading.forwardSpeed = kmh / 3.6f;
        for (int i = 0; i < frames; ++i) cam->Follow(dt);
    }
    Engine engine;
    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
    VehicleCamera* cam = nullptr;
};

TEST_F(CameraRig, FieldOfViewFollowsSpeed) {
    struct Case {
        float kmh, fov;
    };
    // The target rises in a straight line from 50 at standstill to 60 at 150 km/h, so 75 gives 55,
    // and 220 shows the upper limit. 600 frames are ten seconds, which lets the real field of view
    // catch up with its target; it gets the wider tolerance for that reason.
    for (Case c : {Case{0, 50}, Case{75, 55}, Case{150, 60}, Case{220, 60}}) {
        Drive(c.kmh, 600);
        EXPECT_NEAR(cam->targetFieldOfView, c.fov, 0.01f) << c.kmh;
        EXPECT_NEAR(cam->cam->fieldOfView, c.fov, 0.05f) << c.kmh;
    }
    cam->SetBoostFieldOfView(true);
    Drive(150, 600);
    EXPECT_NEAR(cam->targetFieldOfView, 69, 0.01f);
    cam->SetBoostFieldOfView(false);
    // Switching the boost off must give back the exact limits, or each boost would leave the view
    // a little wider.
    EXPECT_FLOAT_EQ(cam->TPSMinimumFOV, 50);
    EXPECT_FLOAT_EQ(cam->TPSMaximumFOV, 60);
}

TEST_F(CameraRig, ReversingFastSwingsRoundSlowStaysBehind) {
    Drive(-5, 600);
    EXPECT_LT(cam->transform().Position().z, -1);  // behind the car's rear (car faces +z)
    Drive(-15, 900);
    EXPECT_GT(cam->transform().Position().z, 1);  // looking back along the path
    // Yaw may settle on either side of 180, or be reported near 360 when it is close to 0. Taking
    // the smaller of yaw and 360 − yaw turns it into the angle away from straight ahead, so 179.5
    // and 180.5 both pass.
    EXPECT_NEAR(std::fmin(cam->yaw(), 360 - cam->yaw()), 180, 1);
    Drive(30, 900);
    EXPECT_LT(cam->transform().Position().z, -1);
}

TEST_F(CameraRig, LongFramesZeroFramesAndBrokenReadingsStayFinite) {
    vc->bodyReading.forwardSpeed = NAN;
    vc->acceleration = INFINITY;
    // Broken speed, acceleration and time steps come together here. One NaN kept in the smoothed
    // state would spoil all later frames, so the checks wait until good readings have followed.
    for (float dt : {0.0f, -1.0f, NAN, 5.0f, 1e6f}) cam->Follow(dt);
    vc->bodyReading.forwardSpeed = 30;
    vc->acceleration = 50;
    for (int i = 0; i < 20; ++i) cam->Follow(2.0f);
    CollisionHit hit;
    // The square of 1e30 does not fit a float, so a plain length of this velocity would come out
    // infinite.
    hit.relativeVelocity = Vec3(0, 0, 1e30f);
    hit.contacts.push_back({Vec3(0), Vec3(0, 0, 1)});
    cam->Collision(hit);
    cam->Follow(0.5f);
    const Vec3 p = cam->transform().Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(cam->cam->fieldOfView));
    // Hard acceleration trails the camera at most 1.7 × the distance.
    const Vec3 d = p - car->transform().Position();
    // Only the horizontal distance counts; the camera's height is left out of the bound.
    EXPECT_LE(std::hypot(d.x, d.z), 1.7f * cam->TPSDistance + 1e-3f);
}

// The pitch targets fit 0.75 + rpm / 7000, capped at 1.75: 3500 rpm gives 0.75 + 0.5 = 1.25.
TEST(EngineSound, PitchTargetsAndVolumes) {
    const EngineSoundTuning t;
    EXPECT_FLOAT_EQ(EngineSoundPitchTarget(t, 3500), 1.25f);
    EXPECT_FLOAT_EQ(EngineSoundPitchTarget(t, 7000), 1.75f);
    EXPECT_FLOAT_EQ(EngineSoundPitchTarget(t, 9000), 1.75f);  // whatever the red line

    EngineLayers l;
    StepEngineLayers(l, t, true, 1, 7000, 8000, 0.02f);  // k = 1: at the target at once
    EXPECT_TRUE(l.on.playing && l.off.playing && l.idle.playing);
    EXPECT_FLOAT_EQ(l.on.pitch, 1.75f);
    EXPECT_FLOAT_EQ(l.on.volume, t.maxEngineSoundVolume);
    EXPECT_FLOAT_EQ(l.off.volume, t.minEngineSoundVolume);
    EXPECT_FLOAT_EQ(l.idle.volume, 0);  // silent from half the red line

    // At this step length the layers reach their targets in one call, so the stopped engine falls
    // silent immediately.
    StepEngineLayers(l, t, false, 0, 0, 8000, 0.02f);
    EXPECT_FALSE(l.on.playing || l.off.playing || l.idle.playing);
}

// Shorter steps only come closer to silence with each call, so a layer has to stop at some small
// remainder rather than at exactly zero. The limit on updates turns a sound that never stops into
// a failed check instead of a hang.
TEST(EngineSound, StoppedEngineFallsSilentAtAnyPhysicsStep) {
    const EngineSoundTuning t;
    for (float step : {0.02f, 0.016f, 0.01f, 0.005f, 0.001f}) {
        EngineLayers l;
        StepEngineLayers(l, t, true, 0, 1000, 7000, 0.02f);
        int updates = 0;
        while (l.on.playing && updates < 100000) {
            StepEngineLayers(l, t, false, 0, 0, 7000, step);
            ++updates;
        }
        EXPECT_FALSE(l.on.playing) << step;
    }
}

TEST(EngineSound, WindAndBrake) {
    // Volume grows with speed up to the given maximum: 150 gives half of 0.2, and 600 is held at
    // 0.2.
    EXPECT_FLOAT_EQ(WindVolume(150, 0.2f), 0.1f);
    EXPECT_FLOAT_EQ(WindVolume(600, 0.2f), 0.2f);
    EXPECT_FLOAT_EQ(BrakeVolume(2000, 2000, 2000, 100, 1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(BrakeVolume(2000, 2000, 2000, 0, 1, 0.5f), 0);  // standing still
    EXPECT_FLOAT_EQ(BrakeVolume(2000, 2000, 2000, 100, -1, 0.5f), 0);
    EXPECT_FLOAT_EQ(BrakeVolume(2000, 2000, 0, 100, 1, 0.5f), 0);  // no brake tuning: no NaN
}

// Both hits have a speed of 20 straight along the contact normal. Only the angle between normal
// and up axis differs: at right angles the full 20 counts, in line with it nothing does, so a hard
// landing is no crash.
TEST(Hit, StrengthWeighsDownHitsAlongTheUpAxis) {
    const HitStrength front = MeasureHit(Vec3(0, 0, -20), Vec3(0, 0, 1), kVecUp);
    EXPECT_FLOAT_EQ(front.strength, 20);
    const HitStrength landing = MeasureHit(Vec3(0, -20, 0), Vec3(0, 1, 0), kVecUp);
    EXPECT_FLOAT_EQ(landing.strength, 0);
}

TEST(CameraConfig, SizesTheCameraToTheCar) {
    Engine engine;
    GameObject& car = engine.CreateObject("Car");
    // Turned by 90°, the 1.8 wide and 4 long body would show its length sideways along the world
    // axes, so the result is right only if the measuring allows for the car's rotation.
    car.transform().SetEulerAngles(Vec3(0, 90, 0));
    GameObject& body = engine.CreateObject("Body", &car);
    body.AddComponent<MeshFilter>(Mesh::Box(Vec3(1.8f, 1.2f, 4)));
    body.AddComponent<MeshRenderer>();
    VehicleCameraConfig& cfg = car.AddComponent<VehicleCameraConfig>();
    cfg.Measure();
    EXPECT_NEAR(cfg.distance, 2.4f, 1e-4f);
    EXPECT_NEAR(cfg.height, 1, 1e-4f);
    EXPECT_NEAR(car.transform().EulerAngles().y, 90, 1e-3f);  // rotation given back
    VehicleCamera& cam = engine.CreateObject("Rig").AddComponent<VehicleCamera>();
    cfg.SetCameraSettings(&cam);
    EXPECT_FLOAT_EQ(cam.TPSDistance, cfg.distance);
    EXPECT_FLOAT_EQ(cam.TPSHeight, 1);
}

// Turning the car without driving must leave the camera's yaw alone, a crawl may move it by a few
// degrees, and at 60 km/h it comes round to the car's 90°. The damping setting must still read 5
// at the end.
TEST_F(CameraRig, AtACrawlTheCameraKeepsItsYawAndFromFortyItFollowsFully) {
    Drive(0, 300);
    car->transform().SetEulerAngles(Vec3(0, 90, 0));  // the car turns on the spot
    Drive(0, 60);
    EXPECT_NEAR(cam->yaw(), 0, 1e-3f);
    Drive(0.5f, 60);  // a crawl hardly turns it
    EXPECT_LT(cam->yaw(), 5);
    Drive(60, 300);
    EXPECT_NEAR(cam->yaw(), 90, 0.5f);
    EXPECT_FLOAT_EQ(cam->TPSRotationDamping, 5);
}

}  // namespace
}  // namespace sl
