#pragma once
// Seeded uniform random source (the same seed gives the same numbers on every machine).

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();
    // [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    float Value();  // [0, 1]

private:
    std::uint64_t s_[4];
};

}  // namespace engine
