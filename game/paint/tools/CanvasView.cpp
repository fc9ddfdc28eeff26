#include "game/paint/tools/CanvasView.h"

#include <algorithm>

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

void FillPixels(std::uint8_t* p, i64 count, std::uint32_t color) {
    // Eight pixels a round so the compiler keeps to wide stores.
    std::uint64_t two = (static_cast<std::uint64_t>(color) << 32) | color;
    i64 i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint8_t* q = p + i * 4;
        std::memcpy(q, &two, 8);
        std::memcpy(q + 8, &two, 8);
        std::memcpy(q + 16, &two, 8);
        std::memcpy(q + 24, &two, 8);
    }
    for (; i < count; ++i) Store32(p + i * 4, color);
}

namespace {
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
typedef std::uint8_t U4 __attribute__((vector_size(4)));
}  // namespace

void BlendPixels(std::uint8_t* p, i64 count, const std::uint8_t c[4], float t) {
    // a + (c - a) * t per channel, exactly the scalar float sum, truncated.
    const F4 fc = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                   static_cast<float>(c[3])};
    const F4 ft = {t, t, t, t};
    for (i64 i = 0; i < count; ++i) {
        U4 a;
        std::memcpy(&a, p + i * 4, 4);
        const F4 fa = __builtin_convertvector(a, F4);
        const F4 r = fa + (fc - fa) * ft;
        const U4 out = __builtin_convertvector(__builtin_convertvector(r, I4), U4);
        std::memcpy(p + i * 4, &out, 4);
    }
}

}  // namespace Tintora::Tools
