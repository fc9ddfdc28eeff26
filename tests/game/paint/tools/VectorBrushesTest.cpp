// Vector brushes: the span-filled discs, the rectangles and the skipping line walk against the
// straightforward reading (every pixel of the 2r x 2r square in scan order, every point of the
// walk), on random canvases, plus the edges a player would notice.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "game/paint/Tintora.h"
#include "game/paint/tools/CanvasView.h"
#include "game/paint/tools/ReferenceDrawing.h"
#include "game/paint/tools/ToolTestSupport.h"
#include "game/paint/tools/VectorBrushesTools.h"
#include "support/TestEngine.h"

using namespace paint_test;
using Tintora::Tools::VectorBrushesTools;
using Canvas = Tintora::Tintora;
using engine::Vec2;

namespace paint_test::ref {
namespace {

// Draws discs, rectangles and strokes with plain loops over single pixels and requires the shipped
// brushes to leave the same bytes. The random tests fill one canvas with Randomise, copy it before
// drawing because drawing works in place, and run the shipped tool on one and the reference on the
// other. Two tests repeat this for each blend kernel the processor supports, switching the active
// level and restoring it afterwards. The rest check small cases with known pixel counts, and calls
// with extreme sizes, positions and buffer lengths.
bool Masked(const Canvas& c, std::size_t off) {
    return !c.canDrawOnBlack && c.useMaskLayerOnly && c.maskPixels[off + 3] != 0;
}
// Only a lock byte of exactly 1 lets a pixel be painted; 0, 2 and 3 all block it. With useLockArea
// off the lock mask isn't read, so it may then be empty.
bool LockedOut(const Canvas& c, std::size_t off) {
    return c.useLockArea && c.lockMaskPixels[off] != 1;
}
// Needs a pattern that isn't empty and a width other than 0, since both are used as divisors. With
// width 5, pixel (7, 11) takes column 2, row 1, which is pixel 11 of the pattern and byte 44, if
// the pattern is long enough not to wrap.
std::size_t PatternK(const Canvas& c, long x, long y) {
    return PatternOffset(c.customPatternWidth, static_cast<long>(c.patternBrushBytes.size()), x, y);
}

// The disc exactly as described: 4 r^2 indices, row = i div 2r, column = i mod 2r.
void Circle(Canvas& c, int x, int y, bool pattern) {
    const long r = c.brushSize;
    // Inside comes first because Off of a point outside would index the wrong pixel or none. A
    // centre off the canvas therefore never stops the disc.
    if (!c.canDrawOnBlack && Inside(c, x, y) && Black(&c.pixels[Off(c, x, y)])) return;
    if (4 * r * r <= 0 || r < 0) return;  // negative radii draw nothing
    if (pattern && c.patternBrushBytes.empty()) return;
    // Multiplies before dividing, as the pattern case does per pixel. Float rounding depends on
    // that order and the results are compared byte for byte.
    const float tPlain = c.brushAlphaStrength * c.paintColor.a / 255.0f;
    for (long i = 0; i < 4 * r * r; ++i) {
        // With r = 2 there are 16 indices over offsets -2 to 1. Index 5 is row 1, column 1, so dx
        // = dy = -1 and the pixel is painted, since 2 < 4.
        const long row = i / (2 * r), column = i % (2 * r);
        const long dx = column - r, dy = row - r;
        // The strict comparison drops offset -r, so the disc spans -(r - 1) to r - 1 and is
        // symmetric although the square around it is not.
        if (!(dx * dx + dy * dy < r * r)) continue;
        const long px = x + dx, py = y + dy;
        if (!Inside(c, px, py)) continue;
        const std::size_t off = Off(c, px, py);
        // A masked pixel ends the whole disc, so the scan order decides what is already painted by
        // then. It is tested before the lock, so a masked pixel outside the locked area ends the
        // disc too.
        if (Masked(c, off)) return;
        if (LockedOut(c, off)) continue;
        std::uint8_t* p = &c.pixels[off];
        const std::uint8_t color[4] = {c.paintColor.r, c.paintColor.g, c.paintColor.b,
                                       c.paintColor.a};
        const std::uint8_t* target = pattern ? &c.patternBrushBytes[PatternK(c, px, py)] : color;
        // A pattern brings its own alpha for each pixel, whereas the plain disc uses one factor
        // throughout.
        const float t = pattern ? c.brushAlphaStrength * target[3] / 255.0f : tPlain;
        // Alpha is treated like the colour channels. Without additive colours the target replaces
        // the pixel outright and the strength has no effect.
        for (int k = 0; k < 4; ++k)
            p[k] = c.useAdditiveColors ? Blend(p[k], target[k], t) : target[k];
    }
}

// Unlike the disc it has no test for a black centre, ignores the lock mask and never blends.
void Rectangle(Canvas& c, int px, int py, bool pattern) {
    const long w = c.customBrushWidth, h = c.customBrushHeight;
    // Only the height needs a check: with a width of 0 or less the inner loop simply doesn't run.
    if (h <= 0) return;
    if (pattern && c.patternBrushBytes.empty()) return;
    // Halves are rounded down, so an even size has its extra pixel on the low side: width 4 at px
    // = 7 covers 5 to 8, and width 5 covers 5 to 9.
    const long left = px - w / 2, bottom = py - h / 2;
    for (long j = 0; j < h; ++j) {
        for (long i = 0; i < w; ++i) {
            const long x = left + i, y = bottom + j;
            if (!Inside(c, x, y)) continue;
            const std::size_t off = Off(c, x, y);
            // Skips just this pixel and goes on, where the disc would stop altogether.
            if (Masked(c, off)) continue;
            const std::uint8_t color[4] = {c.paintColor.r, c.paintColor.g, c.paintColor.b,
                                           c.paintColor.a};
            const std::uint8_t* target = pattern ? &c.patternBrushBytes[PatternK(c, x, y)] : color;
            std::memcpy(&c.pixels[off], target, 4);
        }
    }
}

// Strokes: a disc at every brushSize / 2 + 1-th point of the walk, a rectangle at every
// min(w / 2, h / 2) + 1-th.
void DiscLine(Canvas& c, Vec2 a, Vec2 b, bool pattern) {
    // The walk stamps when its counter exceeds the spacing, so a radius of 8 gives spacing 4 and a
    // disc at every fifth point. The first disc falls on the fifth point, not on the start.
    Walk(a, b, c.brushSize >> 1, [&](int x, int y) { Circle(c, x, y, pattern); });
}
void RectangleLine(Canvas& c, Vec2 a, Vec2 b) {
    // The smaller half decides, so a 20 x 6 brush has spacing 3 and stamps at every fourth point.
    const long spacing = std::min(c.customBrushWidth / 2, c.customBrushHeight / 2);
    Walk(a, b, spacing, [&](int x, int y) { Rectangle(c, x, y, false); });
}

}  // namespace
}  // namespace paint_test::ref

