// Bitmap brushes: the stamp, its lines, the stamp line, the pattern dot and the thick band
// against the straightforward reading, on random canvases and brushes.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "game/paint/Tintora.h"
#include "game/paint/tools/BitmapBrushesTools.h"
#include "game/paint/tools/ReferenceDrawing.h"
#include "game/paint/tools/ToolTestSupport.h"
#include "game/paint/tools/VectorBrushesTools.h"
#include "support/TestEngine.h"

using namespace paint_test;
using Tintora::BrushProperties;
using Tintora::Tools::BitmapBrushesTools;
using Canvas = Tintora::Tintora;
using engine::Vec2;

namespace paint_test::ref {
namespace {

// std::fmod keeps the sign of its first argument, so a negative remainder is moved up by one
// period: -1.5 with period 4 becomes 2.5. Pattern positions left of or below the canvas then still
// land inside the pattern. The period must be positive.
float FMod(float a, float m) {
    float r = std::fmod(a, m);
    return r < 0 ? r + m : r;
}

// The stamp as described. For an even size the pattern index is the written float formula; for
// an odd size the canvas pixel's own coordinate (so whole pattern pixels are read).
void CustomBrush2(Canvas& c, int px, int py) {
    const long w = c.customBrushWidth, h = c.customBrushHeight;
    // Halves round down, so an even brush leans to the lower left: width 4 at 8 covers 6 to 9,
    // while width 3 at 5 covers 4 to 6 evenly.
    const long left = px - w / 2, bottom = py - h / 2;
    const std::uint8_t clear[4] = {c.clearColor.r, c.clearColor.g, c.clearColor.b, c.clearColor.a};
    const std::uint8_t paint[4] = {c.paintColor.r, c.paintColor.g, c.paintColor.b, c.paintColor.a};
    const long pw = c.customPatternWidth, ph = c.customPatternHeight;
    const long len = static_cast<long>(c.patternBrushBytes.size());
    for (long j = 0; j < h; ++j) {
        for (long i = 0; i < w; ++i) {
            const long x = left + i, y = bottom + j;
            // The brush image is stored row by row, four bytes a pixel, unlike the pattern, which
            // is stored by columns.
            const std::size_t s = static_cast<std::size_t>(i + j * w) * 4;
            if (!Inside(c, x, y)) continue;
            std::uint8_t* p = &c.pixels[Off(c, x, y)];
            if (!c.canDrawOnBlack && Black(p)) continue;
            if (s + 3 >= c.customBrushBytes.size()) continue;  // beyond the image: transparent
            const std::uint8_t* b = &c.customBrushBytes[s];
            if (b[3] == 0) continue;
            // The lock is read from the first byte of the mask pixel, and only the value 1 lets
            // paint through.
            if (c.useLockArea && c.lockMaskPixels[Off(c, x, y)] != 1) continue;
            // The paint colour is the fallback, so a mode other than the three tested below paints
            // with it.
            const std::uint8_t* target = paint;
            if (c.brushMode == BrushProperties::Clear) target = clear;
            if (c.brushMode == BrushProperties::Simple) target = b;
            if (c.brushMode == BrushProperties::Pattern) {
                if (len == 0) return;
                const float rowF = h % 2 == 0 ? FMod(j - h * 0.5f + py, static_cast<float>(ph))
                                              : static_cast<float>(Mod(y, ph));
                const float colF = w % 2 == 0 ? FMod(i - w * 0.5f + px, static_cast<float>(pw))
                                              : static_cast<float>(Mod(x, pw));
                // Columns are the outer step of the pattern. With a width of 4, row 2 of column 1
                // starts at (2 + 1 * 4) * 4 = 24. Wrapping by the length keeps the offset inside
                // when the size fields and the buffer disagree.
                const long k = Mod(static_cast<long>((rowF + colF * pw) * 4), len);
                target = &c.patternBrushBytes[static_cast<std::size_t>(k)];
            }
            // The weight matters only with additive colours. It comes either from the brush
            // pixel's alpha or from the paint's alpha times the strength, and the random strengths
            // can push the second outside 0 to 1.
            const float t = c.useCustomBrushAlpha ? b[3] / 255.0f
                                                  : c.paintColor.a / 255.0f * c.brushAlphaStrength;
            for (int k = 0; k < 4; ++k)
                p[k] = c.useAdditiveColors ? Blend(p[k], target[k], t) : target[k];
        }
    }
}

// The vector pattern disc of radius `size` from `source`, with no mask stop.
void PatternDot(Canvas& c, int x, int y, const Bytes& source, long r) {
    // Black is tested once, at the centre, and drops the whole dot, whereas the stamp tests each
    // pixel. A centre off the canvas skips the test and the part that overlaps is still drawn.
    if (!c.canDrawOnBlack && Inside(c, x, y) && Black(&c.pixels[Off(c, x, y)])) return;
    if (r <= 0 || source.empty()) return;
    const long w = c.customPatternWidth, len = static_cast<long>(source.size());
    // One counter walks the square of side 2r. For r = 2 it runs to 16, and i = 5 gives dx = 5 % 4
    // - 2 = -1 and dy = 5 / 4 - 2 = -1.
    for (long i = 0; i < 4 * r * r; ++i) {
        const long dx = i % (2 * r) - r, dy = i / (2 * r) - r;
        // The comparison is strict, so pixels exactly r away stay out; a dot of radius 1 is just
        // its centre.
        if (!(dx * dx + dy * dy < r * r)) continue;
        const long px = x + dx, py = y + dy;
        if (!Inside(c, px, py)) continue;
        const std::size_t off = Off(c, px, py);
        if (c.useLockArea && c.lockMaskPixels[off] != 1) continue;
        // The pattern offset depends on the canvas position and not on the dot's centre, so
        // overlapping dots along a line continue one pattern without seams.
        const std::uint8_t* src = &source[PatternOffset(w, len, px, py)];
        const float t = c.brushAlphaStrength * src[3] / 255.0f;
        for (int k = 0; k < 4; ++k)
            c.pixels[off + k] = c.useAdditiveColors ? Blend(c.pixels[off + k], src[k], t) : src[k];
    }
}

// An integer line walk that lays a band across the line at each step. It copies four bytes
// straight into the canvas: the lock, the black test and the blending that the stamp and the dot
// obey play no part here.
void LineBrush(Canvas& c, Vec2 start, Vec2 end, int size, bool isPattern, const Bytes& source) {
    if (isPattern && source.empty()) return;
    const long pw = c.customPatternWidth, len = static_cast<long>(source.size());
    auto put = [&](long x, long y) {
        if (!Inside(c, x, y)) return;
        const std::size_t off = Off(c, x, y);
        if (isPattern) {
            std::memcpy(&c.pixels[off], &source[PatternOffset(pw, len, x, y)], 4);
        } else {
            std::memcpy(&c.pixels[off], &c.paintColor, 4);
        }
    };
    // The casts drop the fraction, so both ends are whole pixels before any difference is taken:
    // 7.9 becomes 7 and -3.5 becomes -3.
    long x = static_cast<long>(start.x), y = static_cast<long>(start.y);
    const long x1 = static_cast<long>(end.x), y1 = static_cast<long>(end.y);
    const long adx = std::labs(x1 - x), ady = std::labs(y1 - y);
    // Equal coordinates give -1, which does no harm: with no distance along the minor axis the
    // error term stays negative, so that step is not taken.
    const long sx = x1 > x ? 1 : -1, sy = y1 > y ? 1 : -1;
    // Axis a steps every point, b by the error term; plot(a, b) puts the pixel and the band.
    auto walk = [&](long& a, long& b, long a1, long sa, long sb, long da, long db, auto plot) {
        long f = 2 * db - da;
        // Both end points stay unpainted. From 0 to 5 the first point plotted is 1, and the walk
        // stops at 4, where the distance left is 1. A line of length 0 or 1 draws nothing.
        while (std::labs(a - a1) > 1) {
            a += sa;
            // The error term decides when the minor axis moves. For da = 8 and db = 2 it starts at
            // -4 and gains 4 a point, so b first steps at the second point; after that step it
            // takes four more points to step again.
            if (f >= 0) {
                b += sb;
                f -= 2 * da;
            }
            plot(a, b);
            f += 2 * db;
            // Size 5 covers b - 2 to b + 2, and size 4 covers b - 2 to b + 1. Zero and negative
            // sizes give an empty range, leaving only the centre pixel plotted above.
            for (long r = b - size / 2; r <= b - size / 2 + size - 1; ++r) plot(a, r);
        }
    };
    // The longer axis leads so that the line has no holes, and an exact diagonal goes to the y
    // walk. The band always lies across the leading axis, which is why the second call swaps the
    // arguments back.
    if (2 * ady < 2 * adx)
        walk(x, y, x1, sx, sy, adx, ady, [&](long a, long b) { put(a, b); });
    else
        walk(y, x, y1, sy, sx, ady, adx, [&](long a, long b) { put(b, a); });
}

}  // namespace
}  // namespace paint_test::ref

