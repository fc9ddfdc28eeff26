// Speed of the painting engine next to the same work done by OpenCV and to a memset of the
// bytes the work writes (the physical limit). Prints each of our times as a ratio to both at
// the end of the run. Canvases are 1024 x 1024 RGBA unless a name says otherwise.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/paint/PaintUtils.h"
#include "game/paint/Tintora.h"
#include "game/paint/tools/CanvasView.h"
#include "game/paint/tools/FloodFillTools.h"
#include "game/paint/tools/VectorBrushesTools.h"

using Tintora::Tools::FloodFillTools;
using Tintora::Tools::VectorBrushesTools;

namespace {

constexpr int kSide = 1024;

// Makes an opaque white square canvas. The alpha strength of 0.5 matches the equal weights in the
// OpenCV blend, and the colour is the same in both. Brush size and blend mode are left to the
// caller.
void SetUpCanvas(Tintora::Tintora& c, int side) {
    c.texWidth = c.texHeight = side;
    c.pixels.assign(static_cast<std::size_t>(side) * side * 4, 255);
    c.paintColor = {200, 40, 90, 255};
    c.brushAlphaStrength = 0.5f;
    c.canDrawOnBlack = true;
}

// Stamp centres spread over the canvas, away from its borders: at random (every stamp lands on
// rows no cache holds), or 3 pixels apart along a round stroke (as a finger paints).
std::vector<cv::Point> Centres(int side, int margin, bool stroke = false) {
    // The fixed seed gives the same centres in each run, so the painting engine and OpenCV are
    // timed on the same stamps.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(margin, side - 1 - margin);
    std::vector<cv::Point> out;
    // The stroke's circle stays one pixel clear of the margin: side 1024 and margin 24 give a
    // radius of 487. An angle of 3 / 487 radians is then an arc of 3 pixels, and 256 stamps cover
    // about a quarter of the circle.
    const float radius = static_cast<float>(side) / 2 - static_cast<float>(margin) - 1;
    // The count must stay a power of two, because the benchmarks wrap their index with & 255.
    for (int i = 0; i < 256; ++i) {
        if (stroke) {
            const float a = static_cast<float>(i) * 3.0f / radius;
            out.emplace_back(static_cast<int>(side / 2 + radius * std::cos(a)),
                             static_cast<int>(side / 2 + radius * std::sin(a)));
        } else {
            out.emplace_back(d(rng), d(rng));
        }
    }
    return out;
}

// Counts the pixels strictly inside radius r, which sizes the memset comparison. For r = 2 the
// offsets run from -2 to 1 and only those from -1 to 1 pass, giving 9 pixels.
int DiscPixels(int r) {
    int n = 0;
    for (int dy = -r; dy < r; ++dy)
        for (int dx = -r; dx < r; ++dx) n += dx * dx + dy * dy < r * r;
    return n;
}

// --- Discs
// -------------------------------------------------------------------------------------------

void BM_Disc_Tintora(benchmark::State& state, bool blend, bool stroke) {
    // One pass of the timed loop is one disc. The canvas and the centres are made before the loop,
    // so their cost is not measured.
    Tintora::Tintora c;
    SetUpCanvas(c, kSide);
    c.brushSize = static_cast<int>(state.range(0));
    c.useAdditiveColors = blend;
    const auto centres = Centres(kSide, c.brushSize, stroke);
    std::size_t i = 0;
    for (auto _ : state) {
        const cv::Point p = centres[i++ & 255];
        VectorBrushesTools::DrawCircle(p.x, p.y, c);
        // Tells the compiler that the pixels are used, so it can't drop the drawing as dead work.
        benchmark::DoNotOptimize(c.pixels.data());
    }
}

// The counterpart of the benchmark above: same canvas size, centres, radius and colour, so the two
// times can be divided by each other.
void BM_Disc_OpenCV(benchmark::State& state, bool blend, bool stroke) {
    cv::Mat img(kSide, kSide, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    const int r = static_cast<int>(state.range(0));
    const cv::Scalar color(200, 40, 90, 255);
    const auto centres = Centres(kSide, r, stroke);
    // Blend: the disc as a mask over its box, the box mixed with the colour, copied through it.
    cv::Mat mask(2 * r, 2 * r, CV_8UC1), mixed(2 * r, 2 * r, CV_8UC4),
        solid(2 * r, 2 * r, CV_8UC4, color);
    std::size_t i = 0;
    for (auto _ : state) {
        const cv::Point p = centres[i++ & 255];
        if (!blend) {
            cv::circle(img, p, r, color, cv::FILLED, cv::LINE_8);
        } else {
            // A view into img, not a copy, so the masked copy below writes straight to the canvas.
            // The box always fits because the centres keep a margin of r.
            cv::Mat box = img(cv::Rect(p.x - r, p.y - r, 2 * r, 2 * r));
            mask.setTo(0);
            cv::circle(mask, {r, r}, r, 255, cv::FILLED, cv::LINE_8);
            // Mixes the whole square, corners included; the mask then lets only the disc through
            // to the canvas.
            cv::addWeighted(box, 0.5, solid, 0.5, 0, mixed);
            mixed.copyTo(box, mask);
        }
        benchmark::DoNotOptimize(img.data);
    }
}

// Writes as many bytes as the disc has, in one block. For r = 5 that is 69 pixels or 276 bytes.
void BM_Disc_memset(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kSide) * kSide * 4);
    const std::size_t bytes =
        static_cast<std::size_t>(DiscPixels(static_cast<int>(state.range(0)))) * 4;
    std::size_t at = 0;
    for (auto _ : state) {
        std::memset(buffer.data() + at, 7, bytes);
        // Moves 17 canvas rows of 4096 bytes on each pass, so the writes do not keep hitting the
        // same memory. The modulus keeps the block's end inside the buffer.
        at = (at + 4096 * 17) % (buffer.size() - bytes);
        benchmark::DoNotOptimize(buffer.data());
    }
}

