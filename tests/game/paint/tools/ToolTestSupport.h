#pragma once
// Canvases for the brush and fill tests: a Tintora behaviour used as a plain data holder (no
// scene needed), random images with few colours so regions and masks form, random and hostile
// settings, and a seeded random source so every case can be replayed.

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/paint/Tintora.h"

namespace paint_test {

using Bytes = std::vector<std::uint8_t>;

struct Rng {
    std::mt19937 gen;
    explicit Rng(std::uint32_t seed) : gen(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(gen) < p; }
    float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Int(0, 255)); }
    // A point of the square from (-span, -span) to (span, span).
    engine::Vec2 Point(float span) { return {Float(-span, span), Float(-span, span)}; }
};

// A palette of few colours (black, white, transparent black, a few greys and tints) so that
// equal-colour regions and black walls appear.
inline void RandomImage(Rng& rng, Bytes& out, int w, int h, int colours = 4) {
    static const std::uint8_t palette[8][4] = {
        {0, 0, 0, 255},     {255, 255, 255, 255}, {0, 0, 0, 0},     {200, 30, 30, 255},
        {30, 200, 30, 128}, {120, 120, 120, 255}, {255, 0, 0, 255}, {10, 20, 30, 40}};
    out.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        const int c = rng.Int(0, colours - 1);
        for (int k = 0; k < 4; ++k) {
            int v = palette[c][k];
            if (rng.Chance(0.05)) v = std::clamp(v + rng.Int(-20, 20), 0, 255);  // near colours
            out[i + k] = static_cast<std::uint8_t>(v);
        }
    }
}

inline void RandomBytes(Rng& rng, Bytes& out, std::size_t n) {
    out.resize(n);
    for (auto& b : out) b = rng.Byte();
}

// A canvas of w x h with an image, no mask, no lock.
inline void SetUpCanvas(Tintora::Tintora& c, int w, int h) {
    c.texWidth = w;
    c.texHeight = h;
    c.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    c.maskPixels.clear();
    c.lockMaskPixels.clear();
}

// A lock mask of mostly 1 (may be painted) with some 0 and other bytes, in use 3 times in 10.
inline void RandomLock(Rng& rng, Tintora::Tintora& c) {
    c.useLockArea = rng.Chance(0.3);
    c.lockMaskPixels.assign(c.pixels.size(), 0);
    for (std::size_t i = 0; i < c.lockMaskPixels.size(); i += 4)
        c.lockMaskPixels[i] = static_cast<std::uint8_t>(rng.Chance(0.8) ? 1 : rng.Int(0, 3));
}

// A square pattern of random bytes, 1 to maxSide pixels a side.
inline void RandomPattern(Rng& rng, Tintora::Tintora& c, int maxSide) {
    const int side = rng.Int(1, maxSide);
    c.customPatternWidth = c.customPatternHeight = side;
    RandomBytes(rng, c.patternBrushBytes, static_cast<std::size_t>(side) * side * 4);
}

// The canvas and every setting a brush or fill reads, so that the shipped tool and the reference
// start from the same state (a Tintora itself is a scene component and does not copy).
inline Tintora::Tintora CopyCanvas(const Tintora::Tintora& c) {
    Tintora::Tintora d;
    d.texWidth = c.texWidth;
    d.texHeight = c.texHeight;
    d.pixels = c.pixels;
    d.maskPixels = c.maskPixels;
    d.lockMaskPixels = c.lockMaskPixels;
    d.paintColor = c.paintColor;
    d.clearColor = c.clearColor;
    d.paintThreshold = c.paintThreshold;
    d.brushSize = c.brushSize;
    d.useAdditiveColors = c.useAdditiveColors;
    d.useCustomBrushAlpha = c.useCustomBrushAlpha;
    d.brushAlphaStrength = c.brushAlphaStrength;
    d.canDrawOnBlack = c.canDrawOnBlack;
    d.useMaskLayerOnly = c.useMaskLayerOnly;
    d.useLockArea = c.useLockArea;
    d.brushMode = c.brushMode;
    d.customBrushWidth = c.customBrushWidth;
    d.customBrushHeight = c.customBrushHeight;
    d.customBrushBytes = c.customBrushBytes;
    d.customPatternWidth = c.customPatternWidth;
    d.customPatternHeight = c.customPatternHeight;
    d.patternBrushBytes = c.patternBrushBytes;
    return d;
}

// Arguments a hostile caller might pass: half the time one of the given extremes, else an
// ordinary value.
struct HostilePicks {
    Rng& rng;
    std::span<const int> extremes;
    std::span<const float> fextremes;
    int Int() {
        return rng.Chance(0.5) ? extremes[rng.Int(0, static_cast<int>(extremes.size()) - 1)]
                               : rng.Int(-100, 100);
    }
    float Float() {
        return rng.Chance(0.5) ? fextremes[rng.Int(0, static_cast<int>(fextremes.size()) - 1)]
                               : rng.Float(-200, 200);
    }
};

// Brush and pattern sizes and the blend strength, each now and then replaced by a hostile value.
inline void HostileBrushSettings(HostilePicks& pick, Tintora::Tintora& c) {
    Rng& rng = pick.rng;
    if (rng.Chance(0.3)) c.brushSize = pick.Int();
    if (rng.Chance(0.3)) c.customBrushWidth = pick.Int();
    if (rng.Chance(0.3)) c.customBrushHeight = pick.Int();
    if (rng.Chance(0.2)) c.customPatternWidth = pick.Int();
    if (rng.Chance(0.2)) c.customPatternHeight = pick.Int();
    if (rng.Chance(0.2)) c.brushAlphaStrength = pick.Float();
}

inline std::string Describe(int seed, int round) {
    return "seed " + std::to_string(seed) + " round " + std::to_string(round);
}

// First differing byte as "pixel (x, y) channel c: a vs b", or empty when equal.
inline std::string FirstDifference(const Bytes& a, const Bytes& b, int w) {
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            const std::size_t p = i / 4;
            return "pixel (" + std::to_string(p % w) + ", " + std::to_string(p / w) + ") channel " +
                   std::to_string(i % 4) + ": " + std::to_string(a[i]) + " vs " +
                   std::to_string(b[i]);
        }
    }
    return {};
}

}  // namespace paint_test