namespace {

// A random canvas with random brush settings, a mask with scattered masked pixels and a lock
// mask of 0, 1 and other bytes.
void Randomise(Rng& rng, Canvas& c) {
    const int w = rng.Int(1, 48), h = rng.Int(1, 48);
    SetUpCanvas(c, w, h);
    RandomImage(rng, c.pixels, w, h, 5);
    c.paintColor = {rng.Byte(), rng.Byte(), rng.Byte(),
                    rng.Chance(0.3) ? std::uint8_t{255} : rng.Byte()};
    // With canDrawOnBlack off, an opaque black stroke can land on black that its own earlier
    // stamps painted, which makes the later ones refuse. The order of the stamps then shows in the
    // result.
    if (rng.Chance(0.15)) c.paintColor = {0, 0, 0, 255};
    // One canvas in ten gets a radius of 0 or less, which must draw nothing.
    c.brushSize = rng.Chance(0.1) ? rng.Int(-4, 0) : rng.Int(1, 30);
    c.useAdditiveColors = rng.Chance(0.5);
    // Values below 0 and above 1 exercise the clamping of the blend factor.
    c.brushAlphaStrength = rng.Chance(0.2) ? rng.Float(-0.5f, 2.0f) : rng.Float(0, 1);
    c.canDrawOnBlack = rng.Chance(0.5);
    c.useMaskLayerOnly = rng.Chance(0.5);
    c.maskPixels.assign(c.pixels.size(), 0);
    // Masked pixels are kept rare because a single one ends a disc; a dense mask would cut short
    // nearly all of them.
    for (std::size_t i = 3; i < c.maskPixels.size(); i += 4)
        if (rng.Chance(0.02)) c.maskPixels[i] = rng.Byte();
    // The lock mask takes its size from the pixel buffer, so this must follow SetUpCanvas.
    RandomLock(rng, c);
    RandomPattern(rng, c, 9);
    c.customBrushWidth = rng.Chance(0.1) ? rng.Int(-3, 0) : rng.Int(1, 20);
    c.customBrushHeight = rng.Chance(0.1) ? rng.Int(-3, 0) : rng.Int(1, 20);
}

// The shipped disc of either kind on mine, the reference's on theirs.
void BothDiscs(Canvas& mine, Canvas& theirs, int x, int y, bool pattern) {
    if (pattern)
        VectorBrushesTools::DrawPatternCircle(x, y, mine);
    else
        VectorBrushesTools::DrawCircle(x, y, mine);
    ref::Circle(theirs, x, y, pattern);
}

class VectorBrushes : public testing_support::QuietLogTest {};

}  // namespace

// --- Differential: the shipped spans write the same bytes as the plain reading -----------------

