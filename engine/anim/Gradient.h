#pragma once
// A colour ramp over 0..1 made of a few keys, blended linearly between them (colour over a
// particle's lifetime).

#include <initializer_list>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GradientKey {
    float time = 0;  // 0..1
    Color color = Color::White();
};

class Gradient {
public:
    Gradient() = default;
    Gradient(std::initializer_list<GradientKey> keys);
    explicit Gradient(std::vector<GradientKey> keys);
    // From one colour to another.
    static Gradient Between(Color from, Color to) { return Gradient({{0, from}, {1, to}}); }

    // White when there are no keys; the end colours outside the keys.
    Color Evaluate(float time) const;
    const std::vector<GradientKey>& Keys() const { return keys_; }
    void AddKey(float time, Color color);

private:
    std::vector<GradientKey> keys_;
};

}  // namespace engine
