#pragma once
// The unit mesh each MeshRenderer draws, one place for the renderer's mesh cache and for the
// merge of static pieces (StaticMerge), so that both draw the same triangles.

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

/// The unit mesh `renderer` draws (its own mesh when it has one).
MeshData unitMeshOf(const MeshRenderer& renderer);

}  // namespace engine
