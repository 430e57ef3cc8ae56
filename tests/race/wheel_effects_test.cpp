#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "race/wheel_effects.h"

namespace sl {
namespace {

TEST(WheelEffects, OneSkidSoundAtATimeAndTrailsEndWhenTheTyreGrips) {
    Engine e;
    std::array<WheelEffects*, 4> fx{};
    for (int i = 0; i < 4; ++i)
        fx[i] = &e.CreateObject("Wheel" + std::to_string(i)).AddComponent<WheelEffects>();
    std::array<RaceWheelReading, 4> w{};
    w[0].forwardSlip = -1.0f;  // locked: at the threshold counts
    w[1].sidewaysSlip = 1.2f;
    w[2].sidewaysSlip = 0.99f;  // just gripping
    w[0].contactPoint = {1, 0, 0};
    ApplySkidEffects(w, 1.0f, fx);
    w[0].contactPoint = {1, 0, 2};
    ApplySkidEffects(w, 1.0f, fx);
    EXPECT_TRUE(fx[0]->PlayingAudio());
    EXPECT_FALSE(fx[1]->PlayingAudio());  // smoking, but wheel 0 already sounds
    EXPECT_TRUE(fx[1]->skidding());
    EXPECT_FALSE(fx[2]->skidding());
    ASSERT_EQ(fx[0]->skidTrails().size(), 1u);
    EXPECT_EQ(fx[0]->skidTrails()[0], (std::vector<Vec3>{{1, 0, 0}, {1, 0, 2}}));

    w[0].forwardSlip = 0.1f;  // wheel 0 grips again
    ApplySkidEffects(w, 1.0f, fx);
    EXPECT_FALSE(fx[0]->PlayingAudio());
    EXPECT_FALSE(fx[0]->skidding());
    ApplySkidEffects(w, 1.0f, fx);
    EXPECT_TRUE(fx[1]->PlayingAudio());  // the sound passes to the wheel still sliding

    w[0].forwardSlip = 1.5f;  // a new slide starts a new trail
    ApplySkidEffects(w, 1.0f, fx);
    EXPECT_EQ(fx[0]->skidTrails().size(), 2u);
    EXPECT_FALSE(fx[0]->PlayingAudio());
    // A grippier setting raises the threshold.
    ApplySkidEffects(w, 2.0f, fx);
    EXPECT_FALSE(fx[0]->skidding());
    EXPECT_FALSE(fx[1]->skidding());
}

// A car's four wheels with their effects attached as the race builds them.
struct AttachedWheels {
    Engine e;
    std::array<WheelEffects*, 4> fx{};
    std::array<RaceWheelReading, 4> w{};
    AttachedWheels() {
        GameObject& car = e.CreateObject("Car");
        const WheelEffectsLook look = DefaultWheelEffectsLook(e);
        for (int i = 0; i < 4; ++i)
            fx[i] = &AddWheelEffects(e, e.CreateObject("Wheel" + std::to_string(i), &car), look);
    }
    ParticleSystem& smoke(int i) { return *fx[i]->skidParticles.get(); }
    AudioSource& sound(int i) { return *fx[i]->skidSound.get(); }
    const Mesh& marks(int i) { return *fx[i]->skidMarks->sharedMesh; }
};

TEST(WheelEffects, ASkiddingWheelSmokesAndSoundsAndStopsBothWhenItGrips) {
    AttachedWheels t;
    ASSERT_TRUE(t.sound(0).clip);
    EXPECT_EQ(t.sound(0).clip->name(), "Skid");
    EXPECT_TRUE(t.sound(0).loop);
    t.w[0].sidewaysSlip = 1.5f;
    t.w[0].contactPoint = {3, 0, 7};
    ApplySkidEffects(t.w, 1.0f, t.fx);
    EXPECT_TRUE(t.smoke(0).isEmitting());
    ASSERT_GT(t.smoke(0).particleCount(), 0);
    // Smoke rises from where the tyre touches, not from the wheel's mount.
    EXPECT_LT(glm::length(t.smoke(0).particles()[0].position - Vec3(3, 0, 7)), 0.5f);
    EXPECT_TRUE(t.sound(0).isPlaying());
    EXPECT_FALSE(t.smoke(1).isEmitting());
    EXPECT_FALSE(t.sound(1).isPlaying());
    for (int f = 0; f < 30; ++f) t.e.Frame(1.0f / 60.0f);
    EXPECT_GT(t.smoke(0).particleCount(), 1);  // the rate keeps it coming between steps

    t.w[0].sidewaysSlip = 0.2f;
    ApplySkidEffects(t.w, 1.0f, t.fx);
    EXPECT_FALSE(t.smoke(0).isEmitting());
    EXPECT_FALSE(t.sound(0).isPlaying());
    // What is already in the air lives out its time, then the system is quiet.
    for (int f = 0; f < 60 * 3; ++f) t.e.Frame(1.0f / 60.0f);
    EXPECT_EQ(t.smoke(0).particleCount(), 0);
    EXPECT_FALSE(t.smoke(0).isPlaying());
}

TEST(WheelEffects, SkidVolumeFollowsTheSlip) {
    struct Case {
        float slip, slipfactor, volume;
    };
    for (const Case c :
         {Case{1.0f, 1.0f, 0.5f}, Case{1.5f, 1.0f, 0.75f}, Case{2.0f, 1.0f, 1.0f},
          Case{9.0f, 1.0f, 1.0f}, Case{-3.0f, 2.0f, 0.75f}, Case{0.5f, 0.0f, 1.0f}}) {
        AttachedWheels t;
        t.w[0].forwardSlip = c.slip;
        ApplySkidEffects(t.w, c.slipfactor, t.fx);
        EXPECT_TRUE(t.sound(0).isPlaying()) << c.slip << " " << c.slipfactor;
        EXPECT_NEAR(t.sound(0).volume, c.volume, 1e-5f) << c.slip << " " << c.slipfactor;
    }
    // The playing sound follows its wheel as the slide eases.
    AttachedWheels t;
    t.w[0].forwardSlip = 2;
    ApplySkidEffects(t.w, 1, t.fx);
    t.w[0].forwardSlip = 1.2f;
    ApplySkidEffects(t.w, 1, t.fx);
    EXPECT_NEAR(t.sound(0).volume, 0.6f, 1e-5f);
}

// A wheel sliding along z at 20 m/s, stepped by the engine's physics clock.
class SlidingWheel : public Component {
  public:
    AttachedWheels* wheels = nullptr;
    bool sliding = true;
    void FixedUpdate() override {
        RaceWheelReading& r = wheels->w[0];
        r.forwardSlip = sliding ? 1.5f : 0;
        r.contactPoint += Vec3(0, 0, 20 * engine().time().deltaTime);
        ApplySkidEffects(wheels->w, 1, wheels->fx);
    }
};

TEST(WheelEffects, TheDrawnTrailGrowsOnlyWhileSkiddingAndStaysBoundedAndFinite) {
    AttachedWheels t;
    SlidingWheel& slide = t.e.CreateObject("Slide").AddComponent<SlidingWheel>();
    slide.wheels = &t;
    const MeshRenderer& renderer = *t.fx[0]->skidMarksRenderer.get();
    EXPECT_FALSE(renderer.enabled());  // nothing to draw yet
    EXPECT_TRUE(renderer.sharedMaterial()->color().a < 1);
    for (int f = 0; f < 30; ++f) t.e.Frame(1.0f / 60.0f);
    const int grown = t.marks(0).vertexCount();
    EXPECT_GT(grown, 0);
    EXPECT_TRUE(renderer.enabled());
    EXPECT_EQ(t.fx[0]->skidMarks->gameObject().transform().Parent(), nullptr);  // stays on the road

    slide.sliding = false;
    for (int f = 0; f < 30; ++f) t.e.Frame(1.0f / 60.0f);
    EXPECT_EQ(t.marks(0).vertexCount(), grown);

    // Long frames (the most steps a frame allows) and frames that advance no time, over a long
    // race: the mark reaches its cap and never passes it, and no vertex goes bad.
    slide.sliding = true;
    const int cap = int(t.fx[0]->trail().maxQuads()) * 4;
    for (int f = 0; f < 400; ++f) {
        t.e.Frame(f % 3 == 0 ? 0.0f : 0.5f);
        ASSERT_LE(t.marks(0).vertexCount(), cap);
    }
    EXPECT_EQ(t.marks(0).vertexCount(), cap);
    for (const Vec3& v : t.marks(0).vertices())
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

}  // namespace
}  // namespace sl