TEST_F(VectorBrushes, DiscsMatchTheStraightforwardReadingOnRandomCanvases) {
    for (int round = 0; round < 3000; ++round) {
        Rng rng(1000 + round);
        Canvas mine;
        Randomise(rng, mine);
        Canvas theirs = CopyCanvas(mine);
        // Keeps the ranges below in order. With a radius of -4 on a canvas one pixel wide, the
        // lower bound would be 1 and the upper -1, which the distribution doesn't allow.
        const int r = std::max(mine.brushSize, 1);
        // Reaches far enough out that some discs miss the canvas, some are clipped by an edge and
        // some lie wholly inside.
        const int x = rng.Int(-r - 3, mine.texWidth + r + 2),
                  y = rng.Int(-r - 3, mine.texHeight + r + 2);
        const bool pattern = rng.Chance(0.5);
        BothDiscs(mine, theirs, x, y, pattern);
        ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, mine.texWidth), "")
            << Describe(1000, round) << (pattern ? " pattern" : " plain") << " r " << mine.brushSize
            << " at " << x << "," << y;
    }
}

TEST_F(VectorBrushes, RectanglesMatchTheStraightforwardReading) {
    for (int round = 0; round < 1500; ++round) {
        Rng rng(5000 + round);
        Canvas mine;
        Randomise(rng, mine);
        Canvas theirs = CopyCanvas(mine);
        // Brush sides are at most 20, so 25 pixels beyond an edge is a complete miss and smaller
        // distances give clipped rectangles.
        const int x = rng.Int(-25, mine.texWidth + 25), y = rng.Int(-25, mine.texHeight + 25);
        const bool pattern = rng.Chance(0.5);
        if (pattern)
            VectorBrushesTools::DrawPatternRectangle(x, y, mine);
        else
            VectorBrushesTools::DrawRectangle(x, y, mine);
        ref::Rectangle(theirs, x, y, pattern);
        ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, mine.texWidth), "")
            << Describe(5000, round);
    }
}

TEST_F(VectorBrushes, LinesMatchTheFullWalkEvenWhenTheirEndsLieFarOff) {
    for (int round = 0; round < 1500; ++round) {
        Rng rng(9000 + round);
        Canvas mine;
        Randomise(rng, mine);
        Canvas theirs = CopyCanvas(mine);
        // Ends up to a few hundred pixels away: the shipped walk skips to the stamps that reach.
        const float span = rng.Chance(0.5) ? 60.0f : 400.0f;
        // The canvas is at most 48 pixels a side, so with the larger span much of a stroke lies
        // outside it. Skipping there must keep the stamp counter in step, or the discs that do
        // land would be shifted.
        const Vec2 a = rng.Point(span), b = rng.Point(span);
        const int kind = rng.Int(0, 2);
        if (kind == 0) {
            VectorBrushesTools::DrawLine(a, b, mine);
            ref::DiscLine(theirs, a, b, false);
        } else if (kind == 1) {
            VectorBrushesTools::DrawLineWithPattern(a, b, mine);
            ref::DiscLine(theirs, a, b, true);
        } else {
            // Rectangle strokes have no pattern variant among the three kinds, so the reference
            // uses the plain colour here.
            VectorBrushesTools::DrawLineWithVectorBrush(a, b, mine);
            ref::RectangleLine(theirs, a, b);
        }
        ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, mine.texWidth), "")
            << Describe(9000, round) << " kind " << kind << " from " << a.x << "," << a.y << " to "
            << b.x << "," << b.y;
    }
}

TEST_F(VectorBrushes, RectangleLinesPaintedAsOneUnionMatchTheStamps) {
    for (int round = 0; round < 800; ++round) {
        Rng rng(13000 + round);
        Canvas mine;
        Randomise(rng, mine);
        Canvas theirs = CopyCanvas(mine);
        const Vec2 a = rng.Point(80), b = rng.Point(80);
        // Rectangles store the colour without blending, so painting an overlap once or several
        // times gives the same bytes. That is what makes the union comparable with separate
        // stamps.
        VectorBrushesTools::DrawLineWithVectorBrushAsUnion(a, b, mine);
        // A width of 0 or less paints nothing in the reference either, so the guard only saves the
        // walk.
        if (theirs.customBrushWidth > 0) ref::RectangleLine(theirs, a, b);
        ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, mine.texWidth), "")
            << Describe(13000, round);
    }
}

// --- Every vector kernel against the scalar blend -------------------------------------------

