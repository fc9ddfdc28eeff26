/*
 * Makes new textures by filling, tinting, mirroring, copying, rotating or masking, and leaves the
 * source textures unchanged. A missing source yields a texture with a warning instead of a null
 * pointer. Tinting is the tuned path: CombineColorAndTex builds one 256-entry table per channel as
 * the exact answer, and MultiplyFixedPoint tries to reach the same bytes with vector arithmetic.
 * The mask helpers go through MapColors and float colours instead.
 */
#include "game/paint/PaintUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Tintora {

namespace {

using engine::Color;
using engine::Texture;
using engine::TexturePtr;

bool SizeOk(int width, int height, const char* what) {
    if (width <= PaintUtils::kMaxSide && height <= PaintUtils::kMaxSide) return true;
    engine::Log::Error(std::string(what) + ": texture size " + std::to_string(width) + "x" +
                       std::to_string(height) + " is out of range; making an empty texture");
    return false;
}

// What a utility hands back when it was given no texture: an empty one, and a warning.
TexturePtr NoTexture(const char* what) {
    engine::Log::Warning(std::string(what) + ": no texture given");
    return std::make_shared<Texture>(0, 0);
}

// An oversized request gives a 0 x 0 texture, so the callers' loops over its bytes simply do
// nothing and need no check of their own.
TexturePtr NewTexture(int width, int height, const char* what) {
    if (!SizeOk(width, height, what)) return std::make_shared<Texture>(0, 0, false);
    return std::make_shared<Texture>(width, height, false);
}

// NaN has to be caught before ToByte: both comparisons in Clamp01 are false for it, so it would
// pass through, and converting it to an integer is undefined.
float Sane(float v) {
    return std::isnan(v) ? 0.0f : v;
}
float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The platform's float-to-byte conversion (clamp, scale by 255, round half away from zero),
// written without a library call: for 0 <= x < 2^23, x - trunc(x) is exact.
inline std::uint8_t ToByte(float v) {
    // For v = 0.5 x is 127.5, t is 127 and the remainder of 0.5 rounds up to 128. Clamping first
    // keeps the result within 0 to 255.
    const float x = Clamp01(v) * 255.0f;
    const int t = static_cast<int>(x);
    return static_cast<std::uint8_t>(t + (x - static_cast<float>(t) >= 0.5f ? 1 : 0));
}

// b / 255 as the pixel list reads a byte, for every byte value.
const std::array<float, 256>& ByteToFloat() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = static_cast<float>(b) / 255.0f;
        return t;
    }();
    return table;
}

// Out byte of one channel for every in byte: ToByte(c * (b / 255)).
void ChannelTable(float c, std::uint8_t out[256]) {
    // Factors above 1 saturate: c = 2 with b = 200 gives about 1.57, which ToByte clamps to 255.
    const auto& f = ByteToFloat();
    for (int b = 0; b < 256; ++b) out[b] = ToByte(c * f[static_cast<std::size_t>(b)]);
}

// Both buffers need four bytes per pixel. It handles whole images when the fixed-point form does
// not fit, and otherwise the last few pixels.
void MultiplyWithTables(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels,
                        const std::uint8_t table[4][256]) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = in + i * 4;
        std::uint8_t* q = out + i * 4;
        q[0] = table[0][p[0]];
        q[1] = table[1][p[1]];
        q[2] = table[2][p[2]];
        q[3] = table[3][p[3]];
    }
}

#if defined(__x86_64__)
// Asked at run time, because the program may run on processors without AVX2; the answer is kept
// after the first call.
bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// (b * m + 2^15) >> 16 for eight pixels a round; returns how many pixels it did.
__attribute__((target("avx2"))) std::size_t MultiplyFixedPointAvx2(const std::uint8_t* in,
                                                                   std::uint8_t* out,
                                                                   std::size_t pixels,
                                                                   const std::uint16_t m[4]) {
    // The casts keep the bit pattern. 65535 turns into -1 here, but the unsigned high multiply
    // below reads it as 65535 again.
    const short m0 = static_cast<short>(m[0]), m1 = static_cast<short>(m[1]);
    const short m2 = static_cast<short>(m[2]), m3 = static_cast<short>(m[3]);
    const __m256i mv =
        _mm256_setr_epi16(m0, m1, m2, m3, m0, m1, m2, m3, m0, m1, m2, m3, m0, m1, m2, m3);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * 4));
        // Unpacking works within each 128-bit half, and so does the packing below, so the pixels
        // come back in their original order.
        const __m256i lo = _mm256_unpacklo_epi8(v, zero), hi = _mm256_unpackhi_epi8(v, zero);
        // Adds the top bit of the product's low half to its high half, which rounds without
        // needing 32-bit lanes. For b = 201 and m = 32768 the product is 100 * 65536 + 32768, so
        // 100 + 1 = 101. The largest result is 255, so packing does not clip.
        const __m256i rl = _mm256_add_epi16(_mm256_mulhi_epu16(lo, mv),
                                            _mm256_srli_epi16(_mm256_mullo_epi16(lo, mv), 15));
        const __m256i rh = _mm256_add_epi16(_mm256_mulhi_epu16(hi, mv),
                                            _mm256_srli_epi16(_mm256_mullo_epi16(hi, mv), 15));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), _mm256_packus_epi16(rl, rh));
    }
    return i;
}
#endif

