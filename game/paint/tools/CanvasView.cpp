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

// The scalar blend, the reference the vector kernels must match byte for byte.
inline void BlendScalar(std::uint8_t* p, i64 count, const std::uint8_t c[4], float t) {
    for (i64 i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) p[i * 4 + k] = BlendByte(p[i * 4 + k], c[k], t);
}

inline void BlendFromScalar(std::uint8_t* p, i64 count, const std::uint8_t* src, float strength) {
    for (i64 i = 0; i < count; ++i) {
        const std::uint8_t* s = src + i * 4;
        const float t = Clamp01(strength * s[3] / 255.0f);
        for (int k = 0; k < 4; ++k) p[i * 4 + k] = BlendByte(p[i * 4 + k], s[k], t);
    }
}

#if defined(__SSE2__)
// a + (c - a) * t on four pixels, in the same float operations as the scalar blend.
inline __m128i Blend16(__m128i v, __m128 c0, __m128 c1, __m128 c2, __m128 c3, __m128 t0, __m128 t1,
                       __m128 t2, __m128 t3) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(v, z), hi = _mm_unpackhi_epi8(v, z);
    __m128 a0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, z));
    __m128 a1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, z));
    __m128 a2 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, z));
    __m128 a3 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, z));
    a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(c0, a0), t0));
    a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_sub_ps(c1, a1), t1));
    a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_sub_ps(c2, a2), t2));
    a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_sub_ps(c3, a3), t3));
    const __m128i r0 = _mm_packs_epi32(_mm_cvttps_epi32(a0), _mm_cvttps_epi32(a1));
    const __m128i r1 = _mm_packs_epi32(_mm_cvttps_epi32(a2), _mm_cvttps_epi32(a3));
    return _mm_packus_epi16(r0, r1);
}

// Lanes of the first n pixels of four.
inline __m128i TailMask(i64 n) {
    alignas(16) static const std::uint32_t masks[4][4] = {
        {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}};
    return _mm_load_si128(reinterpret_cast<const __m128i*>(masks[n]));
}

// The last one to three pixels: a whole four-pixel load when the buffer has room (the pixels
// past the end are written back as they were), else through a padded copy.
template <typename Kernel>
inline void Tail(std::uint8_t* p, i64 n, std::size_t room, Kernel&& kernel) {
    if (room >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m = TailMask(n);
        const __m128i r = kernel(v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_or_si128(_mm_and_si128(m, r), _mm_andnot_si128(m, v)));
        return;
    }
    alignas(16) std::uint8_t tail[16] = {};
    const std::size_t bytes = static_cast<std::size_t>(n) * 4;
    std::memcpy(tail, p, bytes);
    _mm_store_si128(reinterpret_cast<__m128i*>(tail),
                    kernel(_mm_load_si128(reinterpret_cast<const __m128i*>(tail))));
    std::memcpy(p, tail, bytes);
}

void BlendSse2(std::uint8_t* p, i64 count, const std::uint8_t c[4], float t, std::size_t room) {
    const __m128 cv = _mm_setr_ps(c[0], c[1], c[2], c[3]);
    const __m128 tv = _mm_set1_ps(t);
    i64 i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i * 4),
                         Blend16(v, cv, cv, cv, cv, tv, tv, tv, tv));
    }
    if (i < count)
        Tail(p + i * 4, count - i, room - static_cast<std::size_t>(i) * 4,
             [&](__m128i v) { return Blend16(v, cv, cv, cv, cv, tv, tv, tv, tv); });
}

