#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "race/wheel_effects.h"

namespace sl {
namespace {

TEST(WheelEffects, OneSkidSoundAtATimeAndTrailsEndWhenTheTyreGrips) {
    Engine e;
    std::array<WheelEffects*, 4> fx{};
    for (int i = 0; i < 4; ++i) fx[i] = &e.CreateObject("Wheel" + std::to_string(i)).AddComponent<WheelEffects>();
    std::array<RaceWheelReading, 4> w{};
    w[0].forwardSlip = -1.0f;   // locked: at the threshold counts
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

}  // namespace
}  // namespace sl
