#pragma once
// The unit mesh each MeshRenderer draws: its shape's, in the tessellation its detail and
// stretch ask for.

#include "engine/render/MeshData.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

/// A capsule renderer's height over its width as the capsule is tessellated for: in hundredths,
/// 100 to 2000 (a capsule stretched further keeps round ends of that stretch). 0 for other
/// shapes.
int capsuleStretchHundredths(const MeshRenderer& renderer);

/// The unit mesh of `shape`: the coarse tessellation when `lowDetail` (about a sixth of the
/// triangles, enough for parts a few dozen pixels across), a capsule's for `stretchHundredths`.
MeshData unitMesh(MeshShape shape, bool lowDetail, int stretchHundredths);

}  // namespace engine