namespace {

// Builds one random case. The order of the draws is part of the case: a call added, removed or
// moved here changes every later value for the same seed, so a failing round would no longer be
// the same one.
void Randomise(Rng& rng, Canvas& c) {
    const int w = rng.Int(1, 40), h = rng.Int(1, 40);
    SetUpCanvas(c, w, h);
    RandomImage(rng, c.pixels, w, h, 5);
    c.paintColor = {rng.Byte(), rng.Byte(), rng.Byte(), rng.Byte()};
    c.clearColor = {rng.Byte(), rng.Byte(), rng.Byte(), rng.Byte()};
    // Zero and negative sizes are included on purpose, as are strengths below 0 and above 1 a few
    // lines down.
    c.brushSize = rng.Int(-2, 20);
    c.useAdditiveColors = rng.Chance(0.5);
    c.useCustomBrushAlpha = rng.Chance(0.5);
    c.brushAlphaStrength = rng.Float(-0.3f, 1.4f);
    c.canDrawOnBlack = rng.Chance(0.5);
    RandomLock(rng, c);
    c.brushMode = static_cast<BrushProperties>(rng.Int(0, 3));
    const int bw = rng.Int(1, 13);
    c.customBrushWidth = c.customBrushHeight = bw;
    RandomBytes(rng, c.customBrushBytes, static_cast<std::size_t>(bw) * bw * 4);
    // A random alpha byte is rarely zero, so about a third of the brush pixels are made
    // transparent to exercise the skipping of such pixels.
    for (std::size_t i = 3; i < c.customBrushBytes.size(); i += 4)
        if (rng.Chance(0.3)) c.customBrushBytes[i] = 0;
    // Some brush images are cut short, possibly in the middle of a pixel, so the drawing code must
    // treat the missing pixels as transparent instead of reading past the end.
    if (rng.Chance(0.1))
        c.customBrushBytes.resize(static_cast<std::size_t>(rng.Int(0, bw * bw * 4)));
    RandomPattern(rng, c, 8);
}

class BitmapBrushes : public testing_support::QuietLogTest {};

}  // namespace

