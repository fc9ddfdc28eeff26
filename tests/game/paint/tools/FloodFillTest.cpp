// Flood fills and area locks: the scanline fills against the breadth-first walk with two
// queues as described (neighbours above, right, left, below; joined pixels written at once;
// the seed only as a neighbour's neighbour), on random canvases of few colours.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <queue>

#include "engine/core/Log.h"
#include "game/paint/Tintora.h"
#include "game/paint/tools/FloodFillTools.h"
#include "game/paint/tools/ToolTestSupport.h"
#include "game/paint/tools/VectorBrushesTools.h"
#include "support/TestEngine.h"

using namespace paint_test;
using Tintora::Tools::FloodFillTools;
using Canvas = Tintora::Tintora;

namespace {

// Checks the shipped flood fills and area locks against a slow breadth-first reference, then pins
// single rules with small hand-made canvases. A Fill value selects both the shipped function, by
// its index in kShipped, and the matching branches of ref::Run. Both sides change their canvas in
// place, so the random test copies the canvas before either runs and then compares pixels and lock
// mask byte for byte. The later tests build a canvas with Solid and count results with CountColour
// and Locked.
enum class Fill {
    Plain,
    Smart,
    Threshold,
    MaskOnly,
    MaskThreshold,
    Lock,
    LockMask,
    LockThreshold,
    LockThresholdMask
};
// Must name the values of Fill in their declared order, because the static_assert below compares
// only the lengths of the two tables.
constexpr Fill kAll[] = {Fill::Plain,    Fill::Smart,         Fill::Threshold,
                         Fill::MaskOnly, Fill::MaskThreshold, Fill::Lock,
                         Fill::LockMask, Fill::LockThreshold, Fill::LockThresholdMask};

// The shipped fills, in the order of Fill.
void (*const kShipped[])(int, int, Canvas&) = {
    &FloodFillTools::FloodFill,
    &FloodFillTools::FloodFillAutoMaskWithThreshold,
    &FloodFillTools::FloodFillWithTreshold,
    &FloodFillTools::FloodFillMaskOnly,
    &FloodFillTools::FloodFillMaskOnlyWithThreshold,
    &FloodFillTools::LockAreaFill,
    &FloodFillTools::LockAreaFillMaskOnly,
    &FloodFillTools::LockMaskFillWithThreshold,
    &FloodFillTools::LockAreaFillWithThresholdMaskOnly,
};
static_assert(std::size(kShipped) == std::size(kAll));

// Uses the enum value as a table index, so a new fill has to be inserted at the same place in
// Fill, kAll and kShipped.
void Shipped(Fill f, int x, int y, Canvas& c) {
    kShipped[static_cast<int>(f)](x, y, c);
}

namespace ref {

// The bytes arrive widened to int, so 10 against 250 gives 240 instead of wrapping. A threshold of
// 0 means equality and 255 accepts any pair of bytes.
bool Within(int a, int b, int t) {
    return std::abs(a - b) <= t;
}

// Reference fill. It first refuses unsuitable seeds, then resets the lock mask if this fill marks,
// then walks outwards from the seed. The walk ends because a written pixel no longer joins: either
// its mark is set, or its new colour fails the colour test.
void Run(Fill f, int sx, int sy, Canvas& c) {
    // These four compare colours in the mask layer, yet the painting ones among them still write
    // to the canvas pixels.
    const bool onMask = f == Fill::MaskOnly || f == Fill::MaskThreshold || f == Fill::LockMask ||
                        f == Fill::LockThresholdMask;
    const bool marks = f != Fill::Plain && f != Fill::Smart;
    // The four lock fills are left out: they only mark the region and leave the colours alone.
    const bool paints = f == Fill::Plain || f == Fill::Smart || f == Fill::Threshold ||
                        f == Fill::MaskOnly || f == Fill::MaskThreshold;
    const int w = c.texWidth, h = c.texHeight, t = c.paintThreshold;
    auto off = [&](int x, int y) { return (static_cast<std::size_t>(y) * w + x) * 4; };
    std::vector<std::uint8_t>& src = onMask ? c.maskPixels : c.pixels;
    std::uint8_t seed[4];
    // The seed is copied, not referenced, because the walk may later repaint the seed pixel while
    // joins still compares against the original colour.
    std::memcpy(seed, &src[off(sx, sy)], 4);
    const std::uint8_t paint[4] = {c.paintColor.r, c.paintColor.g, c.paintColor.b, c.paintColor.a};
    // Alpha decides here: black with alpha 0 counts as empty canvas and may be filled, while black
    // with any other alpha is refused unless canDrawOnBlack is set.
    const bool blackSeed =
        !c.canDrawOnBlack && seed[3] != 0 && seed[0] == 0 && seed[1] == 0 && seed[2] == 0;
    const bool seedIsPaint = std::memcmp(seed, paint, 4) == 0;
    switch (f) {
        case Fill::Plain:
        case Fill::Smart:
        case Fill::Threshold:
            // For the plain fill the paint colour check is also what lets the walk end: with seed
            // and paint equal, a written pixel would go on matching the seed.
            if (blackSeed || seedIsPaint) return;
            break;
        case Fill::MaskOnly:
            if (!c.canDrawOnBlack && seed[3] == 0) return;
            break;
        case Fill::MaskThreshold:
            if ((!c.canDrawOnBlack && seed[3] != 0) || seedIsPaint) return;
            break;
        default:
            // Lock fills accept a seed that already has the paint colour, since locking an area
            // that is painted already is still useful work.
            if (blackSeed) return;
            break;
    }
    // Comes after the refusals, so a refused call keeps the old lock mask. It must come before the
    // walk, because joins reads any nonzero mark as already visited.
    if (marks) c.lockMaskPixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    auto joins = [&](int x, int y) {
        const std::size_t o = off(x, y);
        const std::uint8_t* p = &src[o];
        // The lock mask doubles as the visited set. Fills that read the mask layer need this, as
        // painting the canvas doesn't change the colours they compare.
        if (marks && c.lockMaskPixels[o] != 0) return false;
        switch (f) {
            case Fill::Plain:
                return std::memcmp(p, seed, 4) == 0;
            case Fill::Smart:
                // One bright channel is enough: at threshold 128 a grey of 190 joins and black
                // does not. The paint test ignores alpha and keeps pixels just written from
                // joining again.
                return (p[0] >= t || p[1] >= t || p[2] >= t) &&
                       !(p[0] == paint[0] && p[1] == paint[1] && p[2] == paint[2]);
            case Fill::MaskOnly:
                return std::memcmp(p, seed, 4) == 0;
            case Fill::Threshold:
            case Fill::MaskThreshold:
            case Fill::LockThresholdMask:
                // Each pixel is measured against the seed, not against its neighbour, so a
                // gradient can't creep. With seed 100 and threshold 30 a channel may run from 70
                // to 130, and 140 stays out even beside 130.
                for (int k = 0; k < 4; ++k)
                    if (!Within(p[k], seed[k], t)) return false;
                return true;
            case Fill::Lock:
            case Fill::LockMask:
                // Every channel may match the seed or the paint on its own. With a white seed and
                // opaque red paint, a pixel of 255, 0, 255, 255 joins although it equals neither
                // colour.
                for (int k = 0; k < 4; ++k)
                    if (p[k] != seed[k] && p[k] != paint[k]) return false;
                return true;
            case Fill::LockThreshold:
                for (int k = 0; k < 4; ++k)
                    if (!Within(p[k], seed[k], t) && !Within(p[k], paint[k], t)) return false;
                return true;
        }
        return false;
    };
    auto write = [&](int x, int y) {
        const std::size_t o = off(x, y);
        // Only the first of the pixel's four lock bytes is set; the other three stay 0 from the
        // reset.
        if (marks) c.lockMaskPixels[o] = 1;
        if (paints) std::memcpy(&c.pixels[o], paint, 4);
    };
    // The two queues hold x and y separately and must be pushed and popped together. The seed is
    // queued but not written, so it changes only if a neighbour joins and then finds it.
    std::queue<int> qx, qy;
    qx.push(sx);
    qy.push(sy);
    while (!qx.empty()) {
        const int x = qx.front(), y = qy.front();
        qx.pop();
        qy.pop();
        const int nx[4] = {x, x + 1, x - 1, x}, ny[4] = {y - 1, y, y, y + 1};
        // Tested before joins is called, because a column of -1 or w would make off point into
        // another row or outside the buffer.
        const bool ok[4] = {y - 1 >= 0, x + 1 < w, x - 1 >= 0, y + 1 < h};
        for (int i = 0; i < 4; ++i) {
            if (!ok[i] || !joins(nx[i], ny[i])) continue;
            qx.push(nx[i]);
            qy.push(ny[i]);
            // Writing when a pixel is queued, rather than when it is taken out, stops two
            // neighbours from queueing it twice.
            write(nx[i], ny[i]);
        }
    }
}

}  // namespace ref

class FloodFills : public testing_support::QuietLogTest {};

}  // namespace

