/*
 * Works out a particle effect from its emitter's clock: it finds the bursts that can still be
 * alive, then derives each particle's direction, speed and colour from a hash. Nothing is kept
 * between calls. The hash is stepped once between random values, so the order in which they are
 * drawn is part of the result.
 */
#include "engine/render/ParticleField.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {

std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

/// A float in [0, 1) from a hash.
float unit(std::uint32_t h) {
    // The shift leaves 24 bits, which a float holds exactly, so the largest result is
    // 16777215/16777216 and rounding cannot reach 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

}  // namespace

void particlesAt(const ParticleSystem& system, Vec3 origin, std::uint32_t seed,
                 std::vector<Particle>& out) {
    if (!system.hasLiveParticles() || system.burstCount <= 0 || system.burstsPerSecond <= 0.0f ||
        system.lifetime <= 0.0f) {
        return;
    }
    const float now = system.elapsed();
    const float rate = system.burstsPerSecond;
    const float lastThrow = std::min(now, system.emittedUntil());
    // Bursts still alive: thrown after now - lifetime, and no later than emission went on.
    const long first = std::max(0L, static_cast<long>(std::floor((now - system.lifetime) * rate)));
    // The small addition keeps a burst due exactly now from being lost to rounding; if it lets one
    // in early, its negative age drops it.
    const long last = static_cast<long>(std::floor(lastThrow * rate + 1e-4f));
    for (long burst = first; burst <= last; ++burst) {
        const float age = now - static_cast<float>(burst) / rate;
        if (age < 0.0f || age >= system.lifetime)
            continue;
        const float life = age / system.lifetime;
        for (int i = 0; i < system.burstCount; ++i) {
            std::uint32_t h = mix(seed ^ mix(static_cast<std::uint32_t>(burst) * 0x9e3779b9U +
                                             static_cast<std::uint32_t>(i)));
            // An even spread of heights with an even spread of angles covers the sphere of
            // directions evenly.
            const float z = unit(h) * 2.0f - 1.0f;
            h = mix(h);
            const float angle = unit(h) * 6.2831853f;
            h = mix(h);
            const float speed = system.startSpeed * (0.55f + 0.45f * unit(h));
            h = mix(h);
            const float hue = unit(h);
            const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const Vec3 direction(ring * std::cos(angle), z, ring * std::sin(angle));
            Particle p;
            p.position = origin + direction * (speed * age) +
                         Vec3(0.0f, 0.5f * system.gravity * age * age, 0.0f);
            p.color = glm::mix(system.colorA, system.colorB, hue);
            p.color.a *= 1.0f - life * life;
            p.size = system.startSize * (1.0f - 0.6f * life);
            out.push_back(p);
        }
    }
}

}  // namespace engine
