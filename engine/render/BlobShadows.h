#pragma once
// Soft round shadows under the objects whose MeshRenderer casts one. The light comes from high
// above, so a shadow is a dark disc on the highest flat surface below the caster (the top of a
// box or quad MeshRenderer under it), nudged away from the light, and fainter and wider the
// higher the caster floats over it, and fading with the caster's own alpha. Casters with nothing
// under them cast nothing.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Scene;

struct BlobShadow {
    /// Centre on the receiving surface, world units.
    Vec3 centre;
    /// Radius, world units.
    float radius;
    /// Darkness, 0..1.
    float opacity;
};

/// The shadows of the scene's casters this frame. `towardLight` is the unit direction to the
/// light.
std::vector<BlobShadow> findBlobShadows(const Scene& scene, Vec3 towardLight);

}  // namespace engine
