#include "engine/core/Random.h"

namespace engine {

int Random::index(int count) {
    return range(0, count);
}

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min)
        return min;
    // Not std::uniform_int_distribution: each standard library draws its own way, and a seed
    // must replay the same run in every build (the browser's libc++ and the desktop's
    // libstdc++). This is the method libstdc++ uses for a 64-bit generator (Lemire's multiply
    // and reject), so the desktop's runs are what they were: the draw scaled into the range by
    // a 128-bit product, drawn again while its low half falls in the biased remainder.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    unsigned __int128 product = static_cast<unsigned __int128>(generator_()) * span;
    std::uint64_t low = static_cast<std::uint64_t>(product);
    if (low < span) {
        const std::uint64_t threshold = (0 - span) % span;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(generator_()) * span;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) +
                            static_cast<std::int64_t>(product >> 64));
}

float Random::range(float min, float max) {
    // 2^32 equally spaced points, both ends included.
    const std::uint32_t draw = static_cast<std::uint32_t>(generator_() >> 32);
    const double fraction = static_cast<double>(draw) / 4294967295.0;
    return static_cast<float>(min + (static_cast<double>(max) - min) * fraction);
}

}  // namespace engine
