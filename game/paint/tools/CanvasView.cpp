#include "game/paint/tools/CanvasView.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "game/paint/Tintora.h"

namespace Tintora::Tools {

CanvasView CanvasView::Of(Tintora& canvas) {
    CanvasView v;
    if (canvas.texWidth <= 0 || canvas.texHeight <= 0) return v;
    const std::size_t rowBytes = static_cast<std::size_t>(canvas.texWidth) * 4;
    const std::size_t rows = canvas.pixels.size() / rowBytes;
    v.width = canvas.texWidth;
    v.height = std::min<i64>(canvas.texHeight, static_cast<i64>(rows));
    if (v.height <= 0) {
        v.width = v.height = 0;
        return v;
    }
    v.px = canvas.pixels.data();
    v.bytes = static_cast<std::size_t>(v.height) * rowBytes;
    if (canvas.maskPixels.size() >= v.bytes) v.mask = canvas.maskPixels.data();
    if (canvas.lockMaskPixels.size() >= v.bytes) v.lock = canvas.lockMaskPixels.data();
    return v;
}

namespace {

// Rows of a stamp lie a canvas row apart, too far for the hardware to guess: the kernels ask
// for the run a few ahead while blending this one.
constexpr std::size_t kAhead = 4;

inline void PrefetchRun(const PixelRun& run) {
    const std::uint8_t* last = run.p + (run.count * 4 - 1);
    for (const std::uint8_t* q = run.p; q < last; q += 64) __builtin_prefetch(q, 1);
    __builtin_prefetch(last, 1);
}

// The scalar blend, the reference the vector kernels must match byte for byte.
void BlendRunsScalar(const PixelRun* runs, std::size_t n, const std::uint8_t c[4], float t) {
    for (std::size_t k = 0; k < n; ++k)
        for (i64 i = 0; i < runs[k].count; ++i) BlendPixel(runs[k].p + i * 4, c, t);
}

void BlendRunsFromScalar(const PixelRun* runs, std::size_t n, float strength) {
    for (std::size_t k = 0; k < n; ++k) {
        for (i64 i = 0; i < runs[k].count; ++i) {
            const std::uint8_t* s = runs[k].src + i * 4;
            BlendPixel(runs[k].p + i * 4, s, Clamp01(strength * s[3] / 255.0f));
        }
    }
}

// The vector kernels hold each channel of a group of pixels in its own register (masks, no
// shuffles), and do the scalar blend's float operations in its order: a + (c - a) * t in single
// precision, truncated toward zero. No fused multiply-add: it would round differently.
// Green and blue stay at their place in the pixel word, that is scaled by 2^8 and 2^16. Scaling
// by a power of two is exact in floats, so the blend gives exactly that multiple of the scalar
// result y, and since 0 <= y < 256, the truncated scaled value masked to the channel's bits is
// trunc(y) in place. Alpha is shifted down: in place the word would read as a negative number.
// (c - a) may be formed on integers: the difference of two such values is the same exact float.

alignas(32) const std::int32_t kLaneMask[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                0,  0,  0,  0,  0,  0,  0,  0};

#if defined(__SSE2__)
struct Channels4 {
    __m128i r, g, b, a;
};
inline Channels4 Split4(__m128i v) {
    return {_mm_and_si128(v, _mm_set1_epi32(0xFF)), _mm_and_si128(v, _mm_set1_epi32(0xFF00)),
            _mm_and_si128(v, _mm_set1_epi32(0xFF0000)), _mm_srli_epi32(v, 24)};
}
// Channels from truncated blends: red below 256, green and blue scaled, alpha below 256.
inline __m128i Join4(__m128i r, __m128i g, __m128i b, __m128i a) {
    return _mm_or_si128(
        _mm_or_si128(r, _mm_and_si128(g, _mm_set1_epi32(0xFF00))),
        _mm_or_si128(_mm_and_si128(b, _mm_set1_epi32(0xFF0000)), _mm_slli_epi32(a, 24)));
}
inline __m128i Lerp4(__m128i a, __m128 c, __m128 t) {
    const __m128 fa = _mm_cvtepi32_ps(a);
    return _mm_cvttps_epi32(_mm_add_ps(fa, _mm_mul_ps(_mm_sub_ps(c, fa), t)));
}
inline __m128i LerpTo4(__m128i a, __m128i c, __m128 t) {
    const __m128 fa = _mm_cvtepi32_ps(a);
    return _mm_cvttps_epi32(_mm_add_ps(fa, _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(c, a)), t)));
}
inline __m128i BlendColour4(__m128i v, const __m128 c[4], __m128 t) {
    const Channels4 p = Split4(v);
    return Join4(Lerp4(p.r, c[0], t), Lerp4(p.g, c[1], t), Lerp4(p.b, c[2], t),
                 Lerp4(p.a, c[3], t));
}
// t = clamp01(strength * alpha / 255) of each source pixel.
inline __m128i BlendFrom4(__m128i v, __m128i sv, __m128 strength) {
    const Channels4 p = Split4(v), s = Split4(sv);
    const __m128 f = _mm_div_ps(_mm_mul_ps(strength, _mm_cvtepi32_ps(s.a)), _mm_set1_ps(255.0f));
    const __m128 t = _mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    return Join4(LerpTo4(p.r, s.r, t), LerpTo4(p.g, s.g, t), LerpTo4(p.b, s.b, t),
                 LerpTo4(p.a, s.a, t));
}
// The first n of the four pixels of `blended` stored at q, the others as they were (old).
inline void StoreFirst4(std::uint8_t* q, i64 n, __m128i old, __m128i blended) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneMask + 8 - n));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                     _mm_or_si128(_mm_and_si128(m, blended), _mm_andnot_si128(m, old)));
}

