#pragma once
// The rules of stunt scoring as plain functions: the praise label and colour for a running jump
// or drift, whether the score starts the cash bonus, the bonus's cash, and the nitrous a finished
// stunt grants. The controller runs them every frame; the tests call them directly.
#include <cstdint>
#include <string>

#include "platform/core/math_types.h"

namespace sl {

struct StuntLabel {
    std::string text;
    Color color;
    bool changed = false;      // some rule matched (a score exactly at a threshold keeps the last)
    bool startsBonus = false;  // the score is past the bonus threshold
    bool hideMultiplier = false;
};

// Rules in table order; every matching row overwrites, so the last match wins.
StuntLabel JumpLabel(float score);
StuntLabel DriftLabel(float score);

// Cash the bonus meter shows: drifts pay 2 per metre past the start, jumps 10 per metre of
// the whole jump, rounded half to even.
int32_t BonusCash(const std::string& scoreType, float score, float bonusStartedScore);

// Nitrous granted for a finished stunt: half a unit a metre, never beyond the tank.
float ExtraNosFor(float score, float nitrous, float maxTank);

// Distance driven, sampled once a second. A teleport (respawn, reset, placement) moves the last
// position without counting the jump.
struct DistanceCounter {
    Vec3 last{0, 0, 0};
    float km = 0;
    void Start(const Vec3& at) { last = at; }
    void Sample(const Vec3& at) {
        km += glm::length(at - last) / 1000.0f;
        last = at;
    }
    void Teleported(const Vec3& to) { last = to; }
};

// Hit points after a hit of `strength`: the damage curve at strength / 30, times 20. Hits on a
// wrecked car (hp ≤ 0) do nothing.
class AnimationCurve;
float HpAfterHit(float hp, float strength, const AnimationCurve& curveDamage);
// The damage curve of the game: light knocks (below a tenth of the reference hit) scratch the
// paint, a hit at the reference strength (30, a solid crash) takes 20 hit points, harder ones
// rise more steeply up to 3 × (60 points) for a hit three times as hard.
AnimationCurve DefaultCurveDamage();

}  // namespace sl