// The two flags are blend and stroke. The registered names matter: the final table pairs results
// that differ only in the part Tintora, OpenCV or memset, so group and argument must be spelled
// alike in all three.
BENCHMARK_CAPTURE(BM_Disc_Tintora, overwrite, false, false)
    ->Name("Disc/overwrite/Tintora")
    ->Arg(5)
    ->Arg(12)
    ->Arg(24)
    ->Arg(64);
BENCHMARK_CAPTURE(BM_Disc_OpenCV, overwrite, false, false)
    ->Name("Disc/overwrite/OpenCV")
    ->Arg(5)
    ->Arg(12)
    ->Arg(24)
    ->Arg(64);
BENCHMARK(BM_Disc_memset)->Name("Disc/overwrite/memset")->Arg(5)->Arg(12)->Arg(24)->Arg(64);
BENCHMARK_CAPTURE(BM_Disc_Tintora, blend, true, false)
    ->Name("Disc/blend/Tintora")
    ->Arg(5)
    ->Arg(12)
    ->Arg(24)
    ->Arg(64);
BENCHMARK_CAPTURE(BM_Disc_OpenCV, blend, true, false)
    ->Name("Disc/blend/OpenCV")
    ->Arg(5)
    ->Arg(12)
    ->Arg(24)
    ->Arg(64);
// The same function as for overwrite, registered again under this group's name so that the blend
// rows find a memset partner too.
BENCHMARK(BM_Disc_memset)->Name("Disc/blend/memset")->Arg(5)->Arg(12)->Arg(24)->Arg(64);
BENCHMARK_CAPTURE(BM_Disc_Tintora, overwrite, false, true)
    ->Name("DiscAlongAStroke/overwrite/Tintora")
    ->Arg(24);
BENCHMARK_CAPTURE(BM_Disc_OpenCV, overwrite, false, true)
    ->Name("DiscAlongAStroke/overwrite/OpenCV")
    ->Arg(24);
