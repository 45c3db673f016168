#pragma once
// A MeshData uploaded to the GPU: a vertex array with position (location 0), normal (1) and
// texture coordinate (2), its triangle indices, and a buffer of per-instance values
// (MeshInstance, locations 3 to 13) that many copies of the mesh are drawn from in one call.
// Needs a current OpenGL context to make, draw and destroy.

#include <cstdint>
#include <vector>

#include "engine/render/MeshData.h"

namespace engine {

class GlState;

/// What one drawn copy of a mesh brings: where it is, how its normals turn, and its material's
/// colour, size (for textures laid in world units), highlight and texture mapping, so that copies
/// in different materials share a draw. Laid out as the lit shader reads it: model at locations
/// 3-6, normal matrix 7-9, colour 10, object size 11, highlight 12, mapping 13.
struct MeshInstance {
    Mat4 model;
    glm::mat3 normalMatrix;
    Vec4 color;
    Vec3 objectSize;
    /// The highlight's strength and tightness.
    Vec2 highlight;
    /// The shader's mapping number (0: no texture), 1 when the texture is clamped, and the world
    /// size of one repeat (faces in world units).
    Vec4 mapping;
};

class GpuMesh {
  public:
    explicit GpuMesh(const MeshData& mesh);
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    ~GpuMesh();

    /// Draws `count` copies from `instances` with the program in use, binding through `state`.
    void drawInstances(GlState& state, const MeshInstance* instances, std::size_t count) const;
    std::size_t indexCount() const { return indexCount_; }

  private:
    std::uint32_t vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, instanceBuffer_ = 0;
    std::size_t indexCount_ = 0;
};

}  // namespace engine
