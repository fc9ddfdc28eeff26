#pragma once
// The all-octant Bresenham walk (err = dx - dy; e2 = 2 err; x steps when e2 > -dy, y steps
// when e2 < dx) in closed form: point n of the walk is known without walking to it, so a line
// only visits the stamps that can reach the canvas, however far away its ends are.

#include <algorithm>
#include <cstdint>

#include "engine/core/Math.h"
#include "game/paint/tools/CanvasView.h"

namespace Tintora::Tools {

struct BresenhamLine {
    i64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    i64 dx = 0, dy = 0;  // absolute
    i64 sx = 1, sy = 1;
    bool xMajor = true;
    i64 last = 0;  // index of the end point: the walk has last + 1 points

    BresenhamLine(i64 ax, i64 ay, i64 bx, i64 by)
        : x0(ax),
          y0(ay),
          x1(bx),
          y1(by),
          dx(bx > ax ? bx - ax : ax - bx),
          dy(by > ay ? by - ay : ay - by),
          sx(ax < bx ? 1 : -1),
          sy(ay < by ? 1 : -1),
          xMajor(dx >= dy),
          last(std::max(dx, dy)) {}
    // The walk between two positions handed in as floats (truncated toward zero, saturating).
    static BresenhamLine Between(engine::Vec2 start, engine::Vec2 end) {
        return BresenhamLine(TruncToInt(start.x), TruncToInt(start.y), TruncToInt(end.x),
                             TruncToInt(end.y));
    }

    // Steps taken by the minor axis after n steps of the major one.
    i64 MinorSteps(i64 n) const {
        const i64 major = xMajor ? dx : dy;
        const i64 minor = xMajor ? dy : dx;
        if (major == 0) return 0;
        const __int128 num = static_cast<__int128>(2) * n * minor + major - 1;
        return static_cast<i64>(num / (static_cast<__int128>(2) * major));
    }
    i64 X(i64 n) const { return xMajor ? x0 + sx * n : x0 + sx * MinorSteps(n); }
    i64 Y(i64 n) const { return xMajor ? y0 + sy * MinorSteps(n) : y0 + sy * n; }

    // Indices n in [0, last] whose major coordinate lies in [lo, hi]; false when none.
    bool MajorWindow(i64 lo, i64 hi, i64& first, i64& end) const {
        const i64 start = xMajor ? x0 : y0;
        const i64 step = xMajor ? sx : sy;
        i64 a, b;
        if (step > 0) {
            a = lo - start;
            b = hi - start;
        } else {
            a = start - hi;
            b = start - lo;
        }
        first = std::max<i64>(a, 0);
        end = std::min<i64>(b, last);
        return first <= end;
    }
};

// Calls stamp(x, y) at every point of the walk from (x0, y0) to (x1, y1) where a counter that
// starts at 0, rises by one per point and returns to 0 after a stamp exceeds `spacing`, skipping
// the points whose stamp cannot reach the canvas: a stamp at major coordinate c touches the
// canvas only when c lies in [reachLo, reachHi].
template <typename Stamp>
void ForEachSpacedPoint(const BresenhamLine& line, i64 spacing, i64 reachLo, i64 reachHi,
                        Stamp&& stamp) {
    const i64 period = (spacing < 0 ? 0 : spacing) + 1;
    i64 first, end;
    if (!line.MajorWindow(reachLo, reachHi, first, end)) return;
    // Stamps fall on the points n with (n + 1) a multiple of the period.
    i64 k = (first + 1 + period - 1) / period;  // first multiple at or after first + 1
    const i64 kEnd = (end + 1) / period;
    for (; k <= kEnd; ++k) {
        const i64 n = k * period - 1;
        stamp(line.X(n), line.Y(n));
    }
}

}  // namespace Tintora::Tools