BENCHMARK(BM_Disc_memset)->Name("DiscAlongAStroke/overwrite/memset")->Arg(24);
BENCHMARK_CAPTURE(BM_Disc_Tintora, blend, true, true)
    ->Name("DiscAlongAStroke/blend/Tintora")
    ->Arg(24);
BENCHMARK_CAPTURE(BM_Disc_OpenCV, blend, true, true)
    ->Name("DiscAlongAStroke/blend/OpenCV")
    ->Arg(24);
BENCHMARK(BM_Disc_memset)->Name("DiscAlongAStroke/blend/memset")->Arg(24);

// The blend on processors without AVX2: the baseline SSE2 kernel, and the scalar one.
void BM_Disc_Tintora_Kernel(benchmark::State& state, Tintora::Tools::VectorLevel level) {
    // The level is shared state outside this benchmark. It is put back afterwards so that
    // benchmarks run later use the level they would have had.
    const Tintora::Tools::VectorLevel saved = Tintora::Tools::BlendVectorLevel();
    Tintora::Tools::SetBlendVectorLevel(level);
    BM_Disc_Tintora(state, true, false);
    Tintora::Tools::SetBlendVectorLevel(saved);
}
// These groups have no OpenCV or memset entry, so their ratio columns show a dash.
BENCHMARK_CAPTURE(BM_Disc_Tintora_Kernel, sse2, Tintora::Tools::VectorLevel::Sse2)
    ->Name("DiscWithSse2Kernel/blend/Tintora")
    ->Arg(24);
BENCHMARK_CAPTURE(BM_Disc_Tintora_Kernel, scalar, Tintora::Tools::VectorLevel::Scalar)
    ->Name("DiscWithScalarKernel/blend/Tintora")
    ->Arg(24);

// --- A 600 x 400 line of discs
// -----------------------------------------------------------------------

// The stamp points of the walk, as the line visits them.
std::vector<cv::Point> LineStamps(cv::Point a, cv::Point b, int spacing) {
    // An integer Bresenham walk. From (200,300) to (800,700) it visits 601 points; with spacing 12
    // each 13th one is stamped, which gives 46 stamps.
    std::vector<cv::Point> out;
    int x = a.x, y = a.y, counter = 0;
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    int err = dx - dy;
    while (true) {
        // The counter is raised before the test, so the gap is spacing + 1 points and the start
        // point is stamped only when spacing is 0.
        if (++counter > spacing) {
            out.emplace_back(x, y);
            counter = 0;
        }
        if (x == b.x && y == b.y) break;
        // Both tests use this one saved value, although err changes in between, so a single step
        // can be diagonal. Here err starts at 200 and e2 is 400: x and y both move, and err ends
        // at 400.
        const int e2 = 2 * err;
        if (e2 > -dy) err -= dy, x += sx;
        if (e2 < dx) err += dx, y += sy;
    }
    return out;
}

void BM_Line_Tintora(benchmark::State& state) {
    Tintora::Tintora c;
    SetUpCanvas(c, kSide);
    c.brushSize = static_cast<int>(state.range(0));
    c.useAdditiveColors = false;
    for (auto _ : state) {
        // Repeating the line over itself does not change the work, since overwriting does not
        // depend on what is already there.
        VectorBrushesTools::DrawLine({200, 300}, {800, 700}, c);
        benchmark::DoNotOptimize(c.pixels.data());
    }
}

