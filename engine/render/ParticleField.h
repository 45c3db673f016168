#pragma once
// Where a ParticleSystem's particles are at its current clock, computed from the clock alone:
// burst b is thrown at b / burstsPerSecond seconds after play() while emission lasts; each of
// its particles leaves the emitter's position in a direction and at a speed drawn from a hash of
// (seed, burst, index), falls under gravity, shrinks and fades over its lifetime.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class ParticleSystem;

struct Particle {
    /// World position, units.
    Vec3 position;
    Vec4 color;
    /// Diameter, world units.
    float size;
};

/// Appends the living particles of `system` thrown from `origin` to `out`. `seed` tells
/// emitters apart (the same seed and clock give the same particles).
void particlesAt(const ParticleSystem& system, Vec3 origin, std::uint32_t seed,
                 std::vector<Particle>& out);

}  // namespace engine