TEST_F(BitmapBrushes, StampsMatchTheStraightforwardReading) {
    for (int round = 0; round < 3000; ++round) {
        // Each round has its own seed, so a failure can be replayed alone. The bases 20000, 30000
        // and 40000 are far enough apart that the three tests share no seed.
        Rng rng(20000 + round);
        Canvas mine;
        Randomise(rng, mine);
        // The copy must be taken before drawing, so both sides start from the same pixels and
        // settings.
        Canvas theirs = CopyCanvas(mine);
        // Positions reach 15 pixels beyond each edge and brushes are at most 13 wide, so the
        // rounds include stamps cut by an edge and stamps that miss the canvas altogether.
        const int x = rng.Int(-15, mine.texWidth + 15), y = rng.Int(-15, mine.texHeight + 15);
        BitmapBrushesTools::DrawCustomBrush2(x, y, mine);
        ref::CustomBrush2(theirs, x, y);
        ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, mine.texWidth), "")
            << Describe(20000, round) << " mode " << int(mine.brushMode) << " size "
            << mine.customBrushWidth;
    }
}

TEST_F(BitmapBrushes, BrushLinesAndStampLinesMatchTheFullWalk) {
    for (int round = 0; round < 1500; ++round) {
        Rng rng(30000 + round);
        Canvas mine;
        Randomise(rng, mine);
        Canvas theirs = CopyCanvas(mine);
        // The canvas is at most 40 pixels a side: the small span keeps many lines near it, the
        // large one sends long lines across or past it.
        const float span = rng.Chance(0.5) ? 50.0f : 300.0f;
        const Vec2 a = rng.Point(span), b = rng.Point(span);
        const bool stampLine = rng.Chance(0.5);
        if (stampLine) {
            BitmapBrushesTools::DrawStampLineWithBrush(a, b, mine);
            const long w = theirs.customBrushWidth;  // no brush texture: the brush's own width
            ref::Walk(
                a, b, w, [&](int x, int y) { ref::CustomBrush2(theirs, x, y); }, w);
        } else {
            BitmapBrushesTools::DrawLineWithBrush(a, b, mine);
            // Half of the brush size, rounded down, goes into the walk: 20 gives 10, 1 gives 0 and
            // -2 gives -1, so the degenerate values are compared as well.
            ref::Walk(a, b, theirs.brushSize >> 1,
                      [&](int x, int y) { ref::CustomBrush2(theirs, x, y); });
        }
        ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, mine.texWidth), "")
            << Describe(30000, round) << (stampLine ? " stamp line" : " brush line");
    }
}