void BM_Line_OpenCV(benchmark::State& state) {
    cv::Mat img(kSide, kSide, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    const int r = static_cast<int>(state.range(0));
    // The stamps are worked out before timing, so OpenCV is charged for the circles alone and not
    // for walking the line.
    const auto stamps = LineStamps({200, 300}, {800, 700}, r >> 1);
    for (auto _ : state) {
        for (const cv::Point& p : stamps)
            cv::circle(img, p, r, cv::Scalar(200, 40, 90, 255), cv::FILLED, cv::LINE_8);
        benchmark::DoNotOptimize(img.data);
    }
}

void BM_Line_memset(benchmark::State& state) {
    const int r = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kSide) * kSide * 4);
    // Overlapping discs are counted in full, since the stamps write those pixels again each time.
    // The cap at the buffer's size below keeps the write in bounds.
    const std::size_t bytes = LineStamps({200, 300}, {800, 700}, r >> 1).size() * DiscPixels(r) * 4;
    for (auto _ : state) {
        std::memset(buffer.data(), 7, std::min(bytes, buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
}

BENCHMARK(BM_Line_Tintora)->Name("Line600x400/Tintora")->Arg(5)->Arg(24);
BENCHMARK(BM_Line_OpenCV)->Name("Line600x400/OpenCV")->Arg(5)->Arg(24);
BENCHMARK(BM_Line_memset)->Name("Line600x400/memset")->Arg(5)->Arg(24);

// --- Flood fills
// ---------------------------------------------------------------------------------------

// White corridors three pixels wide between one-pixel black walls: a perfect maze, so one fill
// reaches every corridor.
std::vector<std::uint32_t> Maze(int side) {
    const std::uint32_t wall = 0xFF000000u, open = 0xFFFFFFFFu;
    std::vector<std::uint32_t> img(static_cast<std::size_t>(side) * side, wall);
    // Each cell takes 4 pixels, 3 open and 1 wall, plus one closing wall: side 1024 gives 255
    // cells across. The few pixels left over at the far edges stay wall.
    const int cells = (side - 1) / 4;
    std::vector<char> seen(static_cast<std::size_t>(cells) * cells, 0);
    std::mt19937 rng(11);
    auto carve = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) img[static_cast<std::size_t>(y) * side + x] = open;
    };
    // A depth-first walk with its own stack. The path can get very long among 65025 cells, which
    // could exhaust the call stack if this were recursive.
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = 1;
    carve(1, 1, 3, 3);
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        int options[4], n = 0;
        const int ddx[4] = {1, -1, 0, 0}, ddy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int nx = cx + ddx[k], ny = cy + ddy[k];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells &&
                !seen[static_cast<std::size_t>(ny) * cells + nx])
                options[n++] = k;
        }
        // A dead end: step back to the previous cell and look for another way from there. The walk
        // is over when it has backed out of the first cell.
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int k = options[rng() % n];
        const int nx = cx + ddx[k], ny = cy + ddy[k];
        seen[static_cast<std::size_t>(ny) * cells + nx] = 1;
        // Opens the new cell, then the wall between. Going from cell (0,0) to (1,0), the cell
        // covers x 5..7 and y 1..3, and the second carve opens x = 4 over the same three rows.
        // Only unseen cells are entered, so there are no loops and exactly one path joins any two
        // cells.
        carve(1 + 4 * nx, 1 + 4 * ny, 3, 3);
        // Open the wall between the two cells.
        carve(1 + 4 * std::min(cx, nx) + (ddx[k] ? 3 : 0),
              1 + 4 * std::min(cy, ny) + (ddy[k] ? 3 : 0), ddx[k] ? 1 : 3, ddy[k] ? 1 : 3);
        stack.emplace_back(nx, ny);
    }
    return img;
}

std::vector<std::uint32_t> FillImage(int kind, int& side) {
    // The side is an output: callers leave it unset and may read it only after this call.
    side = kind == 1 ? 2048 : 1024;
    if (kind == 2) return Maze(side);
    return std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, 0xFFFFFFFFu);
}

void BM_Fill_Tintora(benchmark::State& state) {
    int side;
    const auto image = FillImage(static_cast<int>(state.range(0)), side);
    Tintora::Tintora c;
    SetUpCanvas(c, side);
    // The canvas was made with the same side, so both buffers hold side * side * 4 bytes.
    std::memcpy(c.pixels.data(), image.data(), c.pixels.size());
    const engine::Color32 colours[2] = {{200, 40, 90, 255}, {255, 255, 255, 255}};
    int k = 0;
    for (auto _ : state) {
        c.paintColor = colours[k ^= 1];  // white to pink, pink to white: every fill is whole
        // Point (1,1) is open in the maze as well, being the corner of its first cell, so one
        // start point serves all three images.
        FloodFillTools::FloodFill(1, 1, c);
        benchmark::DoNotOptimize(c.pixels.data());
    }
}

