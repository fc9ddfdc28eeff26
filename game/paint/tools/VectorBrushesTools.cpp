#include "game/paint/tools/VectorBrushesTools.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "game/paint/Tintora.h"
#include "game/paint/tools/BresenhamLine.h"
#include "game/paint/tools/CanvasView.h"

namespace Tintora::Tools {

namespace {

i64 ISqrt(i64 n) {
    if (n <= 0) return 0;
    i64 s = static_cast<i64>(std::sqrt(static_cast<double>(n)));
    while (s > 0 && s * s > n) --s;
    while ((s + 1) * (s + 1) <= n) ++s;
    return s;
}

// Half widths of the disc rows for the last radius used: row dy spans dx in [-w, w] with
// w = the largest integer whose square is below r*r - dy*dy. Large radii are computed per row.
constexpr i64 kCachedRadius = 4096;
const i64* CachedHalfWidths(i64 r) {
    static i64 cachedR = -1;
    static std::vector<i64> cached;
    if (r > kCachedRadius) return nullptr;
    if (r != cachedR) {
        cached.resize(static_cast<std::size_t>(r));
        for (i64 a = 0; a < r; ++a) cached[static_cast<std::size_t>(a)] = ISqrt(r * r - a * a - 1);
        cachedR = r;
    }
    return cached.data();
}

inline bool LockedOut(const CanvasView& v, bool useLock, std::size_t off) {
    return useLock && (v.lock == nullptr || v.lock[off] != 1);
}

// Visits the disc of radius r around (x, y) one clipped row span at a time, in scan order.
// With maskStop, the first masked pixel ends the stamp: span(y, xa, xb) gets only the pixels
// before it.
template <typename Span>
void ForEachDiscSpan(const CanvasView& v, i64 x, i64 y, i64 r, bool maskStop, Span&& span) {
    const i64 dyFirst = std::max<i64>(-r + 1, -y);
    const i64 dyLast = std::min<i64>(r - 1, v.height - 1 - y);
    const i64* widths = CachedHalfWidths(r);
    const bool masked = maskStop && v.mask;
    for (i64 dy = dyFirst; dy <= dyLast; ++dy) {
        const i64 a = dy < 0 ? -dy : dy;
        const i64 w = widths ? widths[a] : ISqrt(r * r - a * a - 1);
        const i64 xa = std::max<i64>(x - w, 0);
        const i64 xb = std::min<i64>(x + w, v.width - 1);
        if (xa > xb) continue;
        const i64 yy = y + dy;
        if (masked) {
            const std::uint8_t* m = v.mask + v.Offset(xa, yy) + 3;
            for (i64 xx = xa; xx <= xb; ++xx, m += 4) {
                if (*m != 0) {
                    if (xx > xa) span(yy, xa, xx - 1);
                    return;
                }
            }
        }
        span(yy, xa, xb);
    }
}

bool MaskStops(const Tintora& c) {
    return !c.canDrawOnBlack && c.useMaskLayerOnly;
}

// Runs of a stamp collected so that one kernel call blends many rows. Only the mask decides
// where a stamp stops, never the pixels written, so collecting first changes no byte.
constexpr std::size_t kRunBatch = 64;

// Copies the pattern pixels shown at canvas row yy, columns xa .. xa + n - 1, to out.
void GatherPatternRow(const PatternView& pattern, bool full, i64 yy, i64 xa, i64 n,
                      std::uint8_t* out) {
    if (!full) {
        for (i64 k = 0; k < n; ++k)
            std::memcpy(out + k * 4, pattern.data + pattern.Index(xa + k, yy), 4);
        return;
    }
    // Along the row x mod w advances by one, that is one pattern column (h pixels) on.
    const std::size_t stride = static_cast<std::size_t>(pattern.h) * 4;
    const std::uint8_t* row = pattern.data + PatternView::Mod(yy, pattern.h) * 4;
    i64 xm = PatternView::Mod(xa, pattern.w);
    for (i64 k = 0; k < n;) {
        const i64 m = std::min(n - k, pattern.w - xm);
        const std::uint8_t* s = row + static_cast<std::size_t>(xm) * stride;
        const i64 end = k + m;
        for (; k + 4 <= end; k += 4, s += 4 * stride) {
            std::uint8_t* o = out + k * 4;
            std::memcpy(o, s, 4);
            std::memcpy(o + 4, s + stride, 4);
            std::memcpy(o + 8, s + 2 * stride, 4);
            std::memcpy(o + 12, s + 3 * stride, 4);
        }
        for (; k < end; ++k, s += stride) std::memcpy(out + k * 4, s, 4);
        xm = 0;
    }
}

}  // namespace

void PaintDisc(Tintora& canvas, int x, int y, i64 r) {
    const CanvasView v = CanvasView::Of(canvas);
    if (v.Empty()) return;
    if (!canvas.canDrawOnBlack && v.IsBlack(x, y)) return;
    if (r <= 0) return;
    const std::uint8_t color[4] = {canvas.paintColor.r, canvas.paintColor.g, canvas.paintColor.b,
                                   canvas.paintColor.a};
    const bool maskStop = MaskStops(canvas);
    std::uint32_t color32;
    std::memcpy(&color32, color, 4);

    if (canvas.useLockArea) {
        const bool additive = canvas.useAdditiveColors;
        const float t = Clamp01(SaneStrength(canvas.brushAlphaStrength) * color[3] / 255.0f);
        ForEachDiscSpan(v, x, y, r, maskStop, [&](i64 yy, i64 xa, i64 xb) {
            for (i64 xx = xa; xx <= xb; ++xx) {
                const std::size_t off = v.Offset(xx, yy);
                if (LockedOut(v, true, off)) continue;
                if (additive)
                    BlendPixel(v.px + off, color, t);
                else
                    Store32(v.px + off, color32);
            }
        });
        return;
    }
    if (!canvas.useAdditiveColors) {
        ForEachDiscSpan(v, x, y, r, maskStop, [&](i64 yy, i64 xa, i64 xb) {
            FillPixels(v.px + v.Offset(xa, yy), xb - xa + 1, color32);
        });
        return;
    }
    const float t = Clamp01(SaneStrength(canvas.brushAlphaStrength) * color[3] / 255.0f);
    PixelRun runs[kRunBatch];
    std::size_t n = 0;
    ForEachDiscSpan(v, x, y, r, maskStop, [&](i64 yy, i64 xa, i64 xb) {
        const std::size_t off = v.Offset(xa, yy);
        runs[n++] = {v.px + off, xb - xa + 1, v.bytes - off, nullptr};
        if (n == kRunBatch) {
            BlendRuns(runs, n, color, t);
            n = 0;
        }
    });
    if (n > 0) BlendRuns(runs, n, color, t);
}

void PaintPatternDisc(Tintora& canvas, int x, int y, i64 r, const PatternView& pattern,
                      bool maskStop) {
    const CanvasView v = CanvasView::Of(canvas);
    if (v.Empty()) return;
    if (!canvas.canDrawOnBlack && v.IsBlack(x, y)) return;
    if (r <= 0 || !pattern.Valid()) return;
    const bool additive = canvas.useAdditiveColors;
    const float strength = SaneStrength(canvas.brushAlphaStrength);
    const bool full = pattern.Full();

    if (canvas.useLockArea) {
        constexpr i64 kChunk = 128;
        std::uint8_t row[kChunk * 4];
        ForEachDiscSpan(v, x, y, r, maskStop, [&](i64 yy, i64 xa, i64 xb) {
            for (i64 x0 = xa; x0 <= xb; x0 += kChunk) {
                const i64 count = std::min(kChunk, xb - x0 + 1);
                GatherPatternRow(pattern, full, yy, x0, count, row);
                for (i64 k = 0; k < count; ++k) {
                    const std::size_t off = v.Offset(x0 + k, yy);
                    if (LockedOut(v, true, off)) continue;
                    const std::uint8_t* src = row + k * 4;
                    if (additive)
                        BlendPixel(v.px + off, src, Clamp01(strength * src[3] / 255.0f));
                    else
                        std::memcpy(v.px + off, src, 4);
                }
            }
        });
        return;
    }
    if (!additive) {
        ForEachDiscSpan(v, x, y, r, maskStop, [&](i64 yy, i64 xa, i64 xb) {
            GatherPatternRow(pattern, full, yy, xa, xb - xa + 1, v.px + v.Offset(xa, yy));
        });
        return;
    }
    // The pattern pixels of the runs are gathered into one buffer, each run's padded to whole
    // vectors; rows wider than a piece go in several runs.
    constexpr i64 kScratchPixels = 4096, kPiece = 1024;
    alignas(32) std::uint8_t scratch[kScratchPixels * 4];
    PixelRun runs[kRunBatch];
    std::size_t n = 0;
    i64 used = 0;
    ForEachDiscSpan(v, x, y, r, maskStop, [&](i64 yy, i64 xa, i64 xb) {
        for (i64 x0 = xa; x0 <= xb; x0 += kPiece) {
            const i64 count = std::min(kPiece, xb - x0 + 1);
            const i64 padded = (count + kRunSourceAlign - 1) / kRunSourceAlign * kRunSourceAlign;
            if (n == kRunBatch || used + padded > kScratchPixels) {
                BlendRunsFrom(runs, n, strength);
                n = 0;
                used = 0;
            }
            std::uint8_t* src = scratch + used * 4;
            GatherPatternRow(pattern, full, yy, x0, count, src);
            std::memset(src + count * 4, 0, static_cast<std::size_t>(padded - count) * 4);
            const std::size_t off = v.Offset(x0, yy);
            runs[n++] = {v.px + off, count, v.bytes - off, src};
            used += padded;
        }
    });
    if (n > 0) BlendRunsFrom(runs, n, strength);
}

void VectorBrushesTools::DrawCircle(int x, int y, Tintora& canvas) {
    PaintDisc(canvas, x, y, canvas.brushSize);
}

void VectorBrushesTools::DrawPatternCircle(int x, int y, Tintora& canvas) {
    PaintPatternDisc(canvas, x, y, canvas.brushSize,
                     PatternView::Of(canvas.patternBrushBytes, canvas.customPatternWidth,
                                     canvas.customPatternHeight),
                     MaskStops(canvas));
}

namespace {

// Clipped rectangle around (px, py); pixels that are masked are skipped one by one.
template <typename Write>
void ForEachRectanglePixelRun(Tintora& canvas, const CanvasView& v, i64 px, i64 py, Write&& write) {
    const i64 w = canvas.customBrushWidth;
    const i64 h = canvas.customBrushHeight;
    if (h <= 0 || w <= 0) return;
    const i64 left = px - w / 2;
    const i64 bottom = py - h / 2;
    const i64 x0 = std::max<i64>(left, 0), x1 = std::min<i64>(left + w - 1, v.width - 1);
    const i64 y0 = std::max<i64>(bottom, 0), y1 = std::min<i64>(bottom + h - 1, v.height - 1);
    if (x0 > x1 || y0 > y1) return;
    const bool masked = MaskStops(canvas) && v.mask;
    for (i64 yy = y0; yy <= y1; ++yy) {
        if (!masked) {
            write(yy, x0, x1);
            continue;
        }
        i64 run = x0;
        for (i64 xx = x0; xx <= x1; ++xx) {
            if (v.mask[v.Offset(xx, yy) + 3] != 0) {
                if (xx > run) write(yy, run, xx - 1);
                run = xx + 1;
            }
        }
        if (run <= x1) write(yy, run, x1);
    }
}

void PatternRun(const CanvasView& v, const PatternView& pattern, i64 yy, i64 xa, i64 xb) {
    std::uint8_t* p = v.px + v.Offset(xa, yy);
    for (i64 xx = xa; xx <= xb; ++xx, p += 4)
        std::memcpy(p, pattern.data + pattern.Index(xx, yy), 4);
}

}  // namespace

void VectorBrushesTools::DrawRectangle(int px, int py, Tintora& canvas) {
    const CanvasView v = CanvasView::Of(canvas);
    if (v.Empty()) return;
    std::uint32_t color32;
    std::memcpy(&color32, &canvas.paintColor, 4);
    ForEachRectanglePixelRun(canvas, v, px, py, [&](i64 yy, i64 xa, i64 xb) {
        FillPixels(v.px + v.Offset(xa, yy), xb - xa + 1, color32);
    });
}

void VectorBrushesTools::DrawPatternRectangle(int px, int py, Tintora& canvas) {
    engine::Log::Info("DrawPatternRectangle");
    const CanvasView v = CanvasView::Of(canvas);
    const PatternView pattern = PatternView::Of(canvas.patternBrushBytes, canvas.customPatternWidth,
                                                canvas.customPatternHeight);
    if (v.Empty() || !pattern.Valid()) return;
    ForEachRectanglePixelRun(canvas, v, px, py,
                             [&](i64 yy, i64 xa, i64 xb) { PatternRun(v, pattern, yy, xa, xb); });
}

namespace {

// Stamps of radius r reach the canvas from major coordinates -(r - 1) .. size - 1 + (r - 1).
template <typename Stamp>
void DiscLine(Tintora& canvas, engine::Vec2 start, engine::Vec2 end, Stamp&& stamp) {
    const CanvasView v = CanvasView::Of(canvas);
    const i64 r = canvas.brushSize;
    if (v.Empty() || r <= 0) return;
    const BresenhamLine line = BresenhamLine::Between(start, end);
    const i64 size = line.xMajor ? v.width : v.height;
    ForEachSpacedPoint(line, canvas.brushSize >> 1, -(r - 1), size - 1 + (r - 1),
                       [&](i64 px, i64 py) { stamp(static_cast<int>(px), static_cast<int>(py)); });
}

// What both ways of painting a rectangle stroke start from: the walk, the brush size and the
// stamp period (a stamp every min(w / 2, h / 2) + 1 points).
struct RectangleStroke {
    CanvasView v;
    i64 w, h;
    BresenhamLine line;
    i64 period;
    RectangleStroke(Tintora& canvas, engine::Vec2 start, engine::Vec2 end)
        : v(CanvasView::Of(canvas)),
          w(canvas.customBrushWidth),
          h(canvas.customBrushHeight),
          line(BresenhamLine::Between(start, end)),
          period(std::min(w / 2, h / 2) + 1) {}
    bool Empty() const { return v.Empty() || w <= 0 || h <= 0; }
};

void PaintRectangleUnion(Tintora& canvas, const RectangleStroke& stroke) {
    const auto& [v, w, h, line, period] = stroke;
    const i64 count = (line.last + 1) / period;  // stamps k = 1 .. count at n = k * period - 1
    if (count <= 0) return;
    auto sx = [&](i64 k) { return line.X(k * period - 1); };
    auto sy = [&](i64 k) { return line.Y(k * period - 1); };
    // Rectangles are plain overwrites, so the stroke is the union of its stamps. Consecutive
    // stamps are at most `period` <= w (and <= h) apart, so they overlap or touch; for a canvas
    // row the stamps covering it are a run of consecutive k whose x spans join into one.
    const i64 down = h / 2, up = h - 1 - h / 2;
    const i64 yFirst = std::min(sy(1), sy(count)), yLast = std::max(sy(1), sy(count));
    const i64 rowA = std::max<i64>(yFirst - down, 0),
              rowB = std::min<i64>(yLast + up, v.height - 1);
    // g(k) = sign * y(k) rises with k.
    const i64 sign = line.sy;
    auto lowerBound = [&](i64 value) {  // first k with g(k) >= value, or count + 1
        i64 lo = 1, hi = count + 1;
        while (lo < hi) {
            const i64 mid = lo + (hi - lo) / 2;
            if (sign * sy(mid) >= value)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    std::uint32_t color32;
    std::memcpy(&color32, &canvas.paintColor, 4);
    const bool masked = MaskStops(canvas) && v.mask;
    for (i64 row = rowA; row <= rowB; ++row) {
        // Stamps with y in [row - up, row + down] cover this row.
        const i64 ya = row - up, yb = row + down;
        const i64 ga = sign > 0 ? ya : -yb, gb = sign > 0 ? yb : -ya;
        const i64 ka = lowerBound(ga);
        const i64 kb = lowerBound(gb + 1) - 1;
        if (ka > kb) continue;
        const i64 xa = std::min(sx(ka), sx(kb)) - w / 2;
        const i64 xb = std::max(sx(ka), sx(kb)) - w / 2 + w - 1;
        const i64 x0 = std::max<i64>(xa, 0), x1 = std::min<i64>(xb, v.width - 1);
        for (i64 xx = x0; xx <= x1; ++xx) {
            const std::size_t off = v.Offset(xx, row);
            if (masked && v.mask[off + 3] != 0) continue;
            Store32(v.px + off, color32);
        }
    }
}

}  // namespace

void VectorBrushesTools::DrawLine(engine::Vec2 start, engine::Vec2 end, Tintora& canvas) {
    DiscLine(canvas, start, end, [&](int px, int py) { DrawCircle(px, py, canvas); });
}

void VectorBrushesTools::DrawLineWithPattern(engine::Vec2 start, engine::Vec2 end,
                                             Tintora& canvas) {
    DiscLine(canvas, start, end, [&](int px, int py) { DrawPatternCircle(px, py, canvas); });
}

void VectorBrushesTools::DrawLineWithVectorBrush(engine::Vec2 start, engine::Vec2 end,
                                                 Tintora& canvas) {
    const RectangleStroke stroke(canvas, start, end);
    if (stroke.Empty()) return;
    const auto& [v, w, h, line, period] = stroke;
    // Stamps whose rectangle reaches the canvas along the major axis.
    const i64 size = line.xMajor ? v.width : v.height;
    const i64 extent = line.xMajor ? w : h;
    const i64 minus = extent / 2, plus = extent - 1 - extent / 2;
    i64 first, endIndex;
    if (!line.MajorWindow(-plus, size - 1 + minus, first, endIndex)) return;
    const i64 stamps = (endIndex + 1) / period - (first + period) / period + 1;
    // Many stamps (a huge rectangle on a long line): paint their union instead, row by row.
    if (stamps > 4 * (v.width + v.height) + 256) {
        PaintRectangleUnion(canvas, stroke);
        return;
    }
    ForEachSpacedPoint(line, period - 1, -plus, size - 1 + minus, [&](i64 px, i64 py) {
        DrawRectangle(static_cast<int>(px), static_cast<int>(py), canvas);
    });
}

void VectorBrushesTools::DrawLineWithVectorBrushAsUnion(engine::Vec2 start, engine::Vec2 end,
                                                        Tintora& canvas) {
    const RectangleStroke stroke(canvas, start, end);
    if (!stroke.Empty()) PaintRectangleUnion(canvas, stroke);
}

}  // namespace Tintora::Tools