TEST_F(BitmapBrushes, PatternDotsAndThickBandsMatchTheStraightforwardReading) {
    for (int round = 0; round < 2000; ++round) {
        Rng rng(40000 + round);
        Canvas mine;
        Randomise(rng, mine);
        Canvas theirs = CopyCanvas(mine);
        // The edge image has the pattern's size, as line painting sets it up.
        Bytes source;
        RandomBytes(rng, source, mine.patternBrushBytes.size());
        if (rng.Chance(0.5)) {
            const int x = rng.Int(-20, mine.texWidth + 20), y = rng.Int(-20, mine.texHeight + 20);
            const int size = rng.Int(-2, 18);
            // The dot takes its colours from the image passed in, not from the canvas's own
            // pattern bytes. The two differ here, so reading the wrong one would show up.
            BitmapBrushesTools::DrawPatternCircle(x, y, source, size, mine);
            ref::PatternDot(theirs, x, y, source, size);
        } else {
            const float span = rng.Chance(0.5) ? 50.0f : 500.0f;
            const Vec2 a = rng.Point(span), b = rng.Point(span);
            const int size = rng.Int(-2, 25);
            const bool pattern = rng.Chance(0.5);
            BitmapBrushesTools::DrawLineBrush(a, b, size, pattern, source, mine);
            ref::LineBrush(theirs, a, b, size, pattern, source);
        }
        ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, mine.texWidth), "")
            << Describe(40000, round);
    }
}

namespace {

// A 16 x 16 canvas with a square brush and no blending, so a painted pixel holds exact source
// bytes. The brush must have size * size * 4 bytes to be complete.
Canvas WithBrush(int size, std::vector<std::uint8_t> brush) {
    Canvas c;
    SetUpCanvas(c, 16, 16);
    c.customBrushWidth = c.customBrushHeight = size;
    c.customBrushBytes = std::move(brush);
    c.useAdditiveColors = false;
    c.paintColor = {10, 20, 30, 255};
    return c;
}

// The pointer goes straight into the canvas's buffer, so it holds only until pixels is resized.
// Widening y first keeps the product out of int arithmetic.
const std::uint8_t* Px(const Canvas& c, int x, int y) {
    return &c.pixels[(static_cast<std::size_t>(y) * c.texWidth + x) * 4];
}

}  // namespace