void BM_Fill_OpenCV(benchmark::State& state) {
    int side;
    auto image = FillImage(static_cast<int>(state.range(0)), side);
    // One 32-bit value per RGBA pixel: floodFill compares whole pixels, as ours does.
    cv::Mat img(side, side, CV_32SC1, image.data());
    // The same two colours packed into one integer. On a little-endian machine 0xFF5A28C8 lies in
    // memory as C8 28 5A FF, which is 200, 40, 90, 255.
    const int colours[2] = {static_cast<int>(0xFF5A28C8u), static_cast<int>(0xFFFFFFFFu)};
    int k = 0;
    for (auto _ : state) {
        // The empty scalars are zero tolerances, so only equal values are joined, and the 4 limits
        // the spread to side neighbours. With 8, the fill could also slip through diagonal gaps.
        cv::floodFill(img, cv::Point(1, 1), cv::Scalar(colours[k ^= 1]), nullptr, cv::Scalar(),
                      cv::Scalar(), 4);
        benchmark::DoNotOptimize(img.data);
    }
}

void BM_Fill_memset(benchmark::State& state) {
    int side;
    const auto image = FillImage(static_cast<int>(state.range(0)), side);
    // Only the open pixels count, because a fill leaves the walls alone. They are written as one
    // block, so the limit leaves out the cost of finding them.
    std::size_t open = 0;
    for (std::uint32_t p : image) open += p == 0xFFFFFFFFu;
    std::vector<std::uint8_t> buffer(image.size() * 4);
    for (auto _ : state) {
        std::memset(buffer.data(), 7, open * 4);
        benchmark::DoNotOptimize(buffer.data());
    }
}

// 0: solid 1024^2, 1: solid 2048^2, 2: 1-pixel-wall maze 1024^2.
BENCHMARK(BM_Fill_Tintora)
    ->Name("FloodFill/Tintora")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill_OpenCV)
    ->Name("FloodFill/OpenCV")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill_memset)
    ->Name("FloodFill/memset")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// --- Texture utilities at 128^2
// ----------------------------------------------------------------------

engine::TexturePtr Pattern128() {
    auto t = std::make_shared<engine::Texture>(128, 128);
    auto raw = t->MutableRawData();
    // A cheap repeatable scramble: multiply, shift right by 13, keep the low 8 bits. Byte 0 is 0
    // and byte 1 is 187. The varied values keep the image from being one flat colour.
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return t;
}

