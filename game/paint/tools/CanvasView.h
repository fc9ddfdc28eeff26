#pragma once
// What every brush and fill needs to touch a canvas safely: the drawable area (never more rows
// than the byte buffer really holds), the mask layer and lock mask when they cover it, pattern
// lookups that always land on a whole pixel inside the pattern buffer, and the blend.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace Tintora {
class Tintora;
}

namespace Tintora::Tools {

using i64 = std::int64_t;

struct CanvasView {
    std::uint8_t* px = nullptr;
    i64 width = 0;
    i64 height = 0;
    std::size_t bytes = 0;
    // Null when the buffer is missing or smaller than the drawable area.
    const std::uint8_t* mask = nullptr;
    std::uint8_t* lock = nullptr;

    static CanvasView Of(Tintora& canvas);
    bool Empty() const { return width <= 0 || height <= 0; }
    bool Inside(i64 x, i64 y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::size_t Offset(i64 x, i64 y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)) *
               4;
    }
    // Opaque black: alpha not 0, red, green and blue 0. Outside the canvas nothing is black.
    bool IsBlack(i64 x, i64 y) const {
        if (!Inside(x, y)) return false;
        const std::uint8_t* p = px + Offset(x, y);
        return p[3] != 0 && p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
};

// A pattern (or edge image) laid out column by column, tiled over the canvas from its origin.
// Invalid (draws nothing) when a size is not positive or the buffer holds no whole pixel.
struct PatternView {
    const std::uint8_t* data = nullptr;
    i64 w = 0;
    i64 h = 0;
    i64 len = 0;  // whole pixels only: a multiple of 4

    static PatternView Of(std::span<const std::uint8_t> bytes, int width, int height) {
        PatternView p;
        p.data = bytes.data();
        p.w = width;
        p.h = height;
        p.len = static_cast<i64>(bytes.size() / 4 * 4);
        return p;
    }
    bool Valid() const { return data && w > 0 && h > 0 && len > 0; }
    // The whole buffer is one column-major w x h image, so no wrap by the length is needed.
    bool Full() const { return w <= len / 4 / h; }
    static i64 Mod(i64 a, i64 m) {
        const i64 r = a % m;
        return r < 0 ? r + m : r;
    }
    // Byte offset of the pattern pixel shown at canvas pixel (x, y).
    i64 Index(i64 x, i64 y) const {
        const __int128 k =
            (static_cast<__int128>(Mod(y, h)) + static_cast<__int128>(Mod(x, w)) * h) * 4;
        return static_cast<i64>(k % len);
    }
};

// Lerp of a byte towards b by t in floats, truncated toward zero (t already in 0..1).
inline std::uint8_t BlendByte(std::uint8_t a, float b, float t) {
    const float fa = a;
    return static_cast<std::uint8_t>(fa + (b - fa) * t);
}

// Blend factors come from outside; NaN means no paint, and infinities must not turn into NaN
// when multiplied by a zero alpha.
inline float SaneStrength(float s) {
    if (std::isnan(s)) return 0.0f;
    return s < -1e6f ? -1e6f : (s > 1e6f ? 1e6f : s);
}
inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Saturating truncation toward zero for positions handed in as floats.
inline int TruncToInt(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// count pixels at p set to the four bytes of `color`.
inline void FillPixels(std::uint8_t* p, i64 count, std::uint32_t color) {
    // Eight pixels a round so the compiler keeps to wide stores.
    const std::uint64_t two = (static_cast<std::uint64_t>(color) << 32) | color;
    i64 i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint8_t* q = p + i * 4;
        std::memcpy(q, &two, 8);
        std::memcpy(q + 8, &two, 8);
        std::memcpy(q + 16, &two, 8);
        std::memcpy(q + 24, &two, 8);
    }
    for (; i + 2 <= count; i += 2) std::memcpy(p + i * 4, &two, 8);
    if (i < count) Store32(p + i * 4, color);
}
// n bytes from src to dst (not overlapping). The C library's copy is very slow between a few
// kilobytes and a few hundred on some machines, which is exactly the size of a canvas upload.
void CopyBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);

// One pixel blended towards c by t.
inline void BlendPixel(std::uint8_t* p, const std::uint8_t c[4], float t) {
    for (int k = 0; k < 4; ++k) p[k] = BlendByte(p[k], c[k], t);
}

// A run of count (at least 1) pixels on one canvas row. room: the bytes the canvas buffer holds
// from p on (at least count * 4); with a vector's worth to spare the last pixels need no padded
// copy. src: the run's source pixels for BlendRunsFrom, readable for count rounded up to a
// multiple of kRunSourceAlign. No member initialisers: a stamp keeps an array of them, and
// clearing it would cost as much as blending a few rows.
struct PixelRun {
    std::uint8_t* p;
    i64 count;
    std::size_t room;
    const std::uint8_t* src;
};
constexpr i64 kRunSourceAlign = 8;

// Every run, in order, blended towards colour c by a fixed t (0..1).
void BlendRuns(const PixelRun* runs, std::size_t n, const std::uint8_t c[4], float t);
// Every run blended towards its source pixels, each by clamp01(strength * alpha / 255) of its
// own source alpha; strength must be finite (see SaneStrength).
void BlendRunsFrom(const PixelRun* runs, std::size_t n, float strength);

// The vector code the blends use: the widest this processor has, unless narrowed so that tests
// can hold every kernel against the scalar blend.
enum class VectorLevel { Scalar = 0, Sse2 = 1, Avx2 = 2 };
VectorLevel SupportedVectorLevel();
VectorLevel BlendVectorLevel();
// Clamped to SupportedVectorLevel().
void SetBlendVectorLevel(VectorLevel level);

// The disc of radius r in the paint colour (the vector circle).
void PaintDisc(Tintora& canvas, int x, int y, i64 r);
// The disc of radius r from a pattern; maskStop: a masked pixel ends the stamp.
void PaintPatternDisc(Tintora& canvas, int x, int y, i64 r, const PatternView& pattern,
                      bool maskStop);

}  // namespace Tintora::Tools
