#pragma once
// World-space 2D shapes of colliders and the overlap tests between them. Touching counts as
// overlapping.

#include <array>

#include "engine/core/Math.h"

namespace engine {

struct WorldShape2D {
    enum class Kind { Circle, Quad };
    Kind kind = Kind::Circle;
    Vec2 center;                  // circle centre (the quad's centre too)
    float radius = 0;             // circle only
    std::array<Vec2, 4> corners;  // quad only, in order around the outline
    Rect bounds;

    static WorldShape2D Circle(Vec2 center, float radius);
    static WorldShape2D Quad(const std::array<Vec2, 4>& corners);
};

namespace shapes2d {
bool Overlap(const WorldShape2D& a, const WorldShape2D& b);
bool Contains(const WorldShape2D& shape, Vec2 point);
bool BoundsOverlap(const Rect& a, const Rect& b);
}  // namespace shapes2d

}  // namespace engine
