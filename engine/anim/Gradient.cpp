/*
 * Keeps colour keys sorted by time and blends between the two keys around the requested time.
 * Evaluate relies on that order, which the constructor and AddKey maintain.
 */
#include "engine/anim/Gradient.h"

#include <algorithm>

namespace engine {

Gradient::Gradient(std::initializer_list<GradientKey> keys)
    : Gradient(std::vector<GradientKey>(keys)) {}

Gradient::Gradient(std::vector<GradientKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
}

void Gradient::AddKey(float time, Color color) {
    // A key with an existing time goes after its equals, as the stable sort also leaves them.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const GradientKey& k) { return t < k.time; });
    keys_.insert(it, GradientKey{time, color});
}

Color Gradient::Evaluate(float time) const {
    if (keys_.empty()) return Color::White();
    if (time <= keys_.front().time) return keys_.front().color;
    if (time >= keys_.back().time) return keys_.back().color;
    for (std::size_t i = 1; i < keys_.size(); ++i) {
        const GradientKey& b = keys_[i];
        if (time > b.time) continue;
        const GradientKey& a = keys_[i - 1];
        const float span = b.time - a.time;
        // Keys at 0.2 and 0.6 evaluated at 0.3 blend by 0.25.
        return span > 0 ? Color::Lerp(a.color, b.color, (time - a.time) / span) : b.color;
    }
    return keys_.back().color;
}

}  // namespace engine
