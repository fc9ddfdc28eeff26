#include "game/paint/tools/FloodFillTools.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"
#include "game/paint/Tintora.h"
#include "game/paint/tools/CanvasView.h"

namespace Tintora::Tools {

namespace {

// A run to fill: a pixel of it, the row it came from (dir) and that row's filled span.
struct Seed {
    std::int32_t x, y;
    std::int32_t parentA, parentB;  // empty (a > b) for the first run
    std::int8_t dir;
};

// Run helpers a predicate may speed up (the plain fill compares whole pixels four at a time).
template <typename Joins>
i64 RunEnd(const Joins& joins, std::size_t rowOff, i64 x, i64 last) {
    if constexpr (requires { joins.RunEnd(rowOff, x, last); }) {
        return joins.RunEnd(rowOff, x, last);
    } else {
        while (x <= last && joins(rowOff + static_cast<std::size_t>(x) * 4)) ++x;
        return x;
    }
}
template <typename Joins>
i64 NextJoin(const Joins& joins, std::size_t rowOff, i64 x, i64 last) {
    if constexpr (requires { joins.NextJoin(rowOff, x, last); }) {
        return joins.NextJoin(rowOff, x, last);
    } else {
        while (x <= last && !joins(rowOff + static_cast<std::size_t>(x) * 4)) ++x;
        return x;
    }
}

// Scanline fill of the 4-connected region of pixels that `joins(offset)` accepts, starting
// from a pixel it accepts. `write(rowOffset, xa, xb)` paints a run and must make its pixels
// stop joining; that is all the marking the fill needs. A run never looks back into the span
// of the row it came from: that span is already written.
template <typename Joins, typename Write>
void ScanFill(const CanvasView& v, i64 sx, i64 sy, const Joins& joins, Write&& write) {
    static std::vector<Seed> stack;  // kept between fills: no allocation once it has grown
    stack.clear();
    stack.push_back({static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy), 1, 0, 1});
    const i64 w = v.width, h = v.height;
    auto scan = [&](i64 ny, i64 from, i64 to, std::int32_t pa, std::int32_t pb, std::int8_t dir) {
        if (ny < 0 || ny >= h || from > to) return;
        const std::size_t off = v.Offset(0, ny);
        i64 x = NextJoin(joins, off, from, to);
        while (x <= to) {
            stack.push_back(
                {static_cast<std::int32_t>(x), static_cast<std::int32_t>(ny), pa, pb, dir});
            x = RunEnd(joins, off, x, to);
            x = NextJoin(joins, off, x, to);
        }
    };
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        const std::size_t rowOff = v.Offset(0, s.y);
        if (!joins(rowOff + static_cast<std::size_t>(s.x) * 4)) continue;
        i64 xa = s.x;
        while (xa > 0 && joins(rowOff + static_cast<std::size_t>(xa - 1) * 4)) --xa;
        const i64 xb = RunEnd(joins, rowOff, s.x + 1, w - 1) - 1;
        write(rowOff, xa, xb);
        const auto a = static_cast<std::int32_t>(xa), b = static_cast<std::int32_t>(xb);
        // Onward: the whole span. Back towards the parent row: only past the parent's span.
        scan(s.y + s.dir, xa, xb, a, b, s.dir);
        scan(s.y - s.dir, xa, std::min<i64>(xb, s.parentA - 1), a, b,
             static_cast<std::int8_t>(-s.dir));
        scan(s.y - s.dir, std::max<i64>(xa, s.parentB + 1), xb, a, b,
             static_cast<std::int8_t>(-s.dir));
    }
}

// The region a breadth-first walk from the seed reaches: neighbours join by `joins`, the seed
// itself only as some neighbour's neighbour. A seed that joins is in the region exactly when a
// neighbour joins too; a seed that does not join starts a region at each joining neighbour.
template <typename Joins, typename Write>
void FillFromSeed(const CanvasView& v, i64 x, i64 y, const Joins& joins, Write&& write) {
    const i64 nx[4] = {x, x + 1, x - 1, x};
    const i64 ny[4] = {y - 1, y, y, y + 1};
    bool any = false;
    for (int i = 0; i < 4; ++i)
        if (v.Inside(nx[i], ny[i]) && joins(v.Offset(nx[i], ny[i]))) any = true;
    if (!any) return;
    if (joins(v.Offset(x, y))) {
        ScanFill(v, x, y, joins, write);
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (v.Inside(nx[i], ny[i]) && joins(v.Offset(nx[i], ny[i])))
            ScanFill(v, nx[i], ny[i], joins, write);
}

// Pixels of exactly one colour, compared four at a time along a row.
struct SameColour {
    const std::uint8_t* px;
    std::uint32_t colour;
    bool operator()(std::size_t off) const { return Load32(px + off) == colour; }
    i64 RunEnd(std::size_t rowOff, i64 x, i64 last) const { return Find(rowOff, x, last, true); }
    i64 NextJoin(std::size_t rowOff, i64 x, i64 last) const { return Find(rowOff, x, last, false); }
    // First x in [x, last] whose match differs from `matching`, or last + 1.
    i64 Find(std::size_t rowOff, i64 x, i64 last, bool matching) const {
        const std::uint8_t* row = px + rowOff;
#if defined(__SSE2__)
        const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
        const int all = matching ? 0xFFFF : 0;
        for (; x + 3 <= last; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, c)) != all) break;
        }