TEST_F(BitmapBrushes, OnlyTheOpaquePartOfABrushPaintsAndTheModeChoosesTheColour) {
    // 4 x 4 brush: a transparent border around a 2 x 2 core of (100, 150, 200, 60).
    std::vector<std::uint8_t> brush(4 * 4 * 4, 0);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 2; ++i) {
            std::uint8_t* b = &brush[(i + j * 4) * 4];
            b[0] = 100, b[1] = 150, b[2] = 200, b[3] = 60;
        }
    Canvas simple = WithBrush(4, brush);
    simple.brushMode = BrushProperties::Simple;
    // Brush columns 1 and 2 land on 6 + 1 = 7 and 6 + 2 = 8, the core tested below.
    BitmapBrushesTools::DrawCustomBrush2(8, 8, simple);  // left = bottom = 6
    Canvas plain = WithBrush(4, brush);
    plain.brushMode = BrushProperties::Default;
    BitmapBrushesTools::DrawCustomBrush2(8, 8, plain);
    int painted = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool core = x >= 7 && x <= 8 && y >= 7 && y <= 8;
            // The count runs over the whole image and relies on the canvas starting with zero
            // alpha and the paint having alpha 255. Only 4 of the 16 brush pixels may be counted.
            painted += Px(plain, x, y)[3] != 0;
            if (!core) continue;
            // Partial brush alpha only selects pixels; the written alpha is the target's.
            EXPECT_EQ(std::vector<int>(Px(simple, x, y), Px(simple, x, y) + 4),
                      (std::vector<int>{100, 150, 200, 60}));
            EXPECT_EQ(std::vector<int>(Px(plain, x, y), Px(plain, x, y) + 4),
                      (std::vector<int>{10, 20, 30, 255}));
        }
    EXPECT_EQ(painted, 4);
}

TEST_F(BitmapBrushes, AStampLineShorterThanNineTenthsOfTheBrushDrawsNothing) {
    // The same canvas serves all three lines. The brush is opaque throughout, so a single stamp on
    // the canvas would leave a non-zero alpha behind.
    Canvas c = WithBrush(10, std::vector<std::uint8_t>(10 * 10 * 4, 255));
    BitmapBrushesTools::DrawStampLineWithBrush({2, 2}, {10, 2}, c);  // 8 < 9
    for (std::size_t i = 3; i < c.pixels.size(); i += 4) ASSERT_EQ(c.pixels[i], 0);
    BitmapBrushesTools::DrawStampLineWithBrush({0, 2}, {15, 2},
                                               c);  // ends at x = 7, before the count passes 10
    for (std::size_t i = 3; i < c.pixels.size(); i += 4) ASSERT_EQ(c.pixels[i], 0);
    BitmapBrushesTools::DrawStampLineWithBrush({0, 2}, {30, 2}, c);  // point 10 is 20 away: stamped
    EXPECT_NE(Px(c, 10, 2)[3], 0);
}

