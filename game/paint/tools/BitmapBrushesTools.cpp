/*
 * Stamps the canvas's brush image, and draws pattern discs and thick lines, straight into the
 * canvas bytes. Both brush line methods walk a Bresenham line and call the single stamp at spaced
 * points, so the black, lock and blending rules for brush images sit in one place. The thick line
 * runs its own walk and overwrites pixels without those rules. Stamps and lines are clipped to the
 * canvas before their loops, so far-off coordinates do not cost long walks.
 */
#include "game/paint/tools/BitmapBrushesTools.h"

#include <algorithm>

#include "game/paint/Tintora.h"
#include "game/paint/tools/BresenhamLine.h"
#include "game/paint/tools/CanvasView.h"

namespace Tintora::Tools {

namespace {

// The part of the brush image a stamp really has: rows and columns the byte buffer holds.
struct BrushExtent {
    i64 w = 0, h = 0;        // declared size
    i64 cols = 0, rows = 0;  // columns of the first row and rows present in the buffer
    i64 pixelCount = 0;      // whole pixels in the buffer
    bool Empty() const { return cols <= 0 || rows <= 0; }

    // A buffer shorter than the declared size is used as far as it goes. A 4 by 4 brush with 10
    // pixels gives cols 4 and rows (10 + 3) / 4 = 3, the third row being partial. The early return
    // leaves cols and rows at 0, which Empty() reports.
    static BrushExtent Of(const Tintora& c) {
        BrushExtent e;
        e.w = c.customBrushWidth;
        e.h = c.customBrushHeight;
        e.pixelCount = static_cast<i64>(c.customBrushBytes.size() / 4);
        if (e.w <= 0 || e.h <= 0 || e.pixelCount <= 0) return e;
        e.cols = std::min(e.w, e.pixelCount);
        e.rows = std::min(e.h, (e.pixelCount + e.w - 1) / e.w);
        return e;
    }
};

// Window of stamp centres (along the line's major axis) whose brush reaches the canvas.
void BrushReach(const Tintora& c, const CanvasView& v, const BresenhamLine& line, i64& lo,
                i64& hi) {
    const BrushExtent e = BrushExtent::Of(c);
    const i64 size = line.xMajor ? v.width : v.height;
    const i64 extent = line.xMajor ? e.w : e.h;
    const i64 present = line.xMajor ? e.cols : e.rows;
    // A stamp centred at c covers c - minus to c + plus on this axis. For a full brush 4 wide on a
    // canvas 100 wide, minus is 2 and plus is 1, so centres from -1 to 101 still touch a pixel.
    const i64 minus = extent / 2, plus = present - 1 - extent / 2;
    lo = -plus;
    hi = size - 1 + minus;
}

}  // namespace

void BitmapBrushesTools::DrawCustomBrush2(int px, int py, Tintora& canvas) {
    const CanvasView v = CanvasView::Of(canvas);
    const BrushExtent e = BrushExtent::Of(canvas);
    if (v.Empty() || e.Empty()) return;
    // Odd sizes are centred and even ones reach one pixel further towards the origin: width 5
    // covers px - 2 to px + 2, width 4 covers px - 2 to px + 1. The 64-bit type keeps this from
    // overflowing near the int limits.
    const i64 left = static_cast<i64>(px) - e.w / 2;
    const i64 bottom = static_cast<i64>(py) - e.h / 2;
    const i64 j0 = std::max<i64>(0, -bottom), j1 = std::min<i64>(e.rows, v.height - bottom);
    const i64 i0 = std::max<i64>(0, -left);
    const i64 iCanvas = std::min<i64>(e.w, v.width - left);
    if (j0 >= j1 || i0 >= iCanvas) return;

    const std::uint8_t* brush = canvas.customBrushBytes.data();
    const bool blackStops = !canvas.canDrawOnBlack;
    const bool useLock = canvas.useLockArea;
    const bool additive = canvas.useAdditiveColors;
    const bool brushAlpha = canvas.useCustomBrushAlpha;
    const BrushProperties mode = canvas.brushMode;
    const std::uint8_t clear[4] = {canvas.clearColor.r, canvas.clearColor.g, canvas.clearColor.b,
                                   canvas.clearColor.a};
    const std::uint8_t paint[4] = {canvas.paintColor.r, canvas.paintColor.g, canvas.paintColor.b,
                                   canvas.paintColor.a};
    // Used for the whole stamp when the brush's own alpha is not. Paint alpha 255 with strength
    // 0.5 gives 0.5.
    const float fixedT =
        Clamp01(canvas.paintColor.a / 255.0f * SaneStrength(canvas.brushAlphaStrength));
    const PatternView pattern = PatternView::Of(canvas.patternBrushBytes, canvas.customPatternWidth,
                                                canvas.customPatternHeight);
    if (mode == BrushProperties::Pattern && !pattern.Valid()) return;
    // The switch below treats an unlisted value as Pattern, and the check above only vouches for
    // the pattern when the mode really is Pattern. Other values must therefore leave here.
    if (mode != BrushProperties::Clear && mode != BrushProperties::Default &&
        mode != BrushProperties::Simple && mode != BrushProperties::Pattern)
        return;

    for (i64 j = j0; j < j1; ++j) {
        // Columns of this brush row that the buffer holds and that land on the canvas.
        const i64 rowStart = j * e.w;
        // Only a partial last row is shortened by the buffer. With 10 pixels in a brush 4 wide,
        // row 2 starts at 8 and keeps columns 0 and 1.
        const i64 i1 = std::min<i64>(iCanvas, e.pixelCount - rowStart);
        const i64 yy = bottom + j;
        for (i64 i = i0; i < i1; ++i) {
            const i64 xx = left + i;
            const std::size_t off = v.Offset(xx, yy);
            std::uint8_t* p = v.px + off;
            // Protects black pixels with any non-zero alpha; fully transparent black can still be
            // painted.
            if (blackStops && p[3] != 0 && p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            const std::uint8_t* b = brush + (rowStart + i) * 4;
            // Applies in every mode, so the image's transparent pixels shape the stamp even when
            // the colour comes from elsewhere.
            if (b[3] == 0) continue;
            // The lock mask shares the pixel's byte offset and only the value 1 permits painting.
            // With locking on and no mask, nothing is drawn.
            if (useLock && (v.lock == nullptr || v.lock[off] != 1)) continue;
            const std::uint8_t* target;
            switch (mode) {
                case BrushProperties::Clear:
                    target = clear;
                    break;
                case BrushProperties::Default:
                    target = paint;
                    break;
                case BrushProperties::Simple:
                    target = b;
                    break;
                default:
                    // The canvas pixel's own coordinates, so odd brush sizes read whole
                    // pattern pixels (for even sizes this is the brush-centred formula).
                    target = pattern.data + pattern.Index(xx, yy);
                    break;
            }
            // Without blending all four bytes are replaced, alpha included, so a half-transparent
            // brush pixel paints as fully as an opaque one.
            if (!additive)
                std::memcpy(p, target, 4);
            else
                BlendPixel(p, target, brushAlpha ? b[3] / 255.0f : fixedT);
        }
    }
}

void BitmapBrushesTools::DrawLineWithBrush(engine::Vec2 start, engine::Vec2 end, Tintora& canvas) {
    const CanvasView v = CanvasView::Of(canvas);
    if (v.Empty() || BrushExtent::Of(canvas).Empty()) return;
    const BresenhamLine line = BresenhamLine::Between(start, end);
    i64 lo, hi;
    BrushReach(canvas, v, line, lo, hi);
    // Spacing is half of brushSize, not of the image: 24 gives 12. The window limits the major
    // axis only; stamps that miss on the other axis return early in DrawCustomBrush2.
    ForEachSpacedPoint(line, canvas.brushSize >> 1, lo, hi, [&](i64 x, i64 y) {
        DrawCustomBrush2(static_cast<int>(x), static_cast<int>(y), canvas);
    });
}

void BitmapBrushesTools::DrawStampLineWithBrush(engine::Vec2 start, engine::Vec2 end,
                                                Tintora& canvas) {
    const CanvasView v = CanvasView::Of(canvas);
    if (v.Empty() || BrushExtent::Of(canvas).Empty()) return;
    BresenhamLine line = BresenhamLine::Between(start, end);
    const i64 w = canvas.customBrush ? canvas.customBrush->Width() : canvas.customBrushWidth;
    // The walk ends at the first point closer than 0.9 w to the end (100 d^2 < 81 w^2, exact).
    // Only the last 0.9 w points of the walk can be that close.
    if (w > 0) {
        // (9 * w + 9) / 10 is 0.9 w rounded up, and one more point is kept as margin. For w = 10
        // the search starts 10 points before the last, and a point 9 pixels from the end is kept
        // while one 8 away ends the walk.
        const i64 from = std::max<i64>(0, line.last - (9 * w + 9) / 10 - 1);
        for (i64 n = from; n <= line.last; ++n) {
            const __int128 ddx = line.X(n) - line.x1, ddy = line.Y(n) - line.y1;
            if (100 * (ddx * ddx + ddy * ddy) < static_cast<__int128>(81) * w * w) {
                // The start itself is already too close to the end, so so short a line draws no
                // stamp.
                if (n == 0) return;
                line.last = n - 1;
                break;
            }
        }
    }
    i64 lo, hi;
    BrushReach(canvas, v, line, lo, hi);
    ForEachSpacedPoint(line, w, lo, hi, [&](i64 x, i64 y) {
        DrawCustomBrush2(static_cast<int>(x), static_cast<int>(y), canvas);
    });
}

void BitmapBrushesTools::DrawPatternCircle(int x, int y,
                                           std::span<const std::uint8_t> patternSource, int size,
                                           Tintora& canvas) {
    // The bytes come from the caller but the dimensions from the canvas, so patternSource has to
    // be laid out in the canvas's current pattern size.
    PaintPatternDisc(
        canvas, x, y, size,
        PatternView::Of(patternSource, canvas.customPatternWidth, canvas.customPatternHeight),
        false);
}

void BitmapBrushesTools::DrawLineBrush(engine::Vec2 start, engine::Vec2 end, int size,
                                       bool isPattern, std::span<const std::uint8_t> patternSource,
                                       Tintora& canvas) {
    const CanvasView v = CanvasView::Of(canvas);
    if (v.Empty()) return;
    const PatternView pattern =
        PatternView::Of(patternSource, canvas.customPatternWidth, canvas.customPatternHeight);
    if (isPattern && !pattern.Valid()) return;
    std::uint32_t color32;
    std::memcpy(&color32, &canvas.paintColor, 4);
    auto put = [&](i64 xx, i64 yy) {
        // Needed for the centre pixel, whose minor coordinate is not clipped by the walk.
        if (!v.Inside(xx, yy)) return;
        std::uint8_t* p = v.px + v.Offset(xx, yy);
        if (isPattern)
            std::memcpy(p, pattern.data + pattern.Index(xx, yy), 4);
        else
            Store32(p, color32);
    };
    const i64 x0 = TruncToInt(start.x), y0 = TruncToInt(start.y);
    const i64 x1 = TruncToInt(end.x), y1 = TruncToInt(end.y);
    const i64 dx = x1 - x0, dy = y1 - y0;
    const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const i64 half = size / 2;
    // An exact diagonal counts as vertical. Thickness is measured along the minor axis, so size 10
    // looks about 7 pixels thick at 45 degrees.
    const bool horizontal = 2 * ady < 2 * adx;
    // Major a (stepping every iteration), minor b (stepping by the error term).
    const i64 amajor = horizontal ? adx : ady, aminor = horizontal ? ady : adx;
    const i64 sMajor = (horizontal ? dx : dy) > 0 ? 1 : -1;
    const i64 sMinor = (horizontal ? dy : dx) > 0 ? 1 : -1;
    const i64 major0 = horizontal ? x0 : y0, minor0 = horizontal ? y0 : x0;
    // The loop also steps before it writes, so the start pixel is skipped too: x from 10 to 15
    // paints columns 11 to 14.
    const i64 iterations = amajor - 1;  // the walk stops one pixel short of the end
    if (iterations <= 0) return;
    // Iterations whose major coordinate misses the canvas write nothing: start at the first
    // one inside, with the minor coordinate and error it would have reached.
    const i64 majorSize = horizontal ? v.width : v.height;
    // From x = -50 to 200 on a canvas 100 wide, only iterations 50 to 149 are run.
    i64 kFirst, kLast;
    if (sMajor > 0) {
        kFirst = -major0;
        kLast = majorSize - 1 - major0;
    } else {
        kFirst = major0 - (majorSize - 1);
        kLast = major0;
    }
    kFirst = std::max<i64>(kFirst, 1);
    kLast = std::min<i64>(kLast, iterations);
    if (kFirst > kLast) return;
    const i64 f0 = 2 * aminor - amajor;
    // After k iterations the minor axis has stepped floor((2 k aminor + amajor) / (2 amajor))
    // times.
    auto steps = [&](i64 k) {
        return static_cast<i64>((static_cast<__int128>(2) * k * aminor + amajor) /
                                (static_cast<__int128>(2) * amajor));
    };
    // State after the skipped iterations must equal what stepping would have left, or clipping
    // would shift the line. With amajor 5, aminor 2 and kFirst 3, two are done: one minor step,
    // and f = -1 + 8 - 10 = -3.
    const i64 done = kFirst - 1;
    i64 minor = minor0 + sMinor * steps(done);
    __int128 f = f0 + static_cast<__int128>(2) * done * aminor -
                 static_cast<__int128>(2) * amajor * steps(done);
    i64 major = major0 + sMajor * done;
    const i64 minorSize = horizontal ? v.height : v.width;
    for (i64 k = kFirst; k <= kLast; ++k) {
        major += sMajor;
        if (f >= 0) {
            minor += sMinor;
            f -= 2 * amajor;
        }
        // The centre is written apart from the run, so size 0, whose run is empty, still gives a
        // line one pixel thick.
        if (horizontal)
            put(major, minor);
        else
            put(minor, major);
        f += 2 * aminor;
        // The run across the line, clipped.
        const i64 r0 = std::max<i64>(minor - half, 0);
        // Size 4 at minor 10 covers 8 to 11, and size 5 covers 8 to 12.
        const i64 r1 = std::min<i64>(minor - half + static_cast<i64>(size) - 1, minorSize - 1);
        for (i64 r = r0; r <= r1; ++r) {
            if (horizontal)
                put(major, r);
            else
                put(r, major);
        }
    }
}

}  // namespace Tintora::Tools