TEST_F(FloodFills, ScanlineFillsReachExactlyTheRegionOfTheBreadthFirstWalk) {
    for (int round = 0; round < 4000; ++round) {
        // Each round has its own generator, so a failing round can be replayed alone from the seed
        // and round in the message.
        Rng rng(60000 + round);
        Canvas mine;
        const int w = rng.Int(1, 40), h = rng.Int(1, 40);
        SetUpCanvas(mine, w, h);
        // One colour gives a region close to the whole canvas, broken only by the near colours,
        // while four colours break it into small pieces.
        RandomImage(rng, mine.pixels, w, h, rng.Int(1, 4));
        RandomImage(rng, mine.maskPixels, w, h, rng.Int(1, 4));
        mine.lockMaskPixels.assign(mine.pixels.size(), 7);  // stale marks the fills must reset
        mine.canDrawOnBlack = rng.Chance(0.5);
        const int thresholds[] = {0, 1, 30, 128, 255};
        // Favours the values where comparisons tip over, such as 0 and 255, and takes an arbitrary
        // threshold in 3 rounds of 10.
        mine.paintThreshold = static_cast<std::uint8_t>(rng.Chance(0.7) ? thresholds[rng.Int(0, 4)]
                                                                        : rng.Int(0, 255));
        const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
        // Sometimes the paint colour is already on the canvas (at the seed or elsewhere).
        const std::uint8_t* at =
            &mine.pixels[(static_cast<std::size_t>(rng.Int(0, h - 1)) * w + rng.Int(0, w - 1)) * 4];
        // A random colour would hardly ever equal a canvas pixel, so without this the branches for
        // a seed or region already in the paint colour would go almost untested.
        mine.paintColor = rng.Chance(0.3)
                              ? engine::Color32{at[0], at[1], at[2], at[3]}
                              : engine::Color32{rng.Byte(), rng.Byte(), rng.Byte(), rng.Byte()};
        const Fill fill = kAll[rng.Int(0, 8)];
        // The copy has to be taken before the shipped fill runs, since that fill changes mine in
        // place.
        Canvas theirs = CopyCanvas(mine);
        Shipped(fill, x, y, mine);
        ref::Run(fill, x, y, theirs);
        ASSERT_EQ(FirstDifference(mine.pixels, theirs.pixels, w), "")
            << Describe(60000, round) << " fill " << int(fill);
        // Covers the plain and smart fills as well: the reference leaves the stale 7s in place for
        // them, so the shipped ones must too.
        ASSERT_EQ(FirstDifference(mine.lockMaskPixels, theirs.lockMaskPixels, w), "")
            << Describe(60000, round) << " fill " << int(fill) << " (lock mask)";
    }
}

