/*
 * Keeps one mesh in GPU buffers and draws many copies of it with a single call. The constructor
 * uploads vertices and indices once and records the whole attribute layout in the vertex array,
 * including the still empty instance buffer. Each draw then only refills that buffer and issues
 * the call, with the program and its uniforms already set by the caller.
 */
#include "engine/render/GpuMesh.h"

#include "engine/render/GlApi.h"

#include <cstddef>

#include "engine/render/GlState.h"

namespace engine {

namespace {

/// Points `location` (and the `columns` - 1 after it) at `columns` columns of `rows` floats in
/// the bound buffer of MeshInstance, from `offset`, advancing once per instance.
void instanceAttribute(GLuint location, int columns, int rows, std::size_t offset) {
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    for (int c = 0; c < columns; ++c) {
        const GLuint at = location + static_cast<GLuint>(c);
        glEnableVertexAttribArray(at);
        // Column c starts rows * c floats after the offset: for the model matrix at location 3,
        // column 2 goes to location 5, 32 bytes in. This relies on the matrix columns being
        // tightly packed.
        glVertexAttribPointer(at, rows, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(
                                  offset + sizeof(float) * static_cast<std::size_t>(rows * c)));
        glVertexAttribDivisor(at, 1);
    }
}

}  // namespace

GpuMesh::GpuMesh(const MeshData& mesh) : indexCount_(mesh.indices.size()) {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glGenBuffers(1, &instanceBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it must be made while that array
    // is bound and not undone before it is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    // Each attribute pointer captures the array buffer bound at the time of its call, so this bind
    // must come after the vertex attributes and before the instance ones.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    instanceAttribute(3, 4, 4, offsetof(MeshInstance, model));
    instanceAttribute(7, 3, 3, offsetof(MeshInstance, normalMatrix));
    instanceAttribute(10, 1, 4, offsetof(MeshInstance, color));
    instanceAttribute(11, 1, 3, offsetof(MeshInstance, objectSize));
    instanceAttribute(12, 1, 2, offsetof(MeshInstance, highlight));
    instanceAttribute(13, 1, 4, offsetof(MeshInstance, mapping));
    // These binds bypass GlState, so one in use across this constructor needs forget() before its
    // next bind.
    glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
}

void GpuMesh::drawInstances(GlState& state, const MeshInstance* instances,
                            std::size_t count) const {
    if (count == 0)
        return;
    // The vertex array supplies the indices and layout but does not restore the array buffer
    // binding, which the upload below needs separately. Refilling keeps the buffer's name, so the
    // recorded pointers stay valid.
    state.bindVertexArray(vertexArray_);
    state.bindArrayBuffer(instanceBuffer_);
    // Given afresh each time: the driver may hand a new store while an earlier draw of the
    // same mesh this frame still reads the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(MeshInstance)), instances,
                 GL_STREAM_DRAW);
    // The null pointer is a byte offset into the bound index buffer, meaning its start.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount_), GL_UNSIGNED_INT,
                            nullptr, static_cast<GLsizei>(count));
}

}  // namespace engine