namespace {

using Tintora::Tools::VectorLevel;

// The kernels this processor can run, each made the active one in turn.
class EachVectorLevel {
public:
    // Remembers the level in use so that the destructor can restore it, even when Run returns
    // early. The level is shared state, and tests running later would otherwise inherit the last
    // kernel tried.
    EachVectorLevel() : saved_(Tintora::Tools::BlendVectorLevel()) {}
    ~EachVectorLevel() { Tintora::Tools::SetBlendVectorLevel(saved_); }
    template <typename Body>
    void Run(Body&& body) {
        for (VectorLevel level : {VectorLevel::Scalar, VectorLevel::Sse2, VectorLevel::Avx2}) {
            // Relies on the levels being declared from the least to the most demanding, so a
            // larger value is one this processor lacks.
            if (level > Tintora::Tools::SupportedVectorLevel()) continue;
            Tintora::Tools::SetBlendVectorLevel(level);
            ASSERT_EQ(Tintora::Tools::BlendVectorLevel(), level);
            body(static_cast<int>(level));
            // A failed ASSERT inside body leaves only that body, so the loop has to check for it
            // before it moves on to the next level.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }

private:
    VectorLevel saved_;
};

// Factors that sit on the edges: nothing, everything, just inside each end, and any.
float PickFactor(Rng& rng) {
    switch (rng.Int(0, 5)) {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        case 2:
            // Tiny but not harmless: from 200 towards 0 the step is about -0.00002, which gives a
            // float just under 200 that truncates to 199.
            return 1e-7f;
        case 3:
            // From 0 towards 255 this lands just below 255 and truncates to 254, so a kernel that
            // rounds the factor up to 1 is found out.
            return std::nextafter(1.0f, 0.0f);
        default:
            return rng.Float(0, 1);
    }
}

}  // namespace

TEST_F(VectorBrushes, BlendKernelsMatchTheScalarBlendOnEveryByteValue) {
    // Runs of every length up to a few vectors and one long one, some ending exactly at the end
    // of the buffer (no room for a whole vector), over bytes of any value; bytes outside the
    // runs must stay as they were.
    EachVectorLevel levels;
    levels.Run([](int level) {
        for (int round = 0; round < 600; ++round) {
            Rng rng(20000 + round);
            const int rows = rng.Int(1, 6);
            const int width = rng.Chance(0.1) ? rng.Int(200, 600) : rng.Int(1, 40);
            Bytes canvas;
            RandomBytes(rng, canvas, static_cast<std::size_t>(width) * rows * 4);
            Bytes sources;
            // Each source row is 8 pixels longer than a canvas row, so sources and canvas rows
            // start at different offsets from each other.
            RandomBytes(rng, sources, (static_cast<std::size_t>(width) + 8) * rows * 4);
            // Alpha 0 and 255 give the exact ends of the factor when the strength is 1.
            for (std::size_t i = 3; i < sources.size(); i += 4)
                if (rng.Chance(0.3)) sources[i] = rng.Chance(0.5) ? 0 : 255;
            std::vector<Tintora::Tools::PixelRun> runs;
            for (int row = 0; row < rows; ++row) {
                // Starts at column 0 and ends at the last column are favoured, so full rows are
                // common and a run in the last row often ends with the buffer.
                const int xa = rng.Chance(0.3) ? 0 : rng.Int(0, width - 1);
                const int xb = rng.Chance(0.4) ? width - 1 : rng.Int(xa, width - 1);
                const std::size_t off = (static_cast<std::size_t>(row) * width + xa) * 4;
                // One run per row, so runs never overlap and their order can't affect the result.
                // The third value is the number of bytes from the start of the run to the end of
                // the canvas buffer.
                runs.push_back(
                    {canvas.data() + off, xb - xa + 1, canvas.size() - off,
                     sources.data() + (static_cast<std::size_t>(row) * (width + 8)) * 4});
            }
            const bool from = rng.Chance(0.5);
            std::uint8_t colour[4] = {rng.Byte(), rng.Byte(), rng.Byte(), rng.Byte()};
            if (rng.Chance(0.3)) colour[3] = rng.Chance(0.5) ? 0 : 255;
            const float t = PickFactor(rng);
            // Most of these push the factor out of range: strength 1e6 with a source alpha of 1
            // gives about 3922, which must clamp to 1, and the negative ones must clamp to 0.
            const float strengths[] = {0.0f, 1.0f, -0.7f, 3.0f, 1e6f, -1e6f};
            const float strength = rng.Chance(0.5) ? strengths[rng.Int(0, 5)] : rng.Float(0, 1);

            // Copied before the kernels run, because the runs point into canvas itself and the
            // kernels change it there.
            Bytes expected = canvas;
            for (const auto& run : runs) {
                // Turns the run's pointer back into an offset, so the same pixels can be addressed
                // in the separate expected buffer.
                const std::size_t off = static_cast<std::size_t>(run.p - canvas.data());
                for (long i = 0; i < run.count; ++i) {
                    std::uint8_t* p = &expected[off + i * 4];
                    const std::uint8_t* s = run.src + i * 4;
                    const float f = from ? strength * s[3] / 255.0f : t;
                    for (int k = 0; k < 4; ++k) p[k] = ref::Blend(p[k], from ? s[k] : colour[k], f);
                }
            }
            if (from)
                Tintora::Tools::BlendRunsFrom(runs.data(), runs.size(), strength);
            else
                Tintora::Tools::BlendRuns(runs.data(), runs.size(), colour, t);
            // Compares the whole buffer, so a kernel that writes past the end of a run fails as
            // well.
            ASSERT_EQ(FirstDifference(canvas, expected, width), "")
                << "level " << level << " round " << round << (from ? " from sources" : " colour")
                << " t " << t << " strength " << strength;
        }
    });
}

TEST_F(VectorBrushes, AdditiveDiscsMatchTheStraightforwardReadingWithEveryKernel) {
    // Wider canvases than the test above, with pixels of any value, discs reaching over the
    // edges, and factors of exactly 0 and 1 (strength 0 or 1, alpha 0 or 255).
    EachVectorLevel levels;
    levels.Run([](int level) {
        for (int round = 0; round < 400; ++round) {
            Rng rng(30000 + round);
            Canvas mine;
            Randomise(rng, mine);
            // Tall canvases give stamps of more rows and pixels than one batch of the kernels.
            const int w = rng.Int(1, 130), h = rng.Chance(0.3) ? rng.Int(65, 150) : rng.Int(1, 40);
            // Replaces the canvas from Randomise but keeps its brush, pattern and mask settings.
            // It also empties the mask and lock buffers, hence the new mask below.
            SetUpCanvas(mine, w, h);
            RandomBytes(rng, mine.pixels, mine.pixels.size());
            mine.maskPixels.assign(mine.pixels.size(), 0);
            // At most one masked pixel. Where the mask settings apply, it ends the disc at a
            // random point of the scan, and a kernel that works in batches must still stop at
            // exactly that pixel.
            if (rng.Chance(0.3)) mine.maskPixels[rng.Int(0, w * h - 1) * std::size_t{4} + 3] = 255;
            // The lock mask was just emptied, and the reference would read from it if the lock
            // stayed on.
            mine.useLockArea = false;
            // Without additive colours the discs copy their target instead of blending, so the
            // kernels would not be tested.
            mine.useAdditiveColors = true;
            mine.brushSize = rng.Int(1, 80);
            const float strengths[] = {0.0f, 1.0f, 0.5f};
            mine.brushAlphaStrength = rng.Chance(0.5) ? strengths[rng.Int(0, 2)] : rng.Float(0, 1);
            // Together with a strength of 0 or 1 this makes the plain factor exactly 0 or 1 in
            // many rounds.
            mine.paintColor.a = rng.Chance(0.5) ? (rng.Chance(0.5) ? 0 : 255) : rng.Byte();
            for (std::size_t i = 3; i < mine.patternBrushBytes.size(); i += 4)
                if (rng.Chance(0.4)) mine.patternBrushBytes[i] = rng.Chance(0.5) ? 0 : 255;
            Canvas theirs = CopyCanvas(mine);
            const int r = mine.brushSize;
            // The extremes miss by one pixel: x = -r reaches column -1 at most, and x = w + r - 1
            // starts at column w.
            const int x = rng.Int(-r, w + r - 1), y = rng.Int(-r, h + r - 1);
            const bool pattern = rng.Chance(0.5);
            BothDiscs(mine, theirs, x, y, pattern);
            ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, w), "")
                << "level " << level << " " << Describe(30000, round)
                << (pattern ? " pattern" : " plain") << " r " << r << " at " << x << "," << y;
        }
    });
}