// The last one to three pixels of a run: a whole four-pixel load when the buffer has room
// (the pixels past the run are stored back as they were), else through a padded copy.
template <typename Kernel>
inline void Tail4(std::uint8_t* p, i64 n, std::size_t room, Kernel&& kernel) {
    alignas(16) std::uint8_t pad[16] = {};
    std::uint8_t* q = room >= 16 ? p : pad;
    if (q == pad) std::memcpy(pad, p, static_cast<std::size_t>(n) * 4);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    StoreFirst4(q, n, v, kernel(v));
    if (q == pad) std::memcpy(p, pad, static_cast<std::size_t>(n) * 4);
}

// The two blends as kernels: the four pixels v, from pixel i of a run on, blended towards a fixed
// colour, or towards the run's source pixels there.
struct Colour4 {
    __m128 c[4];
    __m128 t;
    Colour4(const std::uint8_t colour[4], float f)
        : c{_mm_set1_ps(colour[0]), _mm_set1_ps(colour[1] * 256.0f),
            _mm_set1_ps(colour[2] * 65536.0f), _mm_set1_ps(colour[3])},
          t(_mm_set1_ps(f)) {}
    __m128i operator()(__m128i v, const std::uint8_t*, i64) const { return BlendColour4(v, c, t); }
};
struct From4 {
    __m128 strength;
    explicit From4(float s) : strength(_mm_set1_ps(s)) {}
    __m128i operator()(__m128i v, const std::uint8_t* src, i64 i) const {
        return BlendFrom4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4)),
                          strength);
    }
};

// Every run through the kernel Blend4 made of `args`; built here, its constants stay in
// registers.
template <typename Blend4, typename... Args>
void BlendRunsSse2(const PixelRun* runs, std::size_t n, Args... args) {
    const Blend4 blend(args...);
    for (std::size_t k = 0; k < std::min(n, kAhead); ++k) PrefetchRun(runs[k]);
    for (std::size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) PrefetchRun(runs[k + kAhead]);
        std::uint8_t* p = runs[k].p;
        const std::uint8_t* src = runs[k].src;
        const i64 count = runs[k].count;
        i64 i = 0;
        for (; i + 4 <= count; i += 4) {
            __m128i* q = reinterpret_cast<__m128i*>(p + i * 4);
            _mm_storeu_si128(q, blend(_mm_loadu_si128(q), src, i));
        }
        if (i < count)
            Tail4(p + i * 4, count - i, runs[k].room - static_cast<std::size_t>(i) * 4,
                  [&](__m128i v) { return blend(v, src, i); });
    }
}
#endif

