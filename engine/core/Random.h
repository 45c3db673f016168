#pragma once
// The seedable random source of a scene: every random draw of the game comes from here, so a
// seed replays a run exactly.

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : generator_(seed) {}

    void reseed(std::uint64_t seed) { generator_.seed(seed); }

    /// An index drawn uniformly from 0 to count - 1; 0 when count is 0 or less.
    int index(int count);
    /// An integer drawn uniformly from [min, max) (max excluded); min when the range is empty.
    int range(int min, int maxExclusive);
    /// A float drawn uniformly from the closed range [min, max].
    float range(float min, float max);
    /// 64 bits drawn whole (a seed for a source of its own).
    std::uint64_t bits() { return generator_(); }
    /// A float drawn uniformly from [0, 1].
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 generator_;
};

}  // namespace engine