// --- What a player sees
// ------------------------------------------------------------------------------

namespace {

// Starts transparent black everywhere with an opaque paint and no blending, so a nonzero alpha
// means the pixel was painted. PaintedCount and Painted depend on that.
Canvas Blank(int w, int h) {
    Canvas c;
    SetUpCanvas(c, w, h);
    c.paintColor = {255, 0, 0, 255};
    c.useAdditiveColors = false;
    return c;
}

int PaintedCount(const Canvas& c) {
    int n = 0;
    for (std::size_t i = 0; i < c.pixels.size(); i += 4) n += c.pixels[i + 3] != 0;
    return n;
}

// Does no bounds check: x and y must lie on the canvas.
bool Painted(const Canvas& c, int x, int y) {
    return c.pixels[(static_cast<std::size_t>(y) * c.texWidth + x) * 4 + 3] != 0;
}

}  // namespace

TEST_F(VectorBrushes, SmallRadiiPaintThePixelAndTheThreeByThreeBlock) {
    Canvas one = Blank(9, 9);
    // With r = 1 only offset (0, 0) satisfies dx^2 + dy^2 < 1.
    one.brushSize = 1;
    VectorBrushesTools::DrawCircle(4, 4, one);
    EXPECT_EQ(PaintedCount(one), 1);
    EXPECT_TRUE(Painted(one, 4, 4));

    Canvas two = Blank(9, 9);
    // With r = 2 the diagonal neighbours have 2 < 4 and belong to the disc, while offsets of 2
    // give 4 and do not, which leaves a 3 x 3 block.
    two.brushSize = 2;
    VectorBrushesTools::DrawCircle(4, 4, two);
    EXPECT_EQ(PaintedCount(two), 9);
    for (int y = 3; y <= 5; ++y)
        for (int x = 3; x <= 5; ++x) EXPECT_TRUE(Painted(two, x, y));
}

