#include "engine/core/Random.h"

namespace engine {

int Random::index(int count) {
    return range(0, count);
}

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min)
        return min;
    std::uniform_int_distribution<int> distribution(min, maxExclusive - 1);
    return distribution(generator_);
}

float Random::range(float min, float max) {
    // 2^32 equally spaced points, both ends included.
    const std::uint32_t draw = static_cast<std::uint32_t>(generator_() >> 32);
    const double fraction = static_cast<double>(draw) / 4294967295.0;
    return static_cast<float>(min + (static_cast<double>(max) - min) * fraction);
}

}  // namespace engine
