/*
 * Remembers the last name bound for each kind of binding and calls OpenGL only when the name
 * differs. The memory is right only while other code leaves these bindings alone or calls forget()
 * afterwards.
 */
#include "engine/render/GlState.h"

#include "engine/render/GlApi.h"

namespace engine {

void GlState::useProgram(std::uint32_t program) {
    if (program == program_)
        return;
    glUseProgram(program);
    program_ = program;
    ++changes_;
}

void GlState::bindVertexArray(std::uint32_t vertexArray) {
    if (vertexArray == vertexArray_)
        return;
    glBindVertexArray(vertexArray);
    vertexArray_ = vertexArray;
    ++changes_;
}

void GlState::bindArrayBuffer(std::uint32_t buffer) {
    if (buffer == arrayBuffer_)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    arrayBuffer_ = buffer;
    ++changes_;
}

// Chooses no unit itself, so the draw unit must already be active, as onUploadUnit leaves it.
void GlState::bindTexture(std::uint32_t texture) {
    if (texture == texture_)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    texture_ = texture;
    ++changes_;
}

void GlState::forget() {
    program_ = vertexArray_ = arrayBuffer_ = texture_ = kUnknown;
}

void GlState::activeUnit(std::uint32_t unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
}

}  // namespace engine
