/*
 * Draws repeatable random numbers from four 64-bit state words. Seed() fills the words, NextU32()
 * changes them, and both Range() forms and Value() draw through it, so the order of calls decides
 * which caller gets which number.
 */
#include "engine/time/Random.h"

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must lie in 1 to 63, because a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
    for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**: small, fast and the same everywhere.
std::uint32_t Random::NextU32() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return static_cast<std::uint32_t>(result >> 32);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range draws nothing, so the sequence stays where it was.
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                          minInclusive);
    // Multiply-shift maps 32 random bits onto the span without a modulo.
    const std::uint64_t pick = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
    // For Range(1, 7) the span is 6, and a draw of 0x80000000 picks 3, giving 4.
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(pick));
}

// Keeps the top 24 bits, which a float holds exactly; the largest, 0xFFFFFF, gives 1.
float Random::Value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF); }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace engine