namespace {

// Sets the paint to opaque red, which the counts in later tests rely on, but leaves paintThreshold
// at its default. The mask and lock buffers are empty afterwards.
Canvas Solid(int w, int h, engine::Color32 colour) {
    Canvas c;
    SetUpCanvas(c, w, h);
    for (std::size_t i = 0; i < c.pixels.size(); i += 4) std::memcpy(&c.pixels[i], &colour, 4);
    c.paintColor = {255, 0, 0, 255};
    return c;
}

std::size_t CountColour(const Canvas& c, engine::Color32 colour) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < c.pixels.size(); i += 4)
        n += std::memcmp(&c.pixels[i], &colour, 4) == 0;
    return n;
}

// Counts marks of exactly 1, so stale marks with another value are not mistaken for locked pixels.
std::size_t Locked(const Canvas& c) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < c.lockMaskPixels.size(); i += 4) n += c.lockMaskPixels[i] == 1;
    return n;
}

}  // namespace

TEST_F(FloodFills, EachFillLogsItsNameOnEveryCall) {
    Canvas c = Solid(8, 8, {255, 255, 255, 255});
    c.maskPixels.assign(c.pixels.size(), 0);
    const std::pair<Fill, const char*> names[] = {
        {Fill::Plain, "FloodFill"},
        {Fill::Threshold, "FloodFillWithThreshold"},
        {Fill::MaskOnly, "FloodFillMaskOnly"},
        {Fill::MaskThreshold, "FloodFillMaskOnlyWithThreshold"},
        {Fill::Lock, "LockAreaFill"},
        {Fill::LockMask, "LockAreaFillMaskOnly"},
        {Fill::LockThreshold, "LockMaskFillWithTreshold"},
        {Fill::LockThresholdMask, "LockAreaFillWithThresholdMaskOnly"},
    };
    for (auto [fill, name] : names) {
        // Clears the count for each fill but not the canvas. After the first plain fill the canvas
        // is red, so its second call starts on the paint colour and must still log.
        engine::Log::Clear();
        Shipped(fill, 3, 3, c);
        Shipped(fill, 3, 3, c);
        EXPECT_EQ(engine::Log::CountExact(name), 2u) << name;
    }
    // The smart fill logs the same name as the plain one, so it is counted separately with a
    // cleared log.
    engine::Log::Clear();
    Shipped(Fill::Smart, 3, 3, c);
    EXPECT_EQ(engine::Log::CountExact("FloodFill"), 1u);
}

