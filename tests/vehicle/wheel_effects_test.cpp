// The free-roam car's wheel: the ground under it decides its skid effects.
#include <gtest/gtest.h>

#include "ground_content.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particle_system.h"
#include "vehicle/ground_materials.h"
#include "vehicle/vehicle_rig.h"
#include "vehicle/vehicle_wheel.h"
#include "wheels/skid_effects.h"

namespace sl {
namespace {

TEST(VehicleWheelEffects, EachGroundHasItsOwnSlipParticlesAndSound) {
    Engine engine;
    const GroundMaterials grounds = test::ShippedGrounds();
    GameObject& car = engine.CreateObject("Car");
    VehicleWheel& wheel = test::AddGroundedWheel(engine, car);
    wheel.CreateWheel(1200, true);
    SkidEffects& fx = AttachSkidEffects(engine, wheel.gameObject(), DefaultSkidLook());
    AudioSource& sound = *fx.skidSound.get();
    // What the car's step does: the ground entry, then the effects with its preset.
    auto step = [&](const char* ground, float fwdSlip) {
        wheel.reading.groundMaterial = ground;
        wheel.reading.forwardSlip = fwdSlip;
        wheel.ApplyGroundFriction(grounds, false, 0, true, false);
        fx.Step(wheel.reading, wheel.skid);
    };
    // 0.22 slides on grass (from 0.2) but grips on asphalt (from 0.25).
    step("Asphalt", 0.22f);
    EXPECT_FALSE(fx.slipping());
    EXPECT_EQ(fx.Emitter("Smoke"), nullptr);
    step("Grass", 0.22f);
    ASSERT_TRUE(fx.slipping());
    ASSERT_NE(fx.Emitter("GrassDust"), nullptr);
    EXPECT_TRUE(fx.Emitter("GrassDust")->isEmitting());
    EXPECT_FALSE(sound.isPlaying());  // grass has no skid sound
    // Onto asphalt mid-slide: smoke takes over from the grass dust and the skid sounds.
    step("Asphalt", 0.5f);
    EXPECT_FALSE(fx.Emitter("GrassDust")->isEmitting());
    EXPECT_TRUE(fx.Emitter("Smoke")->isEmitting());
    EXPECT_TRUE(sound.isPlaying());
    // A ground without an entry lays marks from the stand-in slip, silently and without dust.
    step("Ice", 0.3f);
    EXPECT_TRUE(fx.slipping());
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_FALSE(fx.Emitter("Smoke")->isEmitting());
}

}  // namespace
}  // namespace sl
