/*
 * Turns a stunt's running score into a praise label, bonus cash and nitrous, and the strength of a
 * hit into lost hit points. Nothing is kept between calls, so the functions can run in any order.
 * The label tests must stay in ascending order, because a later match replaces an earlier one.
 */
#include "freeroam/stunt_rules.h"

#include <algorithm>

#include "platform/core/curve.h"
#include "platform/core/format.h"

namespace sl {

namespace {
const Color kWhite(1, 1, 1, 1), kYellow(1, 0.92156863f, 0.015686275f, 1), kGreen(0, 1, 0, 1),
    kRed(1, 0, 0, 1), kMagenta(1, 0, 1, 1), kCyan(0, 1, 1, 1), kGrey(0.5f, 0.5f, 0.5f, 1);

// Leaves the two other flags alone, so a flag raised by a low row survives when higher rows
// replace the text.
void Set(StuntLabel& l, const char* text, Color c) {
    l.text = text;
    l.color = c;
    l.changed = true;
}
}  // namespace

StuntLabel JumpLabel(float s) {
    StuntLabel l;
    // Exactly 10 fails this test and the next, so the label comes back empty with `changed` false.
    if (s < 10) Set(l, "JUMP", kWhite);
    if (s > 10) {
        Set(l, "GOOD JUMP!", kYellow);
        l.startsBonus = true;
    }
    if (s > 20) Set(l, "AWESOME JUMP!", kGreen);
    if (s > 50) Set(l, "AMAZING JUMP!", kRed);
    if (s > 100) Set(l, "INSANE JUMP!", kMagenta);
    if (s > 200) Set(l, "OUTRAGEOUS JUMP!", kCyan);
    if (s > 500) Set(l, "YOU ARE FLYING!", kGrey);
    return l;
}

StuntLabel DriftLabel(float s) {
    StuntLabel l;
    if (s < 5) {
        Set(l, "DRIFT", kWhite);
        l.hideMultiplier = true;
    }
    // Scores from 5 to 20 match no row and return an unchanged label.
    if (s > 20) {
        Set(l, "GOOD DRIFT!", kYellow);
        l.hideMultiplier = true;
        l.startsBonus = true;
    }
    if (s > 50) Set(l, "AWESOME DRIFT!", kGreen);
    if (s > 100) Set(l, "AMAZING DRIFT!", kRed);
    if (s > 200) Set(l, "INSANE DRIFT!", kMagenta);
    if (s > 500) Set(l, "OUTRAGEOUS DRIFT!", kCyan);
    if (s > 1000) Set(l, "WOW!!!", kRed);
    return l;
}

int32_t BonusCash(const std::string& scoreType, float score, float bonusStartedScore) {
    if (scoreType == "drift") return RoundToInt((score - bonusStartedScore) * 2);
    if (scoreType == "jump") return RoundToInt(score * 10);
    return 0;
}

float ExtraNosFor(float score, float nitrous, float maxTank) {
    const float room = maxTank - nitrous;
    // A full tank must leave here, since std::clamp needs its upper bound not below its lower.
    if (room <= 0) return 0;
    return std::clamp(score * 0.5f, 0.0f, room);
}

float HpAfterHit(float hp, float strength, const AnimationCurve& curveDamage) {
    if (hp <= 0) return hp;
    // Strength 15 reads the default curve at 0.5, giving 0.35 and a loss of 7; the result may drop
    // below zero.
    return hp + curveDamage.Evaluate(strength / 30.0f) * -20.0f;
}

AnimationCurve DefaultCurveDamage() {
    return AnimationCurve({{0.0f, 0.0f}, {0.1f, 0.02f}, {0.5f, 0.35f}, {1.0f, 1.0f}, {3.0f, 3.0f}});
}

}  // namespace sl
