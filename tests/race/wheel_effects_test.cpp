// The race cars' rule over their four wheels' skid effects: one skid sound per car.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "race/car_engine.h"
#include "wheels/skid_effects.h"

namespace sl {
namespace {

TEST(RaceSkidEffects, OneSkidSoundAtATimeAndTrailsEndWhenTheTyreGrips) {
    Engine e;
    std::array<SkidEffects*, 4> fx{};
    for (int i = 0; i < 4; ++i)
        fx[i] = &e.CreateObject("Wheel" + std::to_string(i)).AddComponent<SkidEffects>();
    std::array<WheelReading, 4> w{};
    for (WheelReading& r : w) r.grounded = true;
    w[0].forwardSlip = -1.0f;  // locked: at the threshold counts
    w[1].sidewaysSlip = 1.2f;
    w[2].sidewaysSlip = 0.99f;  // just gripping
    w[0].contactPoint = {1, 0, 0};
    ApplySkidEffects(w, 1.0f, fx);
    w[0].contactPoint = {1, 0, 2};
    ApplySkidEffects(w, 1.0f, fx);
    EXPECT_TRUE(fx[0]->soundPlaying());
    EXPECT_FALSE(fx[1]->soundPlaying());  // smoking, but wheel 0 already sounds
    EXPECT_TRUE(fx[1]->slipping());
    EXPECT_FALSE(fx[2]->slipping());
    EXPECT_EQ(fx[0]->trail().quadCount(), 1u);

    w[0].forwardSlip = 0.1f;  // wheel 0 grips again
    ApplySkidEffects(w, 1.0f, fx);
    EXPECT_FALSE(fx[0]->soundPlaying());
    EXPECT_FALSE(fx[0]->slipping());
    ApplySkidEffects(w, 1.0f, fx);
    EXPECT_TRUE(fx[1]->soundPlaying());  // the sound passes to the wheel still sliding

    w[0].forwardSlip = 1.5f;  // a new slide starts a new strip: no quad bridges the gap
    w[0].contactPoint = {1, 0, 4};
    ApplySkidEffects(w, 1.0f, fx);
    EXPECT_EQ(fx[0]->trail().quadCount(), 1u);
    EXPECT_FALSE(fx[0]->soundPlaying());
    // A grippier setting raises the threshold.
    ApplySkidEffects(w, 2.0f, fx);
    EXPECT_FALSE(fx[0]->slipping());
    EXPECT_FALSE(fx[1]->slipping());
}

}  // namespace
}  // namespace sl
