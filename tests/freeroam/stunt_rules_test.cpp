// Stunt labels, colours and payouts at their thresholds; the distance count and teleports; the
// damage curve.
#include <gtest/gtest.h>

#include "freeroam/smoke_fx_ctrl.h"
#include "freeroam/stunt_rules.h"
#include "platform/core/curve.h"

namespace sl {
namespace {

struct LabelCase {
    float score;
    const char* text;  // nullptr: no rule matches, the label keeps what it showed
    Color color;
    bool startsBonus;
};

void CheckLabels(StuntLabel (*rule)(float), const std::vector<LabelCase>& cases) {
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.score);
        const StuntLabel l = rule(c.score);
        EXPECT_EQ(l.changed, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(l.text, c.text);
            EXPECT_EQ(l.color, c.color);
        }
        EXPECT_EQ(l.startsBonus, c.startsBonus);
    }
}

TEST(StuntRules, JumpLabelsAtTheirThresholds) {
    CheckLabels(JumpLabel, {
                               {3, "JUMP", {1, 1, 1, 1}, false},
                               {10, nullptr, {}, false},  // exactly at a threshold
                               {12, "GOOD JUMP!", {1, 0.92156863f, 0.015686275f, 1}, true},
                               {20.5f, "AWESOME JUMP!", {0, 1, 0, 1}, true},
                               {51, "AMAZING JUMP!", {1, 0, 0, 1}, true},
                               {101, "INSANE JUMP!", {1, 0, 1, 1}, true},
                               {201, "OUTRAGEOUS JUMP!", {0, 1, 1, 1}, true},
                               {501, "YOU ARE FLYING!", {0.5f, 0.5f, 0.5f, 1}, true},
                           });
}

TEST(StuntRules, DriftLabelsAtTheirThresholds) {
    CheckLabels(DriftLabel, {
                                {4, "DRIFT", {1, 1, 1, 1}, false},
                                {12, nullptr, {}, false},  // between 5 and 20 nothing matches
                                {20, nullptr, {}, false},
                                {20.5f, "GOOD DRIFT!", {1, 0.92156863f, 0.015686275f, 1}, true},
                                {60, "AWESOME DRIFT!", {0, 1, 0, 1}, true},
                                {150, "AMAZING DRIFT!", {1, 0, 0, 1}, true},
                                {250, "INSANE DRIFT!", {1, 0, 1, 1}, true},
                                {600, "OUTRAGEOUS DRIFT!", {0, 1, 1, 1}, true},
                                {1001, "WOW!!!", {1, 0, 0, 1}, true},
                            });
}

TEST(StuntRules, BonusCashForJumpsAndDrifts) {
    EXPECT_EQ(BonusCash("jump", 12, 10.5f), 120);  // the whole jump counts
    EXPECT_EQ(BonusCash("drift", 60.5f, 20.5f), 80);
    EXPECT_EQ(BonusCash("drift", 21.75f, 20.5f), 2);  // 2.5 rounds to the even neighbour
    EXPECT_EQ(BonusCash("drift", 22.25f, 20.5f), 4);  // 3.5 rounds to the even neighbour
    EXPECT_EQ(BonusCash("", 30, 0), 0);
}

TEST(StuntRules, NitrousRewardNeverOverfillsTheTank) {
    EXPECT_FLOAT_EQ(ExtraNosFor(12, 50, 100), 6);
    EXPECT_FLOAT_EQ(ExtraNosFor(12, 97, 100), 3);
    EXPECT_FLOAT_EQ(ExtraNosFor(12, 100, 100), 0);
    EXPECT_FLOAT_EQ(ExtraNosFor(12, 120, 100), 0);
}

TEST(StuntRules, DistanceCountsDrivingButNotTeleports) {
    DistanceCounter d;
    d.Start({0, 0, 0});
    d.Sample({300, 0, 400});     // 500 m driven
    d.Teleported({5000, 0, 0});  // a respawn far away
    d.Sample({5000, 0, 100});    // 100 m driven after it
    EXPECT_NEAR(d.km, 0.6f, 1e-5f);
}

TEST(StuntRules, DamageFollowsTheCurve) {
    const AnimationCurve curve = DefaultCurveDamage();
    // A strength of 30 takes 20 × the curve at 1, which is 1.
    EXPECT_NEAR(HpAfterHit(100, 30, curve), 80, 1e-4f);
    // Light knocks scratch; harder hits take more.
    EXPECT_GT(HpAfterHit(100, 1, curve), 99);
    EXPECT_LT(HpAfterHit(100, 60, curve), HpAfterHit(100, 30, curve));
    // A wrecked car takes no more damage.
    EXPECT_EQ(HpAfterHit(0, 30, curve), 0);
    EXPECT_EQ(HpAfterHit(-5, 30, curve), -5);
}

// Smoke and fire thin out as the hit points rise and never run backwards.
TEST(SmokeFX, RatesFallWithHitPointsAndStopAtZero) {
    EXPECT_FLOAT_EQ(SmokeFXCtrl::Rate(25, 10.7f), 15);
    EXPECT_FLOAT_EQ(SmokeFXCtrl::Rate(20, 10.7f), 10);
    EXPECT_FLOAT_EQ(SmokeFXCtrl::Rate(20, 25), 0);  // 21..29 points: no fire, not a negative rate
    EXPECT_FLOAT_EQ(SmokeFXCtrl::Rate(25, 29.9f), 0);
    EXPECT_FLOAT_EQ(SmokeFXCtrl::Rate(25, -5), 30);
}

}  // namespace
}  // namespace sl
