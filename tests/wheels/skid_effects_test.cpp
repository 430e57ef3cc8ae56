// One wheel's skid effects, attached as the cars attach them and stepped with plain readings.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "wheels/skid_effects.h"

namespace sl {
namespace {

const SkidPreset kAsphalt{"Smoke", "Sounds/Skid", 0.25f};

struct Rig {
    Engine engine;
    SkidEffects* fx = nullptr;
    WheelReading w;
    Rig() {
        GameObject& car = engine.CreateObject("Car");
        fx = &AttachSkidEffects(engine, engine.CreateObject("RL", &car), DefaultSkidLook());
        w.grounded = true;
    }
    void Step(float fwdSlip, float sideSlip, const Vec3& contact,
              const SkidPreset& ground = kAsphalt) {
        w.forwardSlip = fwdSlip;
        w.sidewaysSlip = sideSlip;
        w.contactPoint = contact;
        fx->Step(w, ground);
    }
    AudioSource& sound() { return *fx->skidSound.get(); }
    const Mesh& marks() { return *fx->skidMarks->sharedMesh; }
};

TEST(SkidEffects, SlidingSmokesSoundsAndMarksThenStopsOnGrip) {
    Rig r;
    EXPECT_EQ(r.fx->Emitter("Smoke"), nullptr);  // nothing is made before the first slide
    // From 0.25 the tyre slides: 0.3 is a light slide, 0.5 a full one.
    r.Step(0.3f, 0, {3, 0, 7});
    ASSERT_TRUE(r.fx->slipping());
    ParticleSystem* smoke = r.fx->Emitter("Smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->isEmitting());
    // Smoke rises from where the tyre touches, not from the wheel's mount.
    EXPECT_LT(glm::length(smoke->transform().Position() - Vec3(3, 0, 7)), 1e-4f);
    ASSERT_TRUE(r.sound().clip);
    EXPECT_EQ(r.sound().clip->name(), "Skid");
    EXPECT_TRUE(r.sound().loop);
    EXPECT_TRUE(r.sound().isPlaying());
    EXPECT_NEAR(r.sound().volume, 0.6f, 1e-4f);
    for (int f = 0; f < 30; ++f) r.engine.Frame(1.0f / 60.0f);
    EXPECT_GT(smoke->particleCount(), 1);  // the rate keeps it coming between steps

    r.Step(0, -0.6f, {3, 0, 8});  // sideways, either sign: a full slide
    EXPECT_FLOAT_EQ(r.sound().volume, 1);
    EXPECT_EQ(r.fx->trail().quadCount(), 1u);
    r.fx->RefreshTrailMesh();
    EXPECT_EQ(r.marks().vertexCount(), 4);
    EXPECT_EQ(r.fx->skidMarks->gameObject().transform().Parent(), nullptr);  // stays on the road

    r.Step(0.1f, 0.1f, {3, 0, 9});  // grips again
    EXPECT_FALSE(r.fx->slipping());
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_FALSE(r.sound().isPlaying());
    // What is already in the air lives out its time, then the system is quiet.
    for (int f = 0; f < 60 * 3; ++f) r.engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(smoke->particleCount(), 0);
    // A new slide after gripping starts a fresh strip: no quad bridges the gap.
    r.Step(0.5f, 0, {3, 0, 10});
    EXPECT_EQ(r.fx->trail().quadCount(), 1u);
    // In the air nothing slides, whatever the slip left over.
    r.w.grounded = false;
    r.Step(2, 2, {3, 1.5f, 11});
    EXPECT_FALSE(r.fx->slipping());
    EXPECT_FALSE(r.sound().isPlaying());
}

TEST(SkidEffects, VolumeFollowsTheSlipAndEachGroundItsOwnPreset) {
    struct Case {
        float slip, threshold, volume;
    };
    for (const Case c :
         {Case{1.0f, 1.0f, 0.5f}, Case{1.5f, 1.0f, 0.75f}, Case{2.0f, 1.0f, 1.0f},
          Case{9.0f, 1.0f, 1.0f}, Case{-3.0f, 2.0f, 0.75f}, Case{0.5f, 0.0f, 1.0f}}) {
        Rig r;
        r.Step(c.slip, 0, {0, 0, 0}, {"Smoke", "Sounds/Skid", c.threshold});
        EXPECT_TRUE(r.sound().isPlaying()) << c.slip << " " << c.threshold;
        EXPECT_NEAR(r.sound().volume, c.volume, 1e-5f) << c.slip << " " << c.threshold;
    }
    // Onto another ground mid-slide: its particles take over, and a silent ground stops the sound.
    Rig r;
    r.Step(0.5f, 0, {0, 0, 0});
    r.Step(0.5f, 0, {0, 0, 1}, {"GrassDust", "", 0.2f});
    ASSERT_NE(r.fx->Emitter("GrassDust"), nullptr);
    EXPECT_TRUE(r.fx->Emitter("GrassDust")->isEmitting());
    EXPECT_FALSE(r.fx->Emitter("Smoke")->isEmitting());
    EXPECT_FALSE(r.sound().isPlaying());
}

TEST(SkidEffects, TheDrawnTrailGrowsOnlyWhileSlidingAndStaysBoundedAndFinite) {
    Rig r;
    const MeshRenderer& renderer = *r.fx->skidMarksRenderer.get();
    r.fx->RefreshTrailMesh();
    EXPECT_FALSE(renderer.enabled());  // nothing to draw yet
    EXPECT_TRUE(renderer.sharedMaterial()->color().a < 1);
    for (int i = 0; i < 30; ++i) r.Step(1.5f, 0, {0, 0, 0.4f * float(i)});
    r.engine.Frame(1.0f / 60.0f);  // the mesh follows in the frame
    const int grown = r.marks().vertexCount();
    EXPECT_GT(grown, 0);
    EXPECT_TRUE(renderer.enabled());
    for (int i = 30; i < 60; ++i) r.Step(0, 0, {0, 0, 0.4f * float(i)});
    r.engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(r.marks().vertexCount(), grown);

    // A long slide: the mark reaches its cap and never passes it; a point that is not a number
    // is never drawn.
    const size_t cap = r.fx->trail().maxQuads();
    for (int i = 0; i < int(cap) * 3; ++i) {
        const float z = i % 50 == 7 ? std::nanf("") : float(i) * 0.5f;
        r.Step(0.8f, 0, {0, 0, z});
        ASSERT_LE(r.fx->trail().quadCount(), cap);
    }
    EXPECT_EQ(r.fx->trail().quadCount(), cap);
    EXPECT_TRUE(std::isfinite(r.sound().volume));
    r.fx->RefreshTrailMesh();
    EXPECT_EQ(size_t(r.marks().vertexCount()), cap * 4);
    for (const Vec3& v : r.marks().vertices())
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

}  // namespace
}  // namespace sl
