#pragma once
// A MeshData uploaded to the GPU: a vertex array with position (location 0), normal (1) and
// texture coordinate (2), and its triangle indices. Needs a current OpenGL context to make, draw
// and destroy.

#include <cstdint>

#include "engine/render/MeshData.h"

namespace engine {

class GlState;

class GpuMesh {
  public:
    explicit GpuMesh(const MeshData& mesh);
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    ~GpuMesh();

    /// Draws every triangle with the program in use, its vertex array bound through `state`.
    void draw(GlState& state) const;
    std::size_t indexCount() const { return indexCount_; }

  private:
    std::uint32_t vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    std::size_t indexCount_ = 0;
};

}  // namespace engine