void BlendFromSse2(std::uint8_t* p, i64 count, const std::uint8_t* src, float strength,
                   std::size_t room) {
    const __m128 s = _mm_set1_ps(strength), k255 = _mm_set1_ps(255.0f);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128i z = _mm_setzero_si128();
    // t = clamp01(strength * alpha / 255) of one pixel, in all four lanes.
    auto factor = [&](__m128 colour) {
        const __m128 alpha = _mm_shuffle_ps(colour, colour, _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_min_ps(_mm_max_ps(_mm_div_ps(_mm_mul_ps(s, alpha), k255), zero), one);
    };
    auto four = [&](__m128i sv, __m128i v) {
        const __m128i lo = _mm_unpacklo_epi8(sv, z), hi = _mm_unpackhi_epi8(sv, z);
        const __m128 c0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, z));
        const __m128 c1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, z));
        const __m128 c2 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, z));
        const __m128 c3 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, z));
        return Blend16(v, c0, c1, c2, c3, factor(c0), factor(c1), factor(c2), factor(c3));
    };
    i64 i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i * 4), four(sv, v));
    }
    if (i < count) {
        // The source has whole groups of four pixels (see the header).
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        Tail(p + i * 4, count - i, room - static_cast<std::size_t>(i) * 4,
             [&](__m128i v) { return four(sv, v); });
    }
}
#endif

#if defined(__x86_64__)
// The same float operations eight lanes at a time, for processors that have them (chosen at
// run time, so the build stays for any x86-64).
__attribute__((target("avx2"))) inline __m128i Blend16Avx2(__m128i v, __m256 c01, __m256 c23,
                                                           __m256 t01, __m256 t23) {
    __m256 a01 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(v));
    __m256 a23 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(v, 8)));
    a01 = _mm256_add_ps(a01, _mm256_mul_ps(_mm256_sub_ps(c01, a01), t01));
    a23 = _mm256_add_ps(a23, _mm256_mul_ps(_mm256_sub_ps(c23, a23), t23));
    // packs works per 128-bit half: put the halves back in order before the last pack.
    const __m256i r = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(_mm256_cvttps_epi32(a01), _mm256_cvttps_epi32(a23)), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
}

__attribute__((target("avx2"))) void BlendAvx2(std::uint8_t* p, i64 count, const std::uint8_t c[4],
                                               float t, std::size_t room) {
    const __m256 cv = _mm256_setr_ps(c[0], c[1], c[2], c[3], c[0], c[1], c[2], c[3]);
    const __m256 tv = _mm256_set1_ps(t);
    i64 i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i * 4), Blend16Avx2(v, cv, cv, tv, tv));
    }
    if (i < count) BlendSse2(p + i * 4, count - i, c, t, room - static_cast<std::size_t>(i) * 4);
}

__attribute__((target("avx2"))) void BlendFromAvx2(std::uint8_t* p, i64 count,
                                                   const std::uint8_t* src, float strength,
                                                   std::size_t room) {
    const __m256 s = _mm256_set1_ps(strength), k255 = _mm256_set1_ps(255.0f);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    i64 i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        const __m256 c01 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(sv));
        const __m256 c23 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(sv, 8)));
        // Each pixel's alpha in its four lanes, then clamp01(strength * alpha / 255).
        const __m256 t01 = _mm256_min_ps(
            _mm256_max_ps(_mm256_div_ps(_mm256_mul_ps(s, _mm256_permute_ps(c01, 0xFF)), k255),
                          zero),
            one);
        const __m256 t23 = _mm256_min_ps(
            _mm256_max_ps(_mm256_div_ps(_mm256_mul_ps(s, _mm256_permute_ps(c23, 0xFF)), k255),
                          zero),
            one);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i * 4), Blend16Avx2(v, c01, c23, t01, t23));
    }
    if (i < count)
        BlendFromSse2(p + i * 4, count - i, src + i * 4, strength,
                      room - static_cast<std::size_t>(i) * 4);
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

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

void BlendPixels(std::uint8_t* p, i64 count, const std::uint8_t c[4], float t, std::size_t room) {
#if defined(__x86_64__)
    if (HasAvx2()) return BlendAvx2(p, count, c, t, room);
#endif
#if defined(__SSE2__)
    BlendSse2(p, count, c, t, room);
#else
    (void)room;
    BlendScalar(p, count, c, t);
#endif
}

void BlendPixelsFrom(std::uint8_t* p, i64 count, const std::uint8_t* src, float strength,
                     std::size_t room) {
#if defined(__x86_64__)
    if (HasAvx2()) return BlendFromAvx2(p, count, src, strength, room);
#endif
#if defined(__SSE2__)
    BlendFromSse2(p, count, src, strength, room);
#else
    (void)room;
    BlendFromScalar(p, count, src, strength);
#endif
}

}  // namespace Tintora::Tools