TEST_F(VectorBrushes, ZeroNegativeAndHugeSizesAreSafe) {
    // INT_MIN has no positive counterpart in int, so negating the radius or squaring it in int
    // would overflow.
    for (int r : {0, -1, -24, INT_MIN}) {
        Canvas c = Blank(16, 16);
        c.brushSize = r;
        VectorBrushesTools::DrawCircle(8, 8, c);
        VectorBrushesTools::DrawLine({0, 0}, {15, 15}, c);
        EXPECT_EQ(PaintedCount(c), 0) << "radius " << r;
    }
    Canvas huge = Blank(16, 16);
    huge.brushSize = INT_MAX;
    // From x = INT_MIN a radius of INT_MAX reaches column -2 at most, just short of the canvas.
    VectorBrushesTools::DrawCircle(INT_MIN, INT_MAX, huge);
    EXPECT_EQ(PaintedCount(huge), 0);  // the disc lies beyond the canvas: it doesn't reach
    // From inside, the same radius covers all 16 x 16 pixels, and the call must clip first, as a
    // loop over the full square would not finish.
    VectorBrushesTools::DrawCircle(8, 8, huge);
    EXPECT_EQ(PaintedCount(huge), 256);
    for (auto [w, h] :
         {std::pair{INT_MAX, 3}, {3, INT_MAX}, {-5, 7}, {7, -5}, {INT_MIN, INT_MIN}}) {
        Canvas c = Blank(16, 16);
        c.customBrushWidth = w;
        c.customBrushHeight = h;
        VectorBrushesTools::DrawRectangle(8, 8, c);
        // The ends are two billion pixels apart, so the stroke must skip the part that can't reach
        // the canvas.
        VectorBrushesTools::DrawLineWithVectorBrush({-1e9f, 3}, {1e9f, 5}, c);
        // Positive sizes have no count to check: for them it is enough that the calls return.
        if (w <= 0 || h <= 0) {
            EXPECT_EQ(PaintedCount(c), 0);
        }
    }
}

TEST_F(VectorBrushes, ADiscOnTheCornerPaintsOnlyTheQuarterInside) {
    Canvas c = Blank(20, 20);
    c.brushSize = 5;
    VectorBrushesTools::DrawCircle(0, 0, c);
    // dx, dy in 0..4 with dx^2 + dy^2 < 25.
    int expected = 0;
    // Of the 25 offsets, (3, 4) and (4, 3) give exactly 25 and (4, 4) gives 32, so 22 pixels
    // remain.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) expected += x * x + y * y < 25;
    EXPECT_EQ(PaintedCount(c), expected);
}

TEST_F(VectorBrushes, AnOpaqueBlackCentreStopsTheDiscButATransparentOneDoesNot) {
    for (std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{0}}) {
        Canvas c = Blank(12, 12);
        c.brushSize = 3;
        c.canDrawOnBlack = false;
        for (std::size_t i = 0; i < c.pixels.size(); i += 4) c.pixels[i + 3] = 255;  // opaque white
        for (std::size_t i = 0; i < c.pixels.size(); i += 4)
            c.pixels[i] = c.pixels[i + 1] = c.pixels[i + 2] = 255;
        std::uint8_t* centre = &c.pixels[(6 * 12 + 6) * 4];
        centre[0] = centre[1] = centre[2] = 0;
        centre[3] = alpha;
        VectorBrushesTools::DrawCircle(6, 6, c);
        // Green is the byte to look at: white and the red paint both have red 255, but only the
        // paint has green 0. Alpha can't serve here, as the canvas starts opaque.
        const bool painted = c.pixels[(6 * 12 + 7) * 4 + 1] == 0;  // a neighbour turned red
        EXPECT_EQ(painted, alpha == 0) << "alpha " << int(alpha);
    }
}