TEST_F(FloodFills, SeedsOnThePaintColourOrOnOpaqueBlackChangeNothing) {
    Canvas c = Solid(10, 10, {255, 0, 0, 255});  // already the paint colour
    const Bytes before = c.pixels;
    FloodFillTools::FloodFill(4, 4, c);
    FloodFillTools::FloodFillAutoMaskWithThreshold(4, 4, c);
    EXPECT_EQ(c.pixels, before);

    Canvas black = Solid(10, 10, {0, 0, 0, 255});
    black.canDrawOnBlack = false;
    FloodFillTools::FloodFill(4, 4, black);
    EXPECT_EQ(CountColour(black, {255, 0, 0, 255}), 0u);
    // Same colour channels as the case above but alpha 0, so the seed is not refused and all 100
    // pixels turn red.
    Canvas clearBlack = Solid(10, 10, {0, 0, 0, 0});
    clearBlack.canDrawOnBlack = false;
    FloodFillTools::FloodFill(4, 4, clearBlack);
    EXPECT_EQ(CountColour(clearBlack, {255, 0, 0, 255}), 100u);
}

TEST_F(FloodFills, ThresholdZeroIsExactAndTwoFiftyFiveTakesTheWholeCanvas) {
    Rng rng(3);
    Canvas base;
    SetUpCanvas(base, 30, 30);
    RandomImage(rng, base.pixels, 30, 30, 3);
    // Not a palette colour, so counting it afterwards measures what the fill wrote.
    base.paintColor = {1, 2, 3, 4};
    const int seedX = 15, seedY = 15;
    base.paintThreshold = 0;
    Canvas exact = CopyCanvas(base), threshold = CopyCanvas(base);
    FloodFillTools::FloodFill(seedX, seedY, exact);
    FloodFillTools::FloodFillWithTreshold(seedX, seedY, threshold);
    // Only pixels are compared, as the threshold fill also writes a lock mask and the plain fill
    // does not.
    EXPECT_EQ(exact.pixels, threshold.pixels);

    Canvas all = CopyCanvas(base);
    all.paintThreshold = 255;
    FloodFillTools::FloodFillWithTreshold(seedX, seedY, all);
    // Two bytes differ by at most 255, so all 30 x 30 pixels join. The seed is counted too,
    // because its neighbours lead back to it.
    EXPECT_EQ(CountColour(all, {1, 2, 3, 4}), 900u);
    EXPECT_EQ(Locked(all), 900u);
}