#if defined(__x86_64__)
// The same eight pixels at a time, for processors that have AVX2 (chosen at run time, so the
// build stays for any x86-64). Lambdas would not inherit the target, hence plain functions and
// kernel structs.
#define TINTORA_AVX2 __attribute__((target("avx2")))

struct Channels8 {
    __m256i r, g, b, a;
};
TINTORA_AVX2 inline Channels8 Split8(__m256i v) {
    return {_mm256_and_si256(v, _mm256_set1_epi32(0xFF)),
            _mm256_and_si256(v, _mm256_set1_epi32(0xFF00)),
            _mm256_and_si256(v, _mm256_set1_epi32(0xFF0000)), _mm256_srli_epi32(v, 24)};
}
TINTORA_AVX2 inline __m256i Join8(__m256i r, __m256i g, __m256i b, __m256i a) {
    return _mm256_or_si256(_mm256_or_si256(r, _mm256_and_si256(g, _mm256_set1_epi32(0xFF00))),
                           _mm256_or_si256(_mm256_and_si256(b, _mm256_set1_epi32(0xFF0000)),
                                           _mm256_slli_epi32(a, 24)));
}
TINTORA_AVX2 inline __m256i Lerp8(__m256i a, __m256 c, __m256 t) {
    const __m256 fa = _mm256_cvtepi32_ps(a);
    return _mm256_cvttps_epi32(_mm256_add_ps(fa, _mm256_mul_ps(_mm256_sub_ps(c, fa), t)));
}
TINTORA_AVX2 inline __m256i LerpTo8(__m256i a, __m256i c, __m256 t) {
    const __m256 fa = _mm256_cvtepi32_ps(a);
    return _mm256_cvttps_epi32(
        _mm256_add_ps(fa, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(c, a)), t)));
}
TINTORA_AVX2 inline __m256i BlendColour8(__m256i v, const __m256 c[4], __m256 t) {
    const Channels8 p = Split8(v);
    return Join8(Lerp8(p.r, c[0], t), Lerp8(p.g, c[1], t), Lerp8(p.b, c[2], t),
                 Lerp8(p.a, c[3], t));
}
TINTORA_AVX2 inline __m256i BlendFrom8(__m256i v, __m256i sv, __m256 strength) {
    const Channels8 p = Split8(v), s = Split8(sv);
    const __m256 f =
        _mm256_div_ps(_mm256_mul_ps(strength, _mm256_cvtepi32_ps(s.a)), _mm256_set1_ps(255.0f));
    const __m256 t = _mm256_min_ps(_mm256_max_ps(f, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return Join8(LerpTo8(p.r, s.r, t), LerpTo8(p.g, s.g, t), LerpTo8(p.b, s.b, t),
                 LerpTo8(p.a, s.a, t));
}

// The last pixels of a run, as Tail4 does them: the caller blends what Load gives and hands
// it to Store, which keeps the lanes past the run as they were.
struct Tail8 {
    alignas(32) std::uint8_t pad[32] = {};
    std::uint8_t* p;
    i64 n;
    bool padded;
    TINTORA_AVX2 Tail8(std::uint8_t* at, i64 count, std::size_t room)
        : p(at), n(count), padded(room < 32) {
        if (padded) std::memcpy(pad, p, static_cast<std::size_t>(n) * 4);
    }
    TINTORA_AVX2 __m256i Load() const {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded ? pad : p));
    }
    TINTORA_AVX2 void Store(__m256i old, __m256i blended) {
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMask + 8 - n));
        const __m256i r = _mm256_blendv_epi8(old, blended, m);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(padded ? pad : p), r);
        if (padded) std::memcpy(p, pad, static_cast<std::size_t>(n) * 4);
    }
};

