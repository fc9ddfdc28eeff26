#pragma once
// A float curve over time made of keyframes joined by cubic Hermite segments. A key whose out
// tangent (or the next key's in tangent) is infinite holds its value until the next key: that
// is how stepped curves such as active flags are written.

#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key

    static constexpr float kStepped = std::numeric_limits<float>::infinity();
};

// What a curve does before its first key and after its last one.
enum class CurveWrap { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Straight segments through the points, in time order.
    static AnimationCurve Linear(std::initializer_list<std::pair<float, float>> points);
    // Flat tangents at both ends: starts and ends gently.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // One value from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float value);
    // Holds each point's value until the next point (active flags, sprite swaps).
    static AnimationCurve Steps(std::initializer_list<std::pair<float, float>> points);
    // Smooth curve through the points (tangents from the neighbours), flat at both ends.
    static AnimationCurve Smooth(std::initializer_list<std::pair<float, float>> points);

    float Evaluate(float time) const;

    // Keeps the keys in time order; a key at the time of an existing key replaces it. Returns
    // the index of the key.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    void RemoveKey(int index);
    void Clear() { keys_.clear(); }
    const std::vector<Keyframe>& Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }
    bool Empty() const { return keys_.empty(); }
    float StartTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float EndTime() const { return keys_.empty() ? 0 : keys_.back().time; }

    CurveWrap preWrapMode = CurveWrap::Clamp;
    CurveWrap postWrapMode = CurveWrap::Clamp;

private:
    void SortKeys();
    float EvaluateInside(float time) const;
    std::vector<Keyframe> keys_;
};

}  // namespace engine