TEST_F(FloodFills, ALonePixelRegionStaysUnwrittenAndTheLockIsStillReset) {
    Canvas c = Solid(5, 5, {255, 255, 255, 255});
    std::uint8_t* centre = &c.pixels[(2 * 5 + 2) * 4];
    // Its red differs from the white around it by 246, so the neighbours stay out as long as the
    // default threshold is below that.
    centre[0] = 9;  // one pixel of its own colour
    c.lockMaskPixels.assign(c.pixels.size(), 1);
    FloodFillTools::FloodFillWithTreshold(2, 2, c);
    EXPECT_EQ(centre[0], 9);
    EXPECT_EQ(Locked(c), 0u);
}

TEST_F(FloodFills, ALockFillConfinesLaterStrokes) {
    // Two white rooms split by a grey wall; the lock is made in the left one.
    Canvas c = Solid(20, 10, {255, 255, 255, 255});
    // Column 10 becomes the wall, with alpha 128 as well. That leaves 10 columns of 10 rows on the
    // left, the 100 locked pixels expected below.
    for (int y = 0; y < 10; ++y)
        std::memset(&c.pixels[(static_cast<std::size_t>(y) * 20 + 10) * 4], 128, 4);
    c.paintColor = {0, 0, 255, 255};
    FloodFillTools::LockAreaFill(3, 5, c);
    EXPECT_EQ(Locked(c), 100u);
    c.useLockArea = true;
    c.useAdditiveColors = false;
    c.brushSize = 8;
    // Centred on the wall with radius 8, so without the lock the disc would reach into both rooms.
    Tintora::Tools::VectorBrushesTools::DrawCircle(10, 5, c);
    // The paint has red 0 while white has 255 and the wall 128, so a nonzero red byte shows that
    // the pixel was not painted.
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            EXPECT_NE(c.pixels[(static_cast<std::size_t>(y) * 20 + x) * 4], 0) << x << "," << y;
    EXPECT_GT(CountColour(c, {0, 0, 255, 255}), 30u);
}

TEST_F(FloodFills, AMarkingPaintFillResetsTheLockToItsOwnRegion) {
    Canvas c = Solid(12, 12, {255, 255, 255, 255});
    c.lockMaskPixels.assign(c.pixels.size(), 1);
    // A transparent black wall in column 6 leaves 6 columns of 12 rows to its left, which makes
    // 72.
    for (int y = 0; y < 12; ++y)
        std::memset(&c.pixels[(static_cast<std::size_t>(y) * 12 + 6) * 4], 0, 4);
    FloodFillTools::FloodFillWithTreshold(2, 2, c);
    EXPECT_EQ(Locked(c), 72u);  // the left half only; the old marks are gone
}