#if defined(__SSE2__)
// The product as 16-bit fixed point, (b * m + 2^15) >> 16, is the channel table for most
// colours; the few byte values where it is off by one are patched afterwards. Returns false
// when no such form fits (a channel above 1, say).
bool MultiplyFixedPoint(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels,
                        const float c[4], const std::uint8_t table[4][256]) {
    // One byte value of one channel for which the formula is off, with the table's output for it.
    struct Patch {
        int channel;
        std::uint8_t in, out;
    };
    std::uint16_t m[4];
    Patch patches[8];
    int patchCount = 0;
    // Counts for how many of the 256 byte values a multiplier disagrees with the table; zero means
    // it can replace the table outright.
    auto misses = [&](int ch, long cand) {
        int miss = 0;
        for (int b = 0; b < 256; ++b)
            miss += static_cast<int>((b * cand + 32768) >> 16) != table[ch][b];
        return miss;
    };
    for (int ch = 0; ch < 4; ++ch) {
        // The colour as 0.16 fixed point; if that misses, its neighbours, keeping the best.
        const long guess = std::lround(std::clamp(c[ch], 0.0f, 1.0f) * 65536.0);
        // 65536 does not fit in 16 bits, so a factor of 1 uses 65535. That still maps each byte to
        // itself: 255 * 65535 + 32768 shifted right by 16 is 255.
        long best = std::min(guess, 65535L);
        int bestMiss = misses(ch, best);
        for (long cand = guess - 2; cand <= guess + 2 && bestMiss > 0; ++cand) {
            if (cand < 0 || cand > 65535 || cand == best) continue;
            const int miss = misses(ch, cand);
            if (miss < bestMiss) {
                bestMiss = miss;
                best = cand;
            }
        }
        // The limit of eight is shared by the four channels and matches the size of the patches
        // array. A factor of 2 ends here: it is clamped to 65535, which leaves bytes unchanged
        // while the table doubles them.
        if (patchCount + bestMiss > 8) return false;
        m[ch] = static_cast<std::uint16_t>(best);
        if (bestMiss > 0)
            for (int b = 0; b < 256; ++b)
                if (static_cast<int>((b * best + 32768) >> 16) != table[ch][b])
                    patches[patchCount++] = {ch, static_cast<std::uint8_t>(b), table[ch][b]};
    }
    const __m128i mv =
        _mm_setr_epi16(static_cast<short>(m[0]), static_cast<short>(m[1]), static_cast<short>(m[2]),
                       static_cast<short>(m[3]), static_cast<short>(m[0]), static_cast<short>(m[1]),
                       static_cast<short>(m[2]), static_cast<short>(m[3]));
    const __m128i zero = _mm_setzero_si128();
    __m128i lane[4];
    for (int ch = 0; ch < 4; ++ch) {
        // Selects the bytes of one channel in four pixels, so that a patch for one channel leaves
        // an equal byte in another alone.
        alignas(16) std::uint8_t sel[16] = {};
        for (int i = ch; i < 16; i += 4) sel[i] = 0xFF;
        lane[ch] = _mm_load_si128(reinterpret_cast<const __m128i*>(sel));
    }
    std::size_t i = 0;
#if defined(__x86_64__)
    // The AVX2 loop applies no patches, so it may run only when there are none. It returns a
    // multiple of eight, and the loop below carries on from there.
    if (patchCount == 0 && HasAvx2()) i = MultiplyFixedPointAvx2(in, out, pixels, m);
#endif
    for (; i + 4 <= pixels; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        const __m128i rl =
            _mm_add_epi16(_mm_mulhi_epu16(lo, mv), _mm_srli_epi16(_mm_mullo_epi16(lo, mv), 15));
        const __m128i rh =
            _mm_add_epi16(_mm_mulhi_epu16(hi, mv), _mm_srli_epi16(_mm_mullo_epi16(hi, mv), 15));
        __m128i r = _mm_packus_epi16(rl, rh);
        for (int p = 0; p < patchCount; ++p) {
            // Compares the input bytes, not the products, since a patch is keyed by input value.
            // Where byte and channel both match, the product is swapped for the table's output.
            const __m128i hitMask =
                _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(patches[p].in))),
                              lane[patches[p].channel]);
            r = _mm_or_si128(
                _mm_andnot_si128(hitMask, r),
                _mm_and_si128(hitMask, _mm_set1_epi8(static_cast<char>(patches[p].out))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), r);
    }
    // Up to three pixels are left over. For 15 pixels AVX2 does 8, the loop above 4 and the table
    // 3, all with the same results.
    MultiplyWithTables(in + i * 4, out + i * 4, pixels - i, table);
    return true;
}
#endif