TEST_F(VectorBrushes, AMaskedPixelEndsTheDiscButARectangleOnlySkipsIt) {
    Canvas c = Blank(15, 15);
    c.brushSize = 4;
    c.canDrawOnBlack = false;
    c.useMaskLayerOnly = true;
    c.maskPixels.assign(c.pixels.size(), 0);
    // The offset + 3 picks the alpha byte, the only one the brushes test in the mask.
    c.maskPixels[(7 * 15 + 7) * 4 + 3] = 255;  // the centre is masked
    VectorBrushesTools::DrawCircle(7, 7, c);
    // Rows dy = -3 .. -1 were painted before the scan reached the centre row, then nothing.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            const int dx = x - 7, dy = y - 7;
            const bool inDisc = dx * dx + dy * dy < 16;
            // Mirrors the scan, upper rows first and then left to right, so the pixels left of the
            // masked centre in its own row still count as painted.
            const bool before = dy < 0 || (dy == 0 && dx < 0);
            EXPECT_EQ(Painted(c, x, y), inDisc && before) << x << "," << y;
        }

    Canvas r = Blank(15, 15);
    r.canDrawOnBlack = false;
    r.useMaskLayerOnly = true;
    r.maskPixels = c.maskPixels;
    r.customBrushWidth = r.customBrushHeight = 5;
    VectorBrushesTools::DrawRectangle(7, 7, r);
    // 5 x 5 pixels less the masked one in the middle.
    EXPECT_EQ(PaintedCount(r), 24);
    EXPECT_FALSE(Painted(r, 7, 7));
}

TEST_F(VectorBrushes, AdditiveDiscsConvergeOnTheBrushColourWithoutOvershooting) {
    Canvas c = Blank(9, 9);
    c.brushSize = 3;
    c.useAdditiveColors = true;
    c.brushAlphaStrength = 0.5f;
    c.paintColor = {200, 100, 255, 255};
    std::uint8_t previous[4] = {0, 0, 0, 0};
    // At t = 0.5 the channel rising to 200 goes 100, 150, 175, 187, 193, 196, 198, 199 and then
    // stays, as 199.5 truncates to 199. Forty stamps are more than enough to settle.
    for (int i = 0; i < 40; ++i) {
        VectorBrushesTools::DrawCircle(4, 4, c);
        const std::uint8_t* p = &c.pixels[(4 * 9 + 4) * 4];
        const std::uint8_t target[4] = {200, 100, 255, 255};
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(p[k], previous[k]);
            EXPECT_LE(p[k], target[k]);
            previous[k] = p[k];
        }
    }
    // Truncation leaves the last step short: a channel rising to 255 at t = 0.5 stops at 254.
    EXPECT_EQ(previous[0], 199);
    EXPECT_EQ(previous[1], 99);
    EXPECT_EQ(previous[2], 254);
    EXPECT_EQ(previous[3], 254);
}

TEST_F(VectorBrushes, PatternsAreAnchoredToTheCanvasNotToTheStamp) {
    Canvas a = Blank(32, 32);
    a.brushSize = 6;
    a.customPatternWidth = a.customPatternHeight = 5;
    Rng rng(7);
    RandomBytes(rng, a.patternBrushBytes, 5 * 5 * 4);
    // Opaque pattern pixels, so that Painted recognises the covered ones by their alpha.
    for (std::size_t i = 3; i < a.patternBrushBytes.size(); i += 4) a.patternBrushBytes[i] = 255;
    Canvas b = CopyCanvas(a);
    VectorBrushesTools::DrawPatternCircle(10, 10, a);
    // Shifted by 3 and 2, which are not multiples of the pattern side of 5, so a pattern anchored
    // to the stamp would show different pixels in the overlap.
    VectorBrushesTools::DrawPatternCircle(13, 12, b);
    int shared = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!Painted(a, x, y) || !Painted(b, x, y)) continue;
            ++shared;
            const std::size_t off = (static_cast<std::size_t>(y) * 32 + x) * 4;
            // Column x mod 5, row y mod 5 of the column-major pattern.
            const std::size_t k = ((y % 5) + (x % 5) * 5) * 4;
            for (int ch = 0; ch < 4; ++ch) {
                EXPECT_EQ(a.pixels[off + ch], b.pixels[off + ch]);
                // Equality of the two canvases alone would allow a shared wrong offset, so the
                // bytes are also checked against the pattern itself.
                EXPECT_EQ(a.pixels[off + ch], a.patternBrushBytes[k + ch]);
            }
        }
    // Makes sure the discs overlap enough for the comparisons above to have happened at all.
    EXPECT_GT(shared, 50);
}

TEST_F(VectorBrushes, ALineOfLengthZeroStampsOnlyWhenTheSpacingIsZero) {
    Canvas c = Blank(20, 20);
    c.brushSize = 4;  // spacing 2
    // Both ends truncate to (10, 10), so the walk has one point. The counter reaches 1 there,
    // which doesn't exceed the spacing of 2.
    VectorBrushesTools::DrawLine({10, 10}, {10.9f, 10.5f}, c);
    EXPECT_EQ(PaintedCount(c), 0);
    c.brushSize = 1;  // spacing 0: every point, the first included
    VectorBrushesTools::DrawLine({10, 10}, {10, 10}, c);
    EXPECT_EQ(PaintedCount(c), 1);
}

