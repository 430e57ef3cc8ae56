#pragma once
// A one-dimensional keyframed curve: cubic Hermite segments between keys, held flat before the
// first key and after the last. Tuning tables (torque over rpm, grip over slip, volume over
// speed) are authored as these.
#include <vector>

namespace sl {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key (value per unit of time)
    float outTangent = 0.0f;  // slope leaving the key
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1); a single key when t0 == t1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // An S-shaped ease from (t0, v0) to (t1, v1), flat at both ends; a single key when t0 == t1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // `value` between t0 and t1 (and, like every curve, outside them too).
    static AnimationCurve Constant(float t0, float t1, float value);

    // The curve's value at `time`. No keys: 0. One key: its value. Before the first key or after
    // the last: that key's value. A segment whose tangent at either end is infinite holds the
    // left key's value (a step).
    float Evaluate(float time) const;

    // Inserts a key with the given tangents and returns its index, or -1 (nothing added) when a
    // key already sits at that time.
    int AddKey(const Keyframe& key);
    // Inserts a key whose tangents follow its neighbours (as SmoothTangents with weight 0).
    int AddKey(float time, float value);
    // Replaces the key at `index` with `key` and returns its new index in time order. If another
    // key already sits at key.time, the moved key keeps its old time instead, so dragging a key
    // past its neighbour never merges them. Throws std::out_of_range on a bad index.
    int MoveKey(int index, const Keyframe& key);
    // Throws std::out_of_range on a bad index.
    void RemoveKey(int index);
    // Replaces every key; they are sorted by time (keys at equal times keep their given order).
    void SetKeys(std::vector<Keyframe> keys);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    // Sets both tangents of the key at `index` to one slope: at the first and last key the slope
    // to the neighbour; inside, a blend of the slopes to the left and right neighbours, evenly at
    // weight 0, all left at weight 1, all right at weight -1. No change with fewer than 2 keys.
    // Throws std::out_of_range on a bad index.
    void SmoothTangents(int index, float weight);

  private:
    int InsertSorted(const Keyframe& key);
    void CheckIndex(int index) const;

    std::vector<Keyframe> keys_;
};

}  // namespace sl