// One row mirrored: the destination written front to back as a copy would be, the source read
// back from its end, sixteen pixels a round (as fast here as the C library's copy).
void FlipRow(const std::uint8_t* s, std::uint8_t* d, int w) {
    // Points just past the last source pixel and moves back before each read. Source and
    // destination must not overlap, or pixels would be overwritten before they are read.
    const std::uint8_t* e = s + static_cast<std::size_t>(w) * 4;
    int x = 0;
#if defined(__SSE2__)
    auto reversed = [](const std::uint8_t* p) {
        // 0x1B reverses the order of the four 32-bit pixels and leaves the channels inside each
        // pixel in place.
        return _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 0x1B);
    };
    for (; x + 16 <= w; x += 16) {
        e -= 64;
        std::uint8_t* q = d + static_cast<std::size_t>(x) * 4;
        const __m128i a = reversed(e + 48), b = reversed(e + 32), c = reversed(e + 16),
                      f = reversed(e);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 48), f);
    }
    for (; x + 4 <= w; x += 4) {
        e -= 16;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + static_cast<std::size_t>(x) * 4),
                         reversed(e));
    }
#endif
    // Finishes what the wider loops leave: a row of 23 pixels goes as 16, 4 and 3. Without SSE2 it
    // does the whole row.
    for (; x < w; ++x) {
        e -= 4;
        std::memcpy(d + static_cast<std::size_t>(x) * 4, e, 4);
    }
}

// A new texture of the source's size whose pixels are map(pixel) of the source's, through the
// float pixel list.
template <typename Map>
TexturePtr MapColors(const TexturePtr& source, const char* what, Map map) {
    if (!source) return NoTexture(what);
    auto t = std::make_shared<Texture>(source->Width(), source->Height(), false);
    std::vector<Color> colors = source->GetPixels();
    for (Color& c : colors) c = map(c);
    t->SetPixels(colors);
    t->Apply();
    return t;
}

}  // namespace

TexturePtr PaintUtils::GenerateColoredTex(int width, int height, Color c) {
    TexturePtr t = NewTexture(width, height, "GenerateColoredTex");
    const engine::Color32 k{ToByte(Sane(c.r)), ToByte(Sane(c.g)), ToByte(Sane(c.b)),
                            ToByte(Sane(c.a))};
    // The colour is packed into one word so that each pixel takes a single copy; memcpy avoids any
    // demand on alignment.
    std::uint32_t word;
    std::memcpy(&word, &k, 4);
    auto bytes = t->MutableRawData();
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) std::memcpy(bytes.data() + i, &word, 4);
    t->Apply();
    t->filterMode = engine::FilterMode::Point;
    return t;
}

TexturePtr PaintUtils::CombineColorAndTex(int width, int height, Color c,
                                          const TexturePtr& baseTexture) {
    TexturePtr t = NewTexture(width, height, "CombineColorAndTex");
    auto out = t->MutableRawData();
    const std::size_t pixels = out.size() / 4;
    // A missing base counts as zero pixels, which leads to the warning and a clear texture. Pixels
    // are matched by position in the data, not by coordinates: with a 4 x 4 target and an 8 x 2
    // base, the first base row fills the first two target rows.
    const std::size_t basePixels = baseTexture ? baseTexture->RawData().size() / 4 : 0;
    if (basePixels < pixels)
        engine::Log::Warning("CombineColorAndTex: the base texture has fewer than " +
                             std::to_string(width) + "x" + std::to_string(height) +
                             " pixels; the rest stays clear");
    const std::size_t n = std::min(pixels, basePixels);
    if (n > 0) {
        const float k[4] = {Sane(c.r), Sane(c.g), Sane(c.b), Sane(c.a)};
        std::uint8_t table[4][256];
        for (int ch = 0; ch < 4; ++ch) ChannelTable(k[ch], table[ch]);
        const std::uint8_t* in = baseTexture->RawData().data();
#if defined(__SSE2__)
        // Both ways give the same bytes, so the choice affects speed only.
        if (!MultiplyFixedPoint(in, out.data(), n, k, table))
#endif
            MultiplyWithTables(in, out.data(), n, table);
    }
    t->Apply();
    t->filterMode = engine::FilterMode::Point;
    return t;
}