void BM_Combine_Tintora(benchmark::State& state) {
    const auto base = Pattern128();
    for (auto _ : state) {
        auto t = Tintora::PaintUtils::CombineColorAndTex(128, 128, {0.8f, 0.3f, 0.61f, 0.9f}, base);
        benchmark::DoNotOptimize(t.get());
    }
}
void BM_Combine_OpenCV(benchmark::State& state) {
    const auto base = Pattern128();
    // The Mat borrows the texture's memory, so base must outlive it. The cast is there only
    // because the constructor takes a non-const pointer; src is never written. OpenCV allocates
    // dst in the first pass and reuses it after that.
    cv::Mat src(128, 128, CV_8UC4, const_cast<std::uint8_t*>(base->RawData().data())), dst;
    for (auto _ : state) {
        // The factors are scaled up by 255 and the product back down, so a channel value of 200
        // with factor 0.8 gives 200 * 204 / 255 = 160.
        cv::multiply(src, cv::Scalar(0.8 * 255, 0.3 * 255, 0.61 * 255, 0.9 * 255), dst, 1.0 / 255);
        benchmark::DoNotOptimize(dst.data);
    }
}
void BM_Flip_Tintora(benchmark::State& state) {
    const auto base = Pattern128();
    for (auto _ : state) {
        auto t = Tintora::PaintUtils::FlippTexture(base);
        benchmark::DoNotOptimize(t.get());
    }
}
void BM_Flip_OpenCV(benchmark::State& state) {
    const auto base = Pattern128();
    cv::Mat src(128, 128, CV_8UC4, const_cast<std::uint8_t*>(base->RawData().data())), dst;
    for (auto _ : state) {
        // Code 1 mirrors left to right, around the vertical axis.
        cv::flip(src, dst, 1);
        benchmark::DoNotOptimize(dst.data);
    }
}
// A shared lower bound for work that writes a known number of bytes. The 128 x 128 textures take
// 65536.
void BM_Bytes_memset(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> buffer(bytes);
    for (auto _ : state) {
        std::memset(buffer.data(), 7, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
}

BENCHMARK(BM_Combine_Tintora)->Name("CombineColorAndTex128/Tintora")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Combine_OpenCV)->Name("CombineColorAndTex128/OpenCV")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Bytes_memset, combine, 128 * 128 * 4)
    ->Name("CombineColorAndTex128/memset")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flip_Tintora)->Name("FlippTexture128/Tintora")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flip_OpenCV)->Name("FlippTexture128/OpenCV")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Bytes_memset, flip, 128 * 128 * 4)
    ->Name("FlippTexture128/memset")
    ->Unit(benchmark::kMicrosecond);

// --- Uploads and a painting frame
// ----------------------------------------------------------------------

void BM_Upload_Tintora(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Tintora::Tintora c;
    SetUpCanvas(c, side);
    // SetUpCanvas fills only the pixels, so the target texture is made here with the same side.
    c.tex = std::make_shared<engine::Texture>(side, side);
    for (auto _ : state) {
        // Set again before each call, so that every pass asks for an update.
        c.textureNeedsUpdate = true;
        c.UpdateTexture();
        benchmark::DoNotOptimize(c.tex->RawData().data());
    }
}
BENCHMARK(BM_Upload_Tintora)
    ->Name("Upload/Tintora")
    ->Arg(128)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);
void BM_Upload_memset(benchmark::State& state) {
    const std::size_t side = static_cast<std::size_t>(state.range(0));
    BM_Bytes_memset(state, side * side * 4);
}
BENCHMARK(BM_Upload_memset)
    ->Name("Upload/memset")
    ->Arg(128)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);

// A frame of the make-up stage at its worst: 60 stamps of r = 24 on a 256^2 canvas, then the
// upload. Plain overwrite discs, and additive pattern discs from a tinted 128^2 pattern.
void BM_Frame_Tintora(benchmark::State& state) {
    // 0: plain overwrite discs, 1: additive pattern discs, 2: overwrite pattern discs (creams).
    const bool pattern = state.range(0) != 0;
    Tintora::Tintora c;
    SetUpCanvas(c, 256);
    c.tex = std::make_shared<engine::Texture>(256, 256);
    c.brushSize = 24;
    c.useAdditiveColors = state.range(0) == 1;
    // The pattern is prepared once, outside the timed loop, and in mode 0 as well, where the plain
    // discs do not need it.
    c.ReadCurrentCustomPattern(
        Tintora::PaintUtils::CombineColorAndTex(128, 128, {0.9f, 0.4f, 0.6f, 1}, Pattern128()));
    // With no margin the centres reach the canvas borders, so some discs of radius 24 hang over
    // the edge and clipping is part of the measured work.
    const auto centres = Centres(256, 0);
    std::size_t i = 0;
    for (auto _ : state) {
        for (int s = 0; s < 60; ++s) {
            // The index carries on from frame to frame. With 60 stamps taken from 256 centres,
            // frames start at different places and the sequence repeats after 64 frames.
            const cv::Point p = centres[i++ & 255];
            if (pattern)
                VectorBrushesTools::DrawPatternCircle(p.x, p.y, c);
            else
                VectorBrushesTools::DrawCircle(p.x, p.y, c);
        }
        c.textureNeedsUpdate = true;
        c.UpdateTexture();
        benchmark::DoNotOptimize(c.tex->RawData().data());
    }
}
BENCHMARK(BM_Frame_Tintora)
    ->Name("Frame60Stamps256/Tintora")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// --- Ratios