TEST_F(BitmapBrushes, OddBrushSizesReadWholePatternPixels) {
    // A 3 x 3 brush over a pattern whose pixels are all different: every stamped pixel holds
    // some pattern pixel's four bytes, never a mix of two.
    Canvas c = WithBrush(3, std::vector<std::uint8_t>(3 * 3 * 4, 255));
    c.brushMode = BrushProperties::Pattern;
    c.customPatternWidth = c.customPatternHeight = 4;
    // Pixel i holds i, i + 100 and i + 200, so the first byte names the pixel and the second must
    // agree with it. The largest value, 215, still fits a byte.
    for (int i = 0; i < 16; ++i)
        c.patternBrushBytes.insert(
            c.patternBrushBytes.end(),
            {std::uint8_t(i), std::uint8_t(i + 100), std::uint8_t(i + 200), 255});
    // A 3 x 3 brush at (5, 6) covers columns 4 to 6 and rows 5 to 7. Canvas pixel (6, 7) must show
    // pattern pixel 3 + 2 * 4 = 11, with 111 as its second byte.
    BitmapBrushesTools::DrawCustomBrush2(5, 6, c);
    for (int y = 5; y <= 7; ++y)
        for (int x = 4; x <= 6; ++x) {
            const std::uint8_t* p = Px(c, x, y);
            // Canvas pixel (x, y) shows pattern column x mod 4, row y mod 4.
            const int k = (y % 4) + (x % 4) * 4;
            EXPECT_EQ(p[0], k);
            EXPECT_EQ(p[1], k + 100);
        }
}

// No result is compared here. A round passes when its call returns without a crash, so a build
// with memory checking gets the most out of it.
TEST_F(BitmapBrushes, HostileCallsStayInsideTheirBuffers) {
    Rng rng(99);
    const int extremes[] = {0,     1,      -1,     INT_MAX, INT_MIN, INT_MAX / 2, -INT_MAX / 2,
                            65536, -65536, 1 << 20};
    // 2147483648 is one above the largest int, and -2147483904 is the nearest float below the
    // smallest. Converting either straight to int is undefined, as it is for NaN and the
    // infinities.
    const float fextremes[] = {0.0f,      1e30f,         -1e30f,         NAN,  INFINITY,
                               -INFINITY, 2147483648.0f, -2147483904.0f, 7.5f, -3.5f};
    HostilePicks pick{rng, extremes, fextremes};
    for (int round = 0; round < 400; ++round) {
        Canvas c;
        Randomise(rng, c);
        HostileBrushSettings(pick, c);
        if (rng.Chance(0.2)) c.brushMode = static_cast<BrushProperties>(pick.Int());
        // These resizes leave the buffers out of step with the width and height fields, so an
        // offset worked out from the fields alone could point past the end.
        if (rng.Chance(0.2)) c.patternBrushBytes.resize(static_cast<std::size_t>(rng.Int(0, 30)));
        if (rng.Chance(0.2)) c.customBrushBytes.resize(static_cast<std::size_t>(rng.Int(0, 30)));
        if (rng.Chance(0.1)) c.texHeight = pick.Int();
        if (rng.Chance(0.1)) c.lockMaskPixels.resize(static_cast<std::size_t>(rng.Int(0, 30)));
        Bytes source;
        RandomBytes(rng, source, static_cast<std::size_t>(rng.Int(0, 40)));
        int size = pick.Int();
        // Half of the sizes above 4096 are replaced by 1 to 64, so that enough rounds use a size
        // that really draws something.
        if (size > 4096 && rng.Chance(0.5)) size = rng.Int(1, 64);
        switch (rng.Int(0, 4)) {
            case 0:
                BitmapBrushesTools::DrawCustomBrush2(pick.Int(), pick.Int(), c);
                break;
            case 1:
                BitmapBrushesTools::DrawLineWithBrush({pick.Float(), pick.Float()},
                                                      {pick.Float(), pick.Float()}, c);
                break;
            case 2:
                BitmapBrushesTools::DrawStampLineWithBrush({pick.Float(), pick.Float()},
                                                           {pick.Float(), pick.Float()}, c);
                break;
            case 3:
                BitmapBrushesTools::DrawPatternCircle(pick.Int(), pick.Int(), source, size, c);
                break;
            default:
                BitmapBrushesTools::DrawLineBrush({pick.Float(), pick.Float()},
                                                  {pick.Float(), pick.Float()}, size,
                                                  rng.Chance(0.5), source, c);
                break;
        }
    }
}
