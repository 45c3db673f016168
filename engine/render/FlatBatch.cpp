/*
 * Gathers coloured triangles in a CPU vector and sends them to one streamed vertex buffer, drawing
 * them with a single program. Shapes pile up through triangle(), quad() and rect() until flush()
 * uploads and draws them; begin(), clip(), unclip() and a switch of texture flush first, so that
 * gathered shapes keep the settings they were added under. The last shapes of a frame need a
 * flush() from the caller. Binds made while drawing go through the shared GlState.
 */
#include "engine/render/FlatBatch.h"

#include "engine/render/GlApi.h"

#include <cstddef>

#include "engine/render/GlShaders.h"
#include "engine/render/GlState.h"
#include "engine/render/LabelTextures.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

FlatBatch::FlatBatch(bool gles, GlState& state)
    : state_(&state),
      program_(std::make_unique<ShaderProgram>("flat", shaders::kFlatVertex, shaders::kFlatFragment,
                                               gles)) {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindVertexArray(vertexArray_);
    // The buffer must be bound before the attribute pointers are set: each pointer records the
    // buffer bound at that moment, and the vertex array keeps the layout for later draws.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(FlatVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(FlatVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(FlatVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(FlatVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(FlatVertex, shape)));
    glBindVertexArray(0);
    vertices_.reserve(4096);
    plainTexture_ = LabelTextures::makePlain();
    // Every flat shape samples unit 0; the sampler keeps that for the program's life.
    program_->use();
    program_->set("uTexture", 0);
    // The binds above went straight to OpenGL, so whatever the state tracker remembered may no
    // longer match the context.
    state.forget();
}

// Shapes still gathered here are dropped, not drawn.
FlatBatch::~FlatBatch() {
    LabelTextures::deleteTexture(plainTexture_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
}

void FlatBatch::begin(const Mat4& transform) {
    // Flushes even when the transform is unchanged, so each begin() ends the current draw.
    flush();
    if (transform != transform_) {
        transform_ = transform;
        transformSent_ = false;
    }
}

void FlatBatch::setTexture(std::uint32_t texture) {
    if (texture == texture_ || texture == 0)
        return;
    flush();
    texture_ = texture;
}

void FlatBatch::triangle(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c) {
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

void FlatBatch::quad(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c,
                     const FlatVertex& d) {
    // The two triangles share the diagonal a-c, so the corners must follow the outline; a crossed
    // order would fold the quad.
    triangle(a, b, c);
    triangle(a, c, d);
}

void FlatBatch::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color, FlatShade shade, Vec4 shape) {
    // The shade replaces whatever the caller put in w.
    shape.w = static_cast<float>(shade);
    quad(FlatVertex{a, {0, 0}, color, shape}, FlatVertex{b, {1, 0}, color, shape},
         FlatVertex{c, {1, 1}, color, shape}, FlatVertex{d, {0, 1}, color, shape});
}

void FlatBatch::rect(Vec2 bottomLeft, Vec2 size, Vec4 color, FlatShade shade, float cornerRadius,
                     Vec2 uvExtent, Vec2 uvOrigin) {
    const Vec4 shape(size, cornerRadius, static_cast<float>(shade));
    const float x0 = bottomLeft.x, y0 = bottomLeft.y;
    const float x1 = x0 + size.x, y1 = y0 + size.y;
    // Texture rows run from the top, so the top edge takes v = 0.
    const float u0 = uvOrigin.x, v0 = uvOrigin.y;
    const float u1 = u0 + uvExtent.x, v1 = v0 + uvExtent.y;
    quad(FlatVertex{{x0, y1, 0}, {u0, v0}, color, shape},
         FlatVertex{{x1, y1, 0}, {u1, v0}, color, shape},
         FlatVertex{{x1, y0, 0}, {u1, v1}, color, shape},
         FlatVertex{{x0, y0, 0}, {u0, v1}, color, shape});
}

void FlatBatch::clip(int x, int y, int width, int height) {
    flush();
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    counts_.stateChanges += 2;
}

// The flush comes before the scissor test goes off, so shapes added since clip() are still cut to
// its rectangle.
void FlatBatch::unclip() {
    flush();
    glDisable(GL_SCISSOR_TEST);
    ++counts_.stateChanges;
}

void FlatBatch::flush() {
    if (vertices_.empty())
        return;
    state_->useProgram(program_->id());
    // The transform waits for a draw that needs it: a begin() followed by no shapes sends nothing.
    if (!transformSent_) {
        program_->set("uTransform", transform_);
        transformSent_ = true;
    }
    state_->bindTexture(texture_ ? texture_ : plainTexture_);
    state_->bindVertexArray(vertexArray_);
    state_->bindArrayBuffer(vertexBuffer_);
    const std::size_t bytes = vertices_.size() * sizeof(FlatVertex);
    driver_.time([&] {
        // Growth doubles the need to make reallocation rare: a first upload of 300 bytes reserves
        // 600, and later ones reuse that storage until one exceeds 600. The null pointer only
        // allocates; the vertices follow in glBufferSubData.
        if (bytes > capacity_) {
            capacity_ = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    });
    // The binds are counted by the state they went through.
    ++counts_.draws;
    counts_.triangles += static_cast<long long>(vertices_.size() / 3);
    // Clearing keeps the vector's memory for the next run of shapes.
    vertices_.clear();
}

}  // namespace engine
