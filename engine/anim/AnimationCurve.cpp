/*
 * Keeps keyframes in time order and computes the value between them with cubic Hermite segments.
 * The factory functions differ only in the tangents they give the keys, and the constructors sort
 * whatever they receive. Evaluate first settles special inputs and folds a time outside the keys
 * back into range according to the wrap mode, then EvaluateInside finds the segment and blends its
 * two keys. That search relies on the sorted order, which AddKey also keeps.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {
    SortKeys();
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    SortKeys();
}

// The stable sort keeps keys of equal time in the order given, so a jump can be written as two
// keys: with (0,0), (1,0), (1,5), (2,5) the value is 0 before time 1 and 5 from then on. Unlike
// AddKey, it does not merge them.
void AnimationCurve::SortKeys() {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so one key with the final value remains.
    if (t1 == t0) return AnimationCurve({Keyframe{t0, v1, 0, 0}});
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Linear(std::initializer_list<std::pair<float, float>> points) {
    std::vector<Keyframe> keys;
    for (const auto& [t, v] : points) keys.push_back({t, v, 0, 0});
    AnimationCurve curve(std::move(keys));
    auto& k = curve.keys_;
    // Runs on the sorted keys, so the points may be listed in any order. Writing i + 1 < size
    // keeps an empty list from wrapping around, as size - 1 would.
    for (std::size_t i = 0; i + 1 < k.size(); ++i) {
        const float dt = k[i + 1].time - k[i].time;
        const float slope = dt > 0 ? (k[i + 1].value - k[i].value) / dt : 0;
        k[i].outTangent = slope;
        k[i + 1].inTangent = slope;
    }
    if (!k.empty()) {
        k.front().inTangent = k.front().outTangent;
        k.back().outTangent = k.back().inTangent;
    }
    return curve;
}

// With both slopes zero the value follows 3s² - 2s³: from 0 to 1, a quarter of the way in time
// gives about 0.156 and halfway gives 0.5.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t1 == t0) return AnimationCurve({Keyframe{t0, v1, 0, 0}});
    return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    if (t1 == t0) return AnimationCurve({Keyframe{t0, value, 0, 0}});
    return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::Steps(std::initializer_list<std::pair<float, float>> points) {
    std::vector<Keyframe> keys;
    for (const auto& [t, v] : points)
        keys.push_back({t, v, Keyframe::kStepped, Keyframe::kStepped});
    return AnimationCurve(std::move(keys));
}

AnimationCurve AnimationCurve::Smooth(std::initializer_list<std::pair<float, float>> points) {
    std::vector<Keyframe> keys;
    for (const auto& [t, v] : points) keys.push_back({t, v, 0, 0});
    AnimationCurve curve(std::move(keys));
    auto& k = curve.keys_;
    // Inner keys take the slope between their neighbours (Catmull-Rom on uneven spacing).
    for (std::size_t i = 1; i + 1 < k.size(); ++i) {
        const float dt = k[i + 1].time - k[i - 1].time;
        const float slope = dt > 0 ? (k[i + 1].value - k[i - 1].value) / dt : 0;
        k[i].inTangent = slope;
        k[i].outTangent = slope;
    }
    return curve;
}

int AnimationCurve::AddKey(Keyframe key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) {
        *it = key;
    } else {
        // Insertion may move the storage, so the iterator is taken anew before the index is
        // computed from it.
        it = keys_.insert(it, key);
    }
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= static_cast<int>(keys_.size())) return;
    keys_.erase(keys_.begin() + index);
}

namespace {
// x mod m into [0, m).
float PositiveMod(float x, float m) {
    // fmod keeps the sign of x: for x = -0.5 and m = 2 it gives -0.5, which becomes 1.5.
    float r = std::fmod(x, m);
    if (r < 0) r += m;
    return r;
}
}  // namespace

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
    // Infinity is settled before the wrapping because fmod of an infinite value is NaN.
    if (std::isinf(time)) return time < 0 ? keys_.front().value : keys_.back().value;
    const float start = keys_.front().time;
    const float end = keys_.back().time;
    const float span = end - start;
    // The span test avoids a zero modulus when all keys share one time. A time exactly on the last
    // key is not wrapped, so a looping curve still reaches its end value.
    if (span > 0 && (time < start || time > end)) {
        const CurveWrap wrap = time < start ? preWrapMode : postWrapMode;
        switch (wrap) {
            case CurveWrap::Clamp:
                return time < start ? keys_.front().value : keys_.back().value;
            case CurveWrap::Loop:
                // With keys from 1 to 3, time 3.5 becomes 1 + (2.5 mod 2) = 1.5.
                time = start + PositiveMod(time - start, span);
                break;
            case CurveWrap::PingPong: {
                // One full cycle is there and back. With keys from 1 to 3, time 3.5 gives m = 2.5,
                // mirrored to 1.5, so the curve is read at 2.5 on its way back.
                float m = PositiveMod(time - start, 2 * span);
                if (m > span) m = 2 * span - m;
                time = start + m;
                break;
            }
        }
    }
    return EvaluateInside(time);
}

float AnimationCurve::EvaluateInside(float time) const {
    // These two returns also guarantee that the search below finds a key that is neither the first
    // nor past the end, so both it and it - 1 are valid.
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment [k0, k1] holding the time.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // Must come before the blend, where an infinite tangent times a zero weight would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The weights of the two values and two slopes. Slopes are per unit of time while s runs from
    // 0 to 1, hence the factor dt. From 0 to 4 over dt = 2 with slopes of 2, s = 0.5 gives 0.5 + 2
    // - 0.5 = 2.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

}  // namespace engine
