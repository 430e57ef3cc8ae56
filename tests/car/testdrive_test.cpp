// The test drive scene: the current car on the lot, the chase camera behind it, and a run over
// the ramp that lands on the wheels.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/lens_flare.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "scenes/registry.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"
#include "wheels/physics_adapter.h"

namespace sl {
namespace {

struct TestDrive {
    TestDrive() : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
        InstallGame(engine);
        EXPECT_TRUE(engine.scenes().LoadSceneNow("testdrive"));
    }
    ~TestDrive() { TheManager::ResetForTests(); }
    void Seconds(float s) {
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) engine.Frame(1.0f / 60);
    }
    Engine engine;
};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(TestDriveScene, FirstCarStandsOnTheLotWithTheCameraBehind) {
    TestDrive t;
    // A fresh store drives the first car of the catalogue and gets its first record.
    EXPECT_EQ(t.engine.prefs().getString("CurrentCarID"), "130");
    EXPECT_TRUE(t.engine.prefs().hasKey("130CurrentRimID"));
    ASSERT_TRUE(TheManager::vehicleController);
    t.Seconds(2);
    VehicleController& vc = *TheManager::vehicleController;
    EXPECT_TRUE(vc.engineRunning);
    for (const auto& w : vc.allWheelColliders) EXPECT_TRUE(w->isGrounded());
    const Vec3 car = vc.transform().Position();
    const Vec3 cam = TheManager::vehicleCamera->transform().Position();
    EXPECT_LT(cam.z, car.z - 3);  // behind: the car faces +z
    EXPECT_GT(cam.y, car.y + 0.5f);
    // The controls drive it.
    t.engine.controls().Set("gas", 1);
    t.Seconds(3);
    EXPECT_GT(vc.speed, 20);
    // The read-out shows what the car does.
    GameObject* readout = t.engine.Find("TestDriveHud/Readout");
    ASSERT_NE(readout, nullptr);
    const std::string shown = readout->GetComponent<Text>()->text;
    EXPECT_EQ(shown.rfind(FormatNumber(vc.speed, "0") + " km/h   gear ", 0), 0u) << shown;
    t.engine.controls().Set("gas", 0);
    t.engine.controls().Set("brake", 1);
    t.Seconds(0.1f);
    EXPECT_GT(vc.brakeInput, 0.9f);
    EXPECT_TRUE(TheManager::brakeLensFlares.front()->enabled());
}

// A gear key tapped between two frames (as a quick press arrives at a low frame rate) still
// asks for the next gear, once.
TEST(TestDriveScene, QuickTapOfTheGearKeysChangesGear) {
    TestDrive t;
    t.Seconds(2);
    VehicleController& vc = *TheManager::vehicleController;
    for (const char* key : {"e", "q"}) {
        SCOPED_TRACE(key);
        t.Seconds(1);  // any earlier change has finished
        ASSERT_FALSE(vc.changingGear);
        const int wanted = vc.currentGear + (key[0] == 'e' ? 1 : -1);
        t.engine.input().SetKey(key, true);
        t.engine.input().SetKey(key, false);
        t.engine.Frame(1.0f / 60);
        EXPECT_TRUE(vc.changingGear);
        EXPECT_EQ(vc.pendingGear, wanted);
    }
}

// Moves the car at once, standing still and upright.
void Teleport(VehicleController& vc, const Vec3& position) {
    BodyCommand c;
    c.teleport = BodyPose{position, QuatIdentity()};
    ApplyBody(*vc.rigidbody, c);
}

TEST(TestDriveScene, RampJumpLandsOnTheWheels) {
    TestDrive t;
    t.Seconds(1.5f);
    VehicleController& vc = *TheManager::vehicleController;
    // Line the car up in front of the ramp (x = -30, rising towards +z from z = -386).
    Teleport(vc, {-30, 0.05f, -440});
    t.engine.controls().Set("gas", 1);
    bool airborne = false;
    float minUp = 1;
    for (int i = 0; i < 60 * 12; ++i) {
        t.engine.Frame(1.0f / 60);
        bool any = false;
        for (const auto& w : vc.allWheelColliders) any = any || w->isGrounded();
        airborne = airborne || (!any && vc.transform().Position().y > 1);
        minUp = std::fmin(minUp, glm::dot(vc.transform().Up(), kVecUp));
        ASSERT_TRUE(Finite(vc.transform().Position())) << i;
    }
    EXPECT_TRUE(airborne);
    EXPECT_GT(minUp, 0.5f);
    t.engine.controls().Set("gas", 0);
    t.engine.controls().Set("brake", 1);
    t.Seconds(6);
    EXPECT_GT(glm::dot(vc.transform().Up(), kVecUp), 0.95f);
    EXPECT_LT(vc.transform().Position().y, 0.5f);
}

TEST(TestDriveScene, DirtAndGrassAreTheirGrounds) {
    TestDrive t;
    t.Seconds(1.5f);
    VehicleController& vc = *TheManager::vehicleController;
    Teleport(vc, {40, 0.1f, -420});  // the dirt patch
    t.Seconds(1);
    EXPECT_EQ(vc.RearLeftWheelCollider->reading.groundMaterial, "DirtRoad");
    EXPECT_FLOAT_EQ(vc.sandValue, 1);  // a dirt road counts as sand on every wheel
    Teleport(vc, {-80, 0.1f, -300});   // the grass
    t.Seconds(1);
    EXPECT_EQ(vc.FrontRightWheelCollider->reading.groundMaterial, "Grass");
    EXPECT_FLOAT_EQ(vc.sandValue, 0);
}

TEST(TestDriveScene, AParkedCarSleepsAndTheGasWakesIt) {
    // Nothing the car's own parts do every step (zero forces, turning its velocity, setting
    // its centre of mass, writing the same wheel inputs) may hold a parked car awake.
    TestDrive t;
    Rigidbody* rb = TheManager::carObject->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    t.Seconds(5);
    EXPECT_TRUE(rb->IsSleeping());
    const Vec3 parked = rb->position();
    t.engine.controls().Set("gas", 1.0f);
    t.Seconds(2);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(glm::length(rb->position() - parked), 2.0f);
}

}  // namespace
}  // namespace sl
