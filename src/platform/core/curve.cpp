/*
 * Stores keys sorted by time and evaluates the cubic segment around a requested time. Every change
 * goes through SetKeys, InsertSorted or an erase, which keep the order that the binary searches in
 * Evaluate and InsertSorted rely on. AddKey and MoveKey refuse to create two keys at one time,
 * while SetKeys accepts them and so can describe a jump. An index is good until the next insert,
 * move or removal.
 */
#include "platform/core/curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sl {
namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

float SlopeBetween(const Keyframe& a, const Keyframe& b) {
    float dt = b.time - a.time;
    return dt != 0.0f ? (b.value - a.value) / dt : 0.0f;
}

// Cubic Hermite between two keys, `time` inside [a.time, b.time].
float EvaluateSegment(const Keyframe& a, const Keyframe& b, float time) {
    float dt = b.time - a.time;
    // Keys at equal times have no width to divide by, so the later one's value wins.
    if (!(dt > 0.0f)) return b.value;
    // Tangents are slopes per unit of time, while the basis below runs over s from 0 to 1, hence
    // the scaling by dt. For flat keys (0, 0) and (1, 10), time 0.25 gives h01 = 0.15625 and a
    // value of 1.5625.
    float m0 = a.outTangent * dt;
    float m1 = b.inTangent * dt;
    // An infinite tangent at either end marks a step.
    if (!std::isfinite(m0) || !std::isfinite(m1)) return a.value;
    float s = (time - a.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * m0 + h01 * b.value + h11 * m1;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
    return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return Linear(t0, value, t1, value);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // The negated test also catches a NaN time, which yields the first key's value.
    if (keys_.size() == 1 || !(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key strictly later than `time`; it exists and is not the first key.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    return EvaluateSegment(*(next - 1), *next, time);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    for (const Keyframe& k : keys_) {
        if (k.time == key.time) return -1;
    }
    return InsertSorted(key);
}

int AnimationCurve::AddKey(float time, float value) {
    int index = AddKey(Keyframe{time, value, 0.0f, 0.0f});
    // Just the new key is smoothed; its neighbours keep the tangents they had.
    if (index >= 0) SmoothTangents(index, 0.0f);
    return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    CheckIndex(index);
    Keyframe moved = key;
    for (int i = 0; i < length(); ++i) {
        // On a clash only the time is kept back: the new value and tangents still apply.
        if (i != index && keys_[i].time == key.time) {
            moved.time = keys_[index].time;
            break;
        }
    }
    keys_.erase(keys_.begin() + index);
    return InsertSorted(moved);
}

void AnimationCurve::RemoveKey(int index) {
    CheckIndex(index);
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    keys_ = std::move(keys);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
    CheckIndex(index);
    if (keys_.size() < 2) return;
    Keyframe& key = keys_[index];
    float slope;
    if (index == 0) {
        slope = SlopeBetween(keys_[0], keys_[1]);
    } else if (index == length() - 1) {
        slope = SlopeBetween(keys_[index - 1], key);
    } else {
        float left = SlopeBetween(keys_[index - 1], key);
        float right = SlopeBetween(key, keys_[index + 1]);
        // With slopes of 2 on the left and 4 on the right, weight 0 gives 3 and weight 0.5 gives
        // 1.5 + 1 = 2.5.
        slope = (1.0f + weight) * 0.5f * left + (1.0f - weight) * 0.5f * right;
    }
    key.inTangent = slope;
    key.outTangent = slope;
}

int AnimationCurve::InsertSorted(const Keyframe& key) {
    // upper_bound places the key after any others at the same time.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierKey);
    at = keys_.insert(at, key);
    return static_cast<int>(at - keys_.begin());
}

void AnimationCurve::CheckIndex(int index) const {
    if (index < 0 || index >= length()) {
        throw std::out_of_range("AnimationCurve: key index " + std::to_string(index) +
                                " out of range (" + std::to_string(length()) + " keys)");
    }
}

}  // namespace sl
