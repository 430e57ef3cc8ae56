// The live car: performance handed over, long and empty frames, and its sounds.
#include <gtest/gtest.h>

#include <cmath>

#include "car/car_assembly.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "car/wheel_pose_follower.h"
#include "car_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/log.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/render/projector.h"
#include "platform/tween/prepared_tween.h"
#include "platform/tween/tween_engine.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

// The levels are stored before the car is created, because the assembly reads them then and hands
// the computed values to the controller.
TEST(CarAssembly, PerformanceReachesTheLiveCar) {
    CarWorld w;
    w.prefs().setInt("130CurrentTransmissionLevel",
                     20);  // more gear-delay cut than the stock delay
    w.prefs().setInt("130CurrentTurboLevel", 3);
    w.prefs().setInt("130CurrentNitroLevel", 8);
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
    VehicleController& vc = *TheManager::vehicleController;
    EXPECT_FLOAT_EQ(vc.maxspeed, TheManager::maxSpeedToSet / 1.2f);
    // The shared delay may go below zero, but the controller must receive 0 and no negative
    // shifting time.
    EXPECT_LT(TheManager::gearDelayToSet, 0);
    EXPECT_FLOAT_EQ(vc.gearShiftingDelay, 0);
    EXPECT_TRUE(vc.useTurbo);
    EXPECT_FLOAT_EQ(vc.turboLevelMultiplier, 3.0f / 14);
    EXPECT_TRUE(vc.useNOS);
    EXPECT_EQ(vc.wheelTypeChoise, WheelType::AWD);
    EXPECT_FLOAT_EQ(vc.maxEngineSoundVolume, 1);
    vc.NoS = 12;
    TheManager::RefillNOSTank();
    // Nitro level 8 is the first with the 200 tank, so the refill takes the car from 12 to 200,
    // not to the small tank's 100.
    EXPECT_FLOAT_EQ(vc.NoS, 200);
}

// Full gas, full lock and boost come first, then the handbrake with the opposite lock, so the
// extreme inputs meet the extreme frame times.
TEST(CarAssembly, LongAndEmptyFramesKeepTheCarFinite) {
    CarWorld w;
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
    VehicleController& vc = *TheManager::vehicleController;
    w.Seconds(1.5f);
    vc.gasInput = 1;
    vc.steerInput = 1;
    vc.boostInput = 2.5f;
    // Every third frame has zero length, where dividing by the frame time would give infinity or
    // NaN; the other 40 last 0.25 s, over twelve times the fixture's usual step.
    for (int i = 0; i < 60; ++i) w.engine.Frame(i % 3 == 0 ? 0.0f : 0.25f);
    vc.handbrakeInput = 1;
    vc.steerInput = -1;
    for (int i = 0; i < 60; ++i) w.engine.Frame(0.1f);
    const Vec3 p = TheManager::carObject->transform().Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(vc.speed));
    EXPECT_GT(p.y, -0.5f);  // still on the road, not through it
    // The wheel anchors have transforms of their own, so a finite body position does not prove
    // that they are finite too.
    for (const auto& anchor : TheManager::currentWheelPositions) {
        const Vec3 a = anchor->transform().Position();
        EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
    }
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// The clips are registered before the car is created, so that its sources can be given them; the
// clip checks below depend on that order.
TEST(CarAssembly, CarSoundsPlayAndCanBeMuted) {
    CarWorld w;
    ClipSynth::RegisterAll(w.engine.resources());
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
    w.Seconds(1.5f);  // the engine starts
    TheManager::vehicleController->gasInput = 1;
    w.Seconds(1);
    // Returns the first source on an object of that name, or null. The loop below asserts that the
    // three names exist, which is what lets the later lines use the result directly.
    auto source = [&](const char* name) -> AudioSource* {
        for (AudioSource* s : TheManager::carObject->GetComponentsInChildren<AudioSource>(true))
            if (s->gameObject().name() == name) return s;
        return nullptr;
    };
    for (const char* name :
         {"Engine Sound On AudioSource", "Wind Sound AudioSource", "Brake Sound AudioSource"}) {
        AudioSource* s = source(name);
        ASSERT_TRUE(s) << name;
        EXPECT_TRUE(s->clip) << name;
    }
    EXPECT_TRUE(source("Engine Sound On AudioSource")->isPlaying());
    EXPECT_GT(source("Wind Sound AudioSource")->volume, 0);
    EnableCarSounds(false);
    // Muting has to reach all the car's sources, not just the three looked up by name.
    for (AudioSource* s : TheManager::carObject->GetComponentsInChildren<AudioSource>(true))
        EXPECT_FALSE(s->enabled());
    EnableCarSounds(true);
    EXPECT_TRUE(source("Wind Sound AudioSource")->enabled());
}

}  // namespace
}  // namespace sl