// The same kernels eight pixels at a time, with their four-pixel form for a short tail.
struct Colour8 {
    __m256 c[4];
    __m256 t;
    Colour4 half;
    TINTORA_AVX2 Colour8(const std::uint8_t colour[4], float f)
        : c{_mm256_set1_ps(colour[0]), _mm256_set1_ps(colour[1] * 256.0f),
            _mm256_set1_ps(colour[2] * 65536.0f), _mm256_set1_ps(colour[3])},
          t(_mm256_set1_ps(f)),
          half(colour, f) {}
    TINTORA_AVX2 __m256i operator()(__m256i v, const std::uint8_t*, i64) const {
        return BlendColour8(v, c, t);
    }
};
struct From8 {
    __m256 strength;
    From4 half;
    TINTORA_AVX2 explicit From8(float s) : strength(_mm256_set1_ps(s)), half(s) {}
    TINTORA_AVX2 __m256i operator()(__m256i v, const std::uint8_t* src, i64 i) const {
        return BlendFrom8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4)),
                          strength);
    }
};

template <typename Blend8, typename... Args>
TINTORA_AVX2 void BlendRunsAvx2(const PixelRun* runs, std::size_t n, Args... args) {
    const Blend8 blend(args...);
    for (std::size_t k = 0; k < std::min(n, kAhead); ++k) PrefetchRun(runs[k]);
    for (std::size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) PrefetchRun(runs[k + kAhead]);
        std::uint8_t* p = runs[k].p;
        const std::uint8_t* src = runs[k].src;
        const i64 count = runs[k].count;
        i64 i = 0;
        for (; i + 8 <= count; i += 8) {
            __m256i* q = reinterpret_cast<__m256i*>(p + i * 4);
            _mm256_storeu_si256(q, blend(_mm256_loadu_si256(q), src, i));
        }
        const i64 left = count - i;
        const std::size_t room = runs[k].room - static_cast<std::size_t>(i) * 4;
        if (left > 4 || (left > 0 && room < 16)) {
            Tail8 tail(p + i * 4, left, room);
            const __m256i v = tail.Load();
            tail.Store(v, blend(v, src, i));
        } else if (left > 0) {  // half a vector is enough
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
            StoreFirst4(p + i * 4, left, v, blend.half(v, src, i));
        }
    }
}
#undef TINTORA_AVX2

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

VectorLevel& ChosenLevel() {
    static VectorLevel level = SupportedVectorLevel();
    return level;
}

}  // namespace

void CopyBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 48), d);
    }
#endif
    if (i < n) std::memcpy(dst + i, src + i, n - i);
}

VectorLevel SupportedVectorLevel() {
#if defined(__x86_64__)
    if (HasAvx2()) return VectorLevel::Avx2;
#endif
#if defined(__SSE2__)
    return VectorLevel::Sse2;
#else
    return VectorLevel::Scalar;
#endif
}

VectorLevel BlendVectorLevel() {
    return ChosenLevel();
}

void SetBlendVectorLevel(VectorLevel level) {
    ChosenLevel() = std::min(level, SupportedVectorLevel());
}

void BlendRuns(const PixelRun* runs, std::size_t n, const std::uint8_t c[4], float t) {
    switch (ChosenLevel()) {
#if defined(__x86_64__)
        case VectorLevel::Avx2:
            return BlendRunsAvx2<Colour8>(runs, n, c, t);
#endif
#if defined(__SSE2__)
        case VectorLevel::Sse2:
            return BlendRunsSse2<Colour4>(runs, n, c, t);
#endif
        default:
            return BlendRunsScalar(runs, n, c, t);
    }
}

void BlendRunsFrom(const PixelRun* runs, std::size_t n, float strength) {
    switch (ChosenLevel()) {
#if defined(__x86_64__)
        case VectorLevel::Avx2:
            return BlendRunsAvx2<From8>(runs, n, strength);
#endif
#if defined(__SSE2__)
        case VectorLevel::Sse2:
            return BlendRunsSse2<From4>(runs, n, strength);
#endif
        default:
            return BlendRunsFromScalar(runs, n, strength);
    }
}

}  // namespace Tintora::Tools
