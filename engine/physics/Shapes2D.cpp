/*
 * Builds world-space circles and quads and tests them for overlap and point containment. The two
 * factories fill in the bounds along with the shape, and Overlap compares those bounds before any
 * exact test. Circle pairs compare centre distance, a circle against a quad uses the inside test
 * plus the distance to the outline, and two quads use separating axes. Comparisons are inclusive,
 * so shapes that just touch overlap.
 */
#include "engine/physics/Shapes2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float SqrDistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = ab.SqrLength();
    // t is where p projects onto the segment, clamped to its ends; a zero-length segment uses a.
    // For p (3,1), a (0,0), b (2,0), t is 6/4, clamped to 1, and the squared distance is 2.
    float t = len2 > 0 ? Vec2::Dot(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return (a + ab * t - p).SqrLength();
}

float SqrDistanceToOutline(const WorldShape2D& quad, Vec2 p) {
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < 4; ++i)
        best = std::min(best, SqrDistanceToSegment(p, quad.corners[i], quad.corners[(i + 1) % 4]));
    return best;
}

bool InsideQuad(const WorldShape2D& quad, Vec2 p) {
    // Convex outline in either winding: the point is on the same side of every edge.
    bool anyPositive = false, anyNegative = false, anyEdge = false;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = quad.corners[i], b = quad.corners[(i + 1) % 4];
        // A zero-length edge has no side to be on, so repeated corners are skipped; if all four
        // coincide, only that exact point is inside.
        if ((b - a).SqrLength() == 0) continue;
        anyEdge = true;
        const float c = Cross(b - a, p - a);
        if (c > 0) anyPositive = true;
        if (c < 0) anyNegative = true;
    }
    if (!anyEdge) return p == quad.corners[0];
    if (anyPositive && anyNegative) return false;
    // A collapsed quad (zero area) is a segment: the same-side test alone would accept its
    // whole line.
    const float area2 = Cross(quad.corners[2] - quad.corners[0], quad.corners[3] - quad.corners[1]);
    if (area2 == 0) return SqrDistanceToOutline(quad, p) <= 1e-12f;
    return true;
}

// The axis need not be unit length: both quads are projected on the same one, so their intervals
// scale alike.
void Project(const std::array<Vec2, 4>& corners, Vec2 axis, float& lo, float& hi) {
    lo = hi = Vec2::Dot(corners[0], axis);
    for (int i = 1; i < 4; ++i) {
        const float d = Vec2::Dot(corners[i], axis);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

bool SeparatedOnEdgesOf(const WorldShape2D& a, const WorldShape2D& b) {
    for (int i = 0; i < 4; ++i) {
        const Vec2 e = a.corners[(i + 1) % 4] - a.corners[i];
        if (e.SqrLength() == 0) continue;
        const Vec2 axis{-e.y, e.x};
        float aLo, aHi, bLo, bHi;
        Project(a.corners, axis, aLo, aHi);
        Project(b.corners, axis, bLo, bHi);
        // Strict comparison: intervals that share an end point are not separated.
        if (aHi < bLo || bHi < aLo) return true;
    }
    return false;
}

bool CircleQuad(const WorldShape2D& circle, const WorldShape2D& quad) {
    // The outline distance alone would miss a small circle lying wholly inside a large quad.
    if (InsideQuad(quad, circle.center)) return true;
    return SqrDistanceToOutline(quad, circle.center) <= circle.radius * circle.radius;
}

}  // namespace

WorldShape2D WorldShape2D::Circle(Vec2 center, float radius) {
    WorldShape2D s;
    s.kind = Kind::Circle;
    s.center = center;
    // A negative radius becomes 0, which leaves a point.
    s.radius = std::max(0.0f, radius);
    s.bounds = {center.x - s.radius, center.y - s.radius, s.radius * 2, s.radius * 2};
    return s;
}

WorldShape2D WorldShape2D::Quad(const std::array<Vec2, 4>& corners) {
    WorldShape2D s;
    s.kind = Kind::Quad;
    s.corners = corners;
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    s.center = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    s.bounds = {x0, y0, x1 - x0, y1 - y0};
    return s;
}

namespace shapes2d {

bool BoundsOverlap(const Rect& a, const Rect& b) {
    return a.xMin() <= b.xMax() && b.xMin() <= a.xMax() && a.yMin() <= b.yMax() &&
           b.yMin() <= a.yMax();
}

bool Overlap(const WorldShape2D& a, const WorldShape2D& b) {
    using Kind = WorldShape2D::Kind;
    if (!BoundsOverlap(a.bounds, b.bounds)) return false;
    if (a.kind == Kind::Circle && b.kind == Kind::Circle) {
        const float r = a.radius + b.radius;
        return (a.center - b.center).SqrLength() <= r * r;
    }
    if (a.kind == Kind::Circle) return CircleQuad(a, b);
    if (b.kind == Kind::Circle) return CircleQuad(b, a);
    // Both calls are needed, since the separating axis may be normal to an edge of either quad.
    return !SeparatedOnEdgesOf(a, b) && !SeparatedOnEdgesOf(b, a);
}

bool Contains(const WorldShape2D& shape, Vec2 point) {
    if (shape.kind == WorldShape2D::Kind::Circle)
        return (point - shape.center).SqrLength() <= shape.radius * shape.radius;
    return InsideQuad(shape, point);
}

}  // namespace shapes2d

}  // namespace engine