TexturePtr PaintUtils::FlippTexture(const TexturePtr& original) {
    if (!original) return NoTexture("FlippTexture");
    const int w = original->Width(), h = original->Height();
    // Every byte is written below, so the new texture is not cleared first.
    auto t = std::make_shared<Texture>(w, h, false, Texture::Uninitialized{});
    const std::uint8_t* src = original->RawData().data();
    std::uint8_t* dst = t->MutableRawData().data();
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // Mirrors left to right; the rows keep their order.
    for (int y = 0; y < h; ++y) FlipRow(src + y * row, dst + y * row, w);
    t->Apply();
    return t;
}

TexturePtr PaintUtils::ConvertSpriteToTexture(const engine::SpritePtr& sprite) {
    if (!sprite || !sprite->GetTexture()) {
        engine::Log::Warning("ConvertSpriteToTexture: the sprite has no texture");
        return std::make_shared<Texture>(0, 0);
    }
    const Texture& source = *sprite->GetTexture();
    // Takes the sprite's whole texture, not just the part the sprite shows.
    auto t = std::make_shared<Texture>(source.Width(), source.Height(), false);
    t->LoadRawTextureData(source.RawData());
    t->Apply();
    return t;
}

TexturePtr PaintUtils::ReadUnreadableTexture(const TexturePtr& texture) {
    if (!texture) return NoTexture("ReadUnreadableTexture");
    // Our textures keep their pixels on the CPU whatever their readable flag says, so the copy
    // through a render target comes down to a copy of the bytes.
    auto t = std::make_shared<Texture>(texture->Width(), texture->Height());
    t->LoadRawTextureData(texture->RawData());
    t->readable = true;
    t->Apply();
    engine::Log::Info("READ DONE!");
    return t;
}

// The angle is in degrees. Together with rot_y it turns the point (1, 0) by 90 into (0, 1).
float PaintUtils::rot_x(float angle, float x, float y) {
    const float a = angle / 180.0f * engine::kPi;
    return std::cos(a) * x - std::sin(a) * y;
}

float PaintUtils::rot_y(float angle, float x, float y) {
    const float a = angle / 180.0f * engine::kPi;
    return std::sin(a) * x + std::cos(a) * y;
}

TexturePtr PaintUtils::RotateTexture(const TexturePtr& tex, float angle) {
    if (!tex) return NoTexture("RotateTexture");
    const int w = tex->Width(), h = tex->Height();
    auto t = std::make_shared<Texture>(w, h);
    // Each target pixel centre, turned back by the angle about the centre, picks the nearest
    // source pixel; what falls outside stays transparent.
    const float cx = w * 0.5f, cy = h * 0.5f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Works from pixel centres. In a 2 x 2 texture turned by 90, target (0, 0) has the
            // offset (-0.5, -0.5), which turns back to (-0.5, 0.5) and so reads source (0, 1).
            // Starting from the target leaves no holes, and since the size stays w x h, corners
            // that turn outside are cut off.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float sxf = rot_x(-angle, dx, dy) + cx, syf = rot_y(-angle, dx, dy) + cy;
            // A plain cast would turn -0.3 into 0 and smear the edge pixels outwards; floor gives
            // -1, which the next test skips.
            const int sx = static_cast<int>(std::floor(sxf)),
                      sy = static_cast<int>(std::floor(syf));
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            t->SetPixel32(x, y, tex->GetPixel32(sx, sy));
        }
    }
    t->Apply();
    return t;
}

TexturePtr PaintUtils::InvertTextureForMask(const TexturePtr& mainTexture) {
    return MapColors(mainTexture, "InvertTextureForMask", [](Color c) {
        // Alpha is inverted too, so opaque red (1, 0, 0, 1) becomes a fully transparent (0, 1, 1,
        // 0).
        return Color{1 - c.r, 1 - c.g, 1 - c.b, 1 - c.a};
    });
}

TexturePtr PaintUtils::GenerateDrawingMaskBasedOnTexture(const TexturePtr& source) {
    return MapColors(source, "GenerateDrawingMaskBasedOnTexture", [](Color c) {
        // A hard cut with no soft edge: a source alpha byte of 128 is just above 0.5 and gives 0,
        // while 127 gives 1. The source colour plays no part.
        return Color{1, 1, 1, c.a > 0.5f ? 0.0f : 1.0f};
    });
}

}  // namespace Tintora
