#pragma once
// What the brush references share: pixel access, the blend and the pattern lookup as described,
// and the full Bresenham walk that strokes stamp along. Plain and slow on purpose: no clipping
// ahead, no spans, no batches.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Math.h"
#include "game/paint/Tintora.h"

namespace paint_test::ref {

inline bool Inside(const Tintora::Tintora& c, long x, long y) {
    return x >= 0 && y >= 0 && x < c.texWidth && y < c.texHeight;
}
inline std::size_t Off(const Tintora::Tintora& c, long x, long y) {
    return (static_cast<std::size_t>(y) * c.texWidth + x) * 4;
}
inline bool Black(const std::uint8_t* p) {
    return p[3] != 0 && p[0] == 0 && p[1] == 0 && p[2] == 0;
}
inline std::uint8_t Blend(std::uint8_t a, std::uint8_t b, float t) {
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const float fa = a, fb = b;
    return static_cast<std::uint8_t>(fa + (fb - fa) * t);
}
inline long Mod(long a, long m) {
    return ((a % m) + m) % m;
}
// Byte offset of the pattern pixel shown at canvas pixel (x, y): column x mod w, row y mod w of
// a column-major pattern w pixels high, wrapped by its length in bytes.
inline std::size_t PatternOffset(long w, long len, long x, long y) {
    return static_cast<std::size_t>(Mod((Mod(y, w) + Mod(x, w) * w) * 4, len));
}

// Every point of the walk; a counter from 0 stamps when it exceeds the spacing. A stop width
// above 0 ends the walk at the first point closer than 0.9 of it to the end (the stamp line).
template <typename Stamp>
void Walk(engine::Vec2 start, engine::Vec2 end, long spacing, Stamp stamp, long stopWidth = 0) {
    long x = static_cast<long>(start.x), y = static_cast<long>(start.y);
    const long x1 = static_cast<long>(end.x), y1 = static_cast<long>(end.y);
    const long sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    const long dx = std::labs(x1 - x), dy = std::labs(y1 - y);
    long err = dx - dy, counter = 0;
    while (true) {
        if (stopWidth > 0 &&
            100 * ((x - x1) * (x - x1) + (y - y1) * (y - y1)) < 81 * stopWidth * stopWidth)
            break;
        if (++counter > spacing) {
            stamp(static_cast<int>(x), static_cast<int>(y));
            counter = 0;
        }
        if (x == x1 && y == y1) break;
        const long e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace paint_test::ref