TEST_F(VectorBrushes, PatternRectanglesLogEveryCallAndEmptyPatternsDrawNothing) {
    Canvas c = Blank(10, 10);
    c.customBrushWidth = c.customBrushHeight = 4;
    VectorBrushesTools::DrawPatternRectangle(5, 5, c);
    // Lies wholly off the 10 x 10 canvas and must be logged all the same.
    VectorBrushesTools::DrawPatternRectangle(50, 50, c);
    EXPECT_EQ(engine::Log::CountExact("DrawPatternRectangle"), 2u);
    EXPECT_EQ(PaintedCount(c), 0);
    c.brushSize = 3;
    VectorBrushesTools::DrawPatternCircle(5, 5, c);
    EXPECT_EQ(PaintedCount(c), 0);
}

TEST_F(VectorBrushes, BuffersSmallerThanTheCanvasAreNeverOverrun) {
    // The drawable area is what the pixel buffer holds; a short mask or lock counts as absent.
    Canvas c = Blank(16, 16);
    c.pixels.resize(16 * 5 * 4 + 7);  // five whole rows and a stub
    c.maskPixels.assign(10, 255);
    c.lockMaskPixels.assign(3, 1);
    c.useMaskLayerOnly = true;
    c.canDrawOnBlack = false;
    c.brushSize = 30;
    // The settings claim 7 x 7 pixels, which would take 196 bytes, so offsets must wrap by the
    // real length.
    c.patternBrushBytes.assign(9, 200);  // two whole pixels and a stub
    c.customPatternWidth = 7;
    c.customPatternHeight = 7;
    // Larger than the canvas both ways, so the rectangles press against the end of the short
    // buffer.
    c.customBrushWidth = c.customBrushHeight = 40;
    VectorBrushesTools::DrawCircle(8, 8, c);
    VectorBrushesTools::DrawPatternCircle(8, 8, c);
    VectorBrushesTools::DrawRectangle(8, 3, c);
    VectorBrushesTools::DrawPatternRectangle(8, 3, c);
    VectorBrushesTools::DrawLineWithVectorBrush({-100, -100}, {100, 100}, c);
    c.useLockArea = true;  // a lock mask too short to cover the canvas locks everything out
    const std::vector<std::uint8_t> before = c.pixels;
    VectorBrushesTools::DrawCircle(8, 2, c);
    EXPECT_EQ(c.pixels, before);
}

TEST_F(VectorBrushes, HostileCallsStayInsideTheirBuffers) {
    // Run under the sanitizers: any read or write outside a buffer fails the run.
    Rng rng(77);
    // 46341 is the smallest integer whose square exceeds INT_MAX, so a radius or side of that size
    // overflows when squared in int.
    const int extremes[] = {0,     1,      -1,     INT_MAX, INT_MIN, INT_MAX / 2, -INT_MAX / 2,
                            46341, -46341, 1 << 20};
    // The two values near 2147483648 are the first floats beyond either end of int, where
    // converting without a range check is undefined. NAN and the infinities have no integer value
    // at all.
    const float fextremes[] = {0.0f,     -0.0f,     1e30f,         -1e30f,         NAN,
                               INFINITY, -INFINITY, 2147483648.0f, -2147483904.0f, 3.5f};
    // Every operation: the stamps at a hostile position, the strokes between hostile ends.
    void (*const atPoint[])(int, int, Canvas&) = {
        &VectorBrushesTools::DrawCircle, &VectorBrushesTools::DrawPatternCircle,
        &VectorBrushesTools::DrawRectangle, &VectorBrushesTools::DrawPatternRectangle};
    void (*const alongLine[])(Vec2, Vec2, Canvas&) = {&VectorBrushesTools::DrawLine,
                                                      &VectorBrushesTools::DrawLineWithPattern,
                                                      &VectorBrushesTools::DrawLineWithVectorBrush};
    HostilePicks pick{rng, extremes, fextremes};
    for (int round = 0; round < 400; ++round) {
        Canvas c;
        Randomise(rng, c);
        HostileBrushSettings(pick, c);
        // Shortens the pattern to as little as 0 bytes while its width and height keep their old
        // values.
        if (rng.Chance(0.2)) c.patternBrushBytes.resize(static_cast<std::size_t>(rng.Int(0, 30)));
        // Changes the claimed canvas size without resizing any buffer, so the tools can't derive a
        // valid range from the dimensions alone.
        if (rng.Chance(0.1)) c.texHeight = pick.Int();
        if (rng.Chance(0.1)) c.texWidth = pick.Int();
        // Big radii only on small canvases keep the run short; the clipping is what is tested.
        if (c.brushSize > 4096 && rng.Chance(0.5)) c.brushSize = rng.Int(1, 64);
        // Values 0 to 3 choose a stamp and 4 to 6 a stroke. The results aren't compared with
        // anything, because the same settings would make the plain reference loops run far too
        // long or index outside their buffers.
        const int call = rng.Int(0, 6);
        if (call < 4)
            atPoint[call](pick.Int(), pick.Int(), c);
        else
            alongLine[call - 4]({pick.Float(), pick.Float()}, {pick.Float(), pick.Float()}, c);
    }
}