#endif
        while (x <= last && (Load32(row + x * 4) == colour) == matching) ++x;
        return x;
    }
};

struct Rgba {
    std::uint8_t c[4];
    static Rgba At(const std::uint8_t* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static Rgba Of(engine::Color32 k) { return {{k.r, k.g, k.b, k.a}}; }
    bool operator==(const Rgba& o) const {
        return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3];
    }
    bool Black() const { return c[3] != 0 && c[0] == 0 && c[1] == 0 && c[2] == 0; }
    std::uint32_t Word() const {
        std::uint32_t w;
        std::memcpy(&w, c, 4);
        return w;
    }
};

inline bool Within(std::uint8_t a, std::uint8_t b, int threshold) {
    const int d = a > b ? a - b : b - a;
    return d <= threshold;
}

// Everything a fill needs once it has decided to run.
struct FillContext {
    CanvasView v;
    const std::uint8_t* src;  // the layer whose pixels decide the region: canvas or mask
    Rgba seed;
    Rgba paint;
    int threshold;
};

// Common start of the fills: the log line, a seed on the canvas and, for the mask fills, a
// mask layer that covers the canvas.
bool Begin(Tintora& canvas, const char* name, i64 x, i64 y, bool onMask, FillContext& ctx) {
    engine::Log::Info(name);
    ctx.v = CanvasView::Of(canvas);
    if (!ctx.v.Inside(x, y)) return false;
    if (onMask && !ctx.v.mask) {
        engine::Log::Warning(std::string(name) +
                             ": the mask layer is missing or smaller than the canvas");
        return false;
    }
    ctx.src = onMask ? ctx.v.mask : ctx.v.px;
    ctx.seed = Rgba::At(ctx.src + ctx.v.Offset(x, y));
    ctx.paint = Rgba::Of(canvas.paintColor);
    ctx.threshold = canvas.paintThreshold;
    return true;
}

// Writes: the paint colour, optionally with the lock byte.
auto PaintWriter(const FillContext& ctx, bool mark) {
    return [v = ctx.v, color = ctx.paint.Word(), mark](std::size_t rowOff, i64 xa, i64 xb) {
        FillPixels(v.px + rowOff + static_cast<std::size_t>(xa) * 4, xb - xa + 1, color);
        if (mark)
            for (i64 x = xa; x <= xb; ++x) v.lock[rowOff + static_cast<std::size_t>(x) * 4] = 1;
    };
}
auto LockWriter(const FillContext& ctx) {
    return [v = ctx.v](std::size_t rowOff, i64 xa, i64 xb) {
        for (i64 x = xa; x <= xb; ++x) v.lock[rowOff + static_cast<std::size_t>(x) * 4] = 1;
    };
}

// Pixel tests of the marking fills, on the four bytes of a canvas or mask pixel.
struct WithinSeed {  // every channel within the threshold of the seed's
    Rgba s;
    int t;
    bool operator()(const std::uint8_t* p) const {
        return Within(p[0], s.c[0], t) && Within(p[1], s.c[1], t) && Within(p[2], s.c[2], t) &&
               Within(p[3], s.c[3], t);
    }
};
struct EqualsSeed {
    std::uint32_t seed;
    bool operator()(const std::uint8_t* p) const { return Load32(p) == seed; }
};
struct EqualsSeedOrPaint {  // each channel equals the seed's or the paint colour's
    Rgba s, k;
    bool operator()(const std::uint8_t* p) const {
        for (int c = 0; c < 4; ++c)
            if (p[c] != s.c[c] && p[c] != k.c[c]) return false;
        return true;
    }
};
struct WithinSeedOrPaint {  // each channel within the threshold of the seed's or the paint's
    Rgba s, k;
    int t;
    bool operator()(const std::uint8_t* p) const {
        for (int c = 0; c < 4; ++c)
            if (!Within(p[c], s.c[c], t) && !Within(p[c], k.c[c], t)) return false;
        return true;
    }
};

