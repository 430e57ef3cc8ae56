#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ground_content.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "scripted_links.h"
#include "vehicle/ground_materials.h"
#include "vehicle/vehicle_wheel.h"
#include "vehicle/wheel_effects_skid.h"

namespace sl {
namespace {

using test::ScriptedWheel;

struct Rig {
    Engine engine;
    GroundMaterials grounds = test::ShippedGrounds();
    VehicleWheel* wheel = nullptr;
    ScriptedWheel* link = nullptr;
    VehicleWheelEffects* fx = nullptr;

    Rig() {
        GameObject& car = engine.CreateObject("Car");
        wheel = &engine.CreateObject("RL", &car).AddComponent<VehicleWheel>();
        auto l = std::make_unique<ScriptedWheel>();
        link = l.get();
        wheel->SetLink(std::move(l));
        wheel->CreateWheel(1200, true);
        fx = &AttachWheelEffects(engine, *wheel);
    }
    // What the car's step does before the effects: the ground entry, then the effects.
    void Step(const std::string& ground, float fwdSlip, float sideSlip, const Vec3& centre) {
        link->material = ground;
        link->fwdSlip = fwdSlip;
        link->sideSlip = sideSlip;
        link->centre = centre;
        wheel->ApplyGroundFriction(grounds, false, 0, true, false);
        fx->Step();
    }
};

TEST(VehicleWheelEffects, SlidingOnAsphaltSmokesSoundsAndMarksThenStopsOnGrip) {
    Rig r;
    AudioSource* sound = r.fx->skidSound.get();
    ASSERT_NE(sound, nullptr);
    // Asphalt counts as sliding from 0.25: 0.3 is a light slide, 0.5 a full one.
    r.Step("Asphalt", 0.3f, 0, {0, 0.34f, 0});
    ASSERT_TRUE(r.fx->slipping());
    ParticleSystem* smoke = r.fx->Emitter("Smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->isEmitting());
    EXPECT_TRUE(sound->isPlaying());
    ASSERT_NE(sound->clip, nullptr);
    const float lightVolume = sound->volume;
    EXPECT_NEAR(lightVolume, 0.6f, 1e-4f);
    // The emitter sits on the road under the wheel, not at its hub.
    EXPECT_NEAR(smoke->transform().Position().y, 0, 1e-4f);

    r.Step("Asphalt", 0, -0.6f, {0, 0.34f, 1});  // sideways, either sign
    EXPECT_FLOAT_EQ(sound->volume, 1);
    EXPECT_GT(sound->volume, lightVolume);
    EXPECT_EQ(r.fx->trail().quadCount(), 1u);
    r.fx->RefreshTrailMesh();
    EXPECT_EQ(r.fx->skidMarks->mesh()->vertexCount(), 4);

    r.Step("Asphalt", 0.1f, 0.1f, {0, 0.34f, 2});  // grips again
    EXPECT_FALSE(r.fx->slipping());
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_FALSE(sound->isPlaying());
    // A new slide after gripping starts a fresh strip: no quad bridges the gap.
    r.Step("Asphalt", 0.5f, 0, {0, 0.34f, 3});
    EXPECT_EQ(r.fx->trail().quadCount(), 1u);
}

TEST(VehicleWheelEffects, EachGroundHasItsOwnSlipParticlesAndSound) {
    Rig r;
    AudioSource* sound = r.fx->skidSound.get();
    // 0.22 slides on grass (from 0.2) but grips on asphalt (from 0.25).
    r.Step("Asphalt", 0.22f, 0, {0, 0.34f, 0});
    EXPECT_FALSE(r.fx->slipping());
    EXPECT_EQ(r.fx->Emitter("Smoke"), nullptr);
    r.Step("Grass", 0.22f, 0, {0, 0.34f, 0});
    ASSERT_TRUE(r.fx->slipping());
    ASSERT_NE(r.fx->Emitter("GrassDust"), nullptr);
    EXPECT_TRUE(r.fx->Emitter("GrassDust")->isEmitting());
    EXPECT_FALSE(sound->isPlaying());  // grass has no skid sound
    // Onto asphalt mid-slide: smoke takes over from the grass dust and the skid sounds.
    r.Step("Asphalt", 0.5f, 0, {0, 0.34f, 1});
    EXPECT_FALSE(r.fx->Emitter("GrassDust")->isEmitting());
    EXPECT_TRUE(r.fx->Emitter("Smoke")->isEmitting());
    EXPECT_TRUE(sound->isPlaying());
    // In the air nothing slides, whatever the slip left over.
    r.link->grounded = false;
    r.Step("Asphalt", 2, 2, {0, 1.5f, 2});
    EXPECT_FALSE(r.fx->slipping());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(r.fx->Emitter("Smoke")->isEmitting());
}

TEST(VehicleWheelEffects, LongSlidesKeepTheTrailBoundedAndFinite) {
    Rig r;
    const size_t cap = r.fx->trail().maxQuads();
    for (int i = 0; i < int(cap) * 3; ++i) {
        // Every so often a broken reading: the mark must neither take it nor stop.
        const float z = i % 50 == 7 ? std::nanf("") : float(i) * 0.5f;
        r.Step("Asphalt", i % 40 == 3 ? INFINITY : 0.8f, 0, {0, 0.34f, z});
    }
    EXPECT_EQ(r.fx->trail().quadCount(), cap);
    EXPECT_GE(r.fx->intensity(), 0.0f);
    EXPECT_LE(r.fx->intensity(), 1.0f);
    EXPECT_TRUE(std::isfinite(r.fx->skidSound->volume));
    r.fx->RefreshTrailMesh();
    const Mesh& m = *r.fx->skidMarks->mesh();
    EXPECT_EQ(size_t(m.vertexCount()), cap * 4);
    for (const Vec3& v : m.vertices())
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

}  // namespace
}  // namespace sl