// ------------------------------------------------------------------------------------------

// With --benchmark_repetitions the ratios use the medians, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Passes the runs on for the usual console output, then keeps one time per benchmark name for
    // the table in main. The map sorts by name, which also sets the order of the table's rows.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Of the aggregates only the median is kept; mean and deviation would otherwise
            // overwrite it under the same name.
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const std::string name = run.run_name.str();
            // Once a median is stored, a single run can no longer replace it, whichever order the
            // two are reported in.
            if (!median && fromMedian.count(name)) continue;
            // The reported time is in the benchmark's own unit and the multipliers are units per
            // second. So 12.5 us becomes 12.5 * 1e9 / 1e6 = 12500 ns, and all stored times can be
            // compared.
            const double ns = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            nanoseconds[name] = ns;
            if (median) fromMedian.insert(name);
        }
    }
    std::map<std::string, double> nanoseconds;
    std::set<std::string> fromMedian;
};

// "Disc/overwrite/Tintora/24" -> ("Disc/overwrite", "Tintora", "/24").
bool Split(const std::string& name, std::string& group, std::string& who, std::string& arg) {
    for (const char* w : {"/Tintora", "/OpenCV", "/memset"}) {
        const std::size_t at = name.find(w);
        if (at == std::string::npos) continue;
        group = name.substr(0, at);
        who = std::string(w + 1);
        // The argument keeps its slash, so the pieces can be joined again into a full name. It is
        // empty for benchmarks without one, and the outputs are left untouched when no marker is
        // found.
        arg = name.substr(at + std::strlen(w));
        return true;
    }
    return false;
}

std::string Time(double ns) {
    char text[32];
    if (ns < 1e3)
        std::snprintf(text, sizeof text, "%.0f ns", ns);
    else if (ns < 1e6)
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetEnabled(false);  // the fills log their name on every call
    // Takes the library's own flags out of argv and must come before the run, or filters and
    // repetitions would have no effect.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-36s %12s %12s %12s %10s %10s\n", "work", "Tintora", "OpenCV", "memset",
                "/OpenCV", "/memset");
    for (const auto& [name, ns] : reporter.nanoseconds) {
        std::string group, who, arg;
        // One row for each painting engine result. The other two kinds are not rows of their own
        // but are looked up as its partners.
        if (!Split(name, group, who, arg) || who != "Tintora") continue;
        auto find = [&](const char* other) {
            // Builds the partner's name from the pieces: \"Disc/blend\", \"OpenCV\" and \"/24\"
            // give \"Disc/blend/OpenCV/24\". A result of 0 means there is none, as when a filter
            // left it out, and guards the divisions below.
            auto it = reporter.nanoseconds.find(group + "/" + other + arg);
            return it == reporter.nanoseconds.end() ? 0.0 : it->second;
        };
        const double cv = find("OpenCV"), limit = find("memset");
        // A ratio above 1 means slower than the partner. It is cut to five characters, not
        // rounded, so 1.234567 prints as 1.234x. The temporary strings behind the c_str() calls
        // live until the whole printf statement ends.
        std::printf("%-36s %12s %12s %12s %10s %10s\n", (group + arg).c_str(), Time(ns).c_str(),
                    cv > 0 ? Time(cv).c_str() : "-", limit > 0 ? Time(limit).c_str() : "-",
                    cv > 0 ? (std::to_string(ns / cv).substr(0, 5) + "x").c_str() : "-",
                    limit > 0 ? (std::to_string(ns / limit).substr(0, 5) + "x").c_str() : "-");
    }
    benchmark::Shutdown();
    return 0;
}