// The marking fills start from a new, zeroed lock mask and take the unmarked pixels of the
// fill's layer that `test` accepts; a pixel is marked once its byte is set. Paints: the region
// also gets the paint colour. Each test gets its own fill loop (templates, no indirection).
template <bool Paints, typename Test>
void MarkingFill(Tintora& canvas, FillContext& ctx, i64 x, i64 y, Test test) {
    canvas.lockMaskPixels.assign(ctx.v.bytes, 0);
    ctx.v.lock = canvas.lockMaskPixels.data();
    const std::uint8_t* src = ctx.src;
    const std::uint8_t* lock = ctx.v.lock;
    const auto joins = [src, lock, test](std::size_t off) {
        return lock[off] == 0 && test(src + off);
    };
    if constexpr (Paints)
        FillFromSeed(ctx.v, x, y, joins, PaintWriter(ctx, true));
    else
        FillFromSeed(ctx.v, x, y, joins, LockWriter(ctx));
}
constexpr bool kPaints = true, kMarksOnly = false;

}  // namespace

void FloodFillTools::FloodFill(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "FloodFill", x, y, false, ctx)) return;
    if ((!canvas.canDrawOnBlack && ctx.seed.Black()) || ctx.seed == ctx.paint) return;
    FillFromSeed(ctx.v, x, y, SameColour{ctx.v.px, ctx.seed.Word()}, PaintWriter(ctx, false));
}

void FloodFillTools::FloodFillAutoMaskWithThreshold(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "FloodFill", x, y, false, ctx)) return;
    if ((!canvas.canDrawOnBlack && ctx.seed.Black()) || ctx.seed == ctx.paint) return;
    const std::uint8_t* px = ctx.v.px;
    const int t = ctx.threshold;
    const Rgba paint = ctx.paint;
    // Dark pixels are walls; pixels already in the paint colour are done.
    FillFromSeed(
        ctx.v, x, y,
        [px, t, paint](std::size_t off) {
            const std::uint8_t* p = px + off;
            const bool light = p[0] >= t || p[1] >= t || p[2] >= t;
            const bool painted = p[0] == paint.c[0] && p[1] == paint.c[1] && p[2] == paint.c[2];
            return light && !painted;
        },
        PaintWriter(ctx, false));
}

void FloodFillTools::FloodFillWithTreshold(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "FloodFillWithThreshold", x, y, false, ctx)) return;
    if ((!canvas.canDrawOnBlack && ctx.seed.Black()) || ctx.seed == ctx.paint) return;
    MarkingFill<kPaints>(canvas, ctx, x, y, WithinSeed{ctx.seed, ctx.threshold});
}

void FloodFillTools::FloodFillMaskOnly(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "FloodFillMaskOnly", x, y, true, ctx)) return;
    if (!canvas.canDrawOnBlack && ctx.seed.c[3] == 0) return;
    MarkingFill<kPaints>(canvas, ctx, x, y, EqualsSeed{ctx.seed.Word()});
}

void FloodFillTools::FloodFillMaskOnlyWithThreshold(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "FloodFillMaskOnlyWithThreshold", x, y, true, ctx)) return;
    // Unlike FloodFillMaskOnly, this one refuses a seed whose mask alpha is set (that one refuses
    // one whose alpha is 0).
    if ((!canvas.canDrawOnBlack && ctx.seed.c[3] != 0) || ctx.seed == ctx.paint) return;
    MarkingFill<kPaints>(canvas, ctx, x, y, WithinSeed{ctx.seed, ctx.threshold});
}

void FloodFillTools::LockAreaFill(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "LockAreaFill", x, y, false, ctx)) return;
    if (!canvas.canDrawOnBlack && ctx.seed.Black()) return;
    MarkingFill<kMarksOnly>(canvas, ctx, x, y, EqualsSeedOrPaint{ctx.seed, ctx.paint});
}

void FloodFillTools::LockAreaFillMaskOnly(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "LockAreaFillMaskOnly", x, y, true, ctx)) return;
    if (!canvas.canDrawOnBlack && ctx.seed.Black()) return;
    MarkingFill<kMarksOnly>(canvas, ctx, x, y, EqualsSeedOrPaint{ctx.seed, ctx.paint});
}

void FloodFillTools::LockMaskFillWithThreshold(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "LockMaskFillWithTreshold", x, y, false, ctx)) return;
    if (!canvas.canDrawOnBlack && ctx.seed.Black()) return;
    MarkingFill<kMarksOnly>(canvas, ctx, x, y,
                            WithinSeedOrPaint{ctx.seed, ctx.paint, ctx.threshold});
}

void FloodFillTools::LockAreaFillWithThresholdMaskOnly(int x, int y, Tintora& canvas) {
    FillContext ctx;
    if (!Begin(canvas, "LockAreaFillWithThresholdMaskOnly", x, y, true, ctx)) return;
    if (!canvas.canDrawOnBlack && ctx.seed.Black()) return;
    MarkingFill<kMarksOnly>(canvas, ctx, x, y, WithinSeed{ctx.seed, ctx.threshold});
}

}  // namespace Tintora::Tools