TEST_F(FloodFills, TheSmartFillTreatsDarkOutlinesAsWallsAndTakesTheLightEdges) {
    // A black ring with an anti-aliased light grey inner edge on white.
    Canvas c = Solid(21, 21, {255, 255, 255, 255});
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const int d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            std::uint8_t* p = &c.pixels[(static_cast<std::size_t>(y) * 21 + x) * 4];
            // Only three bytes are set, so alpha stays 255. To the right of the centre, (16, 10)
            // has d2 = 36 and is grey, while (17, 10) has 49 and is wall.
            if (d2 >= 49 && d2 < 81)
                std::memset(p, 0, 3);
            else if (d2 >= 36 && d2 < 49)
                std::memset(p, 190, 3);
        }
    // Red 250 occurs nowhere in the drawing, which uses 255, 190 and 0, so the red byte alone
    // tells painted pixels apart.
    c.paintColor = {250, 120, 0, 255};
    FloodFillTools::FloodFillAutoMaskWithThreshold(10, 10, c);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const int d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            const std::uint8_t* p = &c.pixels[(static_cast<std::size_t>(y) * 21 + x) * 4];
            EXPECT_EQ(p[0] == 250, d2 < 49) << x << "," << y;
        }
}

TEST_F(FloodFills, MaskFillsWithoutAMaskLayerDoNothing) {
    Canvas c = Solid(6, 6, {255, 255, 255, 255});
    const Bytes before = c.pixels;
    FloodFillTools::FloodFillMaskOnly(2, 2, c);
    FloodFillTools::LockAreaFillMaskOnly(2, 2, c);
    EXPECT_EQ(c.pixels, before);
    EXPECT_TRUE(engine::Log::Contains("mask layer is missing"));
}

TEST_F(FloodFills, TheTwoMaskOnlyFillsRefuseOppositeSeeds) {
    // On purpose: FloodFillMaskOnly refuses a seed of mask alpha 0, the threshold one refuses
    // a seed whose mask alpha is set (both only while canDrawOnBlack is off).
    for (std::uint8_t alpha : {std::uint8_t{0}, std::uint8_t{200}}) {
        Canvas a = Solid(6, 6, {255, 255, 255, 255});
        a.canDrawOnBlack = false;
        a.maskPixels.assign(a.pixels.size(), 0);
        // Only alpha varies and it is the same everywhere, so once a seed is accepted the region
        // is the whole canvas.
        for (std::size_t i = 3; i < a.maskPixels.size(); i += 4) a.maskPixels[i] = alpha;
        Canvas b = CopyCanvas(a);
        FloodFillTools::FloodFillMaskOnly(2, 2, a);
        FloodFillTools::FloodFillMaskOnlyWithThreshold(2, 2, b);
        EXPECT_EQ(CountColour(a, {255, 0, 0, 255}) > 0, alpha != 0);
        EXPECT_EQ(CountColour(b, {255, 0, 0, 255}) > 0, alpha == 0);
    }
}

TEST_F(FloodFills, SeedsOffTheCanvasAndShortBuffersAreHarmless) {
    for (Fill fill : kAll) {
        Canvas c = Solid(9, 9, {255, 255, 255, 255});
        c.maskPixels.assign(c.pixels.size(), 0);
        // One step past each edge, then the extremes of int, where careless offset arithmetic
        // would overflow.
        for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {9, 0}, {0, 9}, {INT_MIN, INT_MAX}})
            Shipped(fill, x, y, c);
        // The canvas still claims nine rows. Seed (1, 1) lies in the part the buffer holds and (1,
        // 6) beyond it. There are no expectations here: the calls only have to return without
        // touching memory outside the buffers.
        c.pixels.resize(9 * 4 * 4 + 3);  // four whole rows
        c.maskPixels.resize(17);
        Shipped(fill, 1, 1, c);
        Shipped(fill, 1, 6, c);
    }
}

TEST_F(FloodFills, ACanvasSizedRegionFillsWithoutDeepCalls) {
    // About a million pixels in one region: a fill that called itself once per pixel would exhaust
    // the stack.
    Canvas c = Solid(1024, 1024, {255, 255, 255, 255});
    FloodFillTools::FloodFill(512, 512, c);
    EXPECT_EQ(CountColour(c, {255, 0, 0, 255}), 1024u * 1024u);
}
