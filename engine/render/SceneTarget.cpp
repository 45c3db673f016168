/*
 * Draws the world into an off-screen framebuffer smaller than the window, then stretches its
 * texture over the window with one triangle. begin() works out the target's size, remakes the GL
 * objects only when that size has changed, and binds them. present() resolves the samples if there
 * are any, binds the window's framebuffer again and draws the triangle. It uses the sizes and
 * objects that begin() left behind, so it belongs after a begin() that returned true. An object
 * name of 0 means that the object does not exist.
 */
#include "engine/render/SceneTarget.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GlState.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

namespace {

// One triangle larger than the screen covers it whole, with no seam down a diagonal; its
// corners come from the vertex's number, so it needs no buffer.
const char* const kStretchVertex = R"(
out vec2 vUv;
void main() {
    const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    vec2 corner = corners[gl_VertexID];
    vUv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Over the visible part vUv runs from 0 to 1: the far corner at 3 gets 3 * 0.5 + 0.5 = 2, and the
// screen's edge at 1, halfway along that side, gets 1.
const char* const kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uScene, vUv);
}
)";

}  // namespace

SceneTarget::SceneTarget(bool gles)
    : stretch_(std::make_unique<ShaderProgram>("stretch", kStretchVertex, kStretchFragment, gles)) {
    stretch_->use();
    stretch_->set("uScene", 0);
    // Asked for rather than taken to be 0, since a platform may give the window a framebuffer of
    // its own.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window_);
    GLint samples = 0, most = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A count of 1 is no multisampling and becomes 0; a window with 8 samples where the driver
    // allows 4 gets 4.
    samples_ = samples > 1 ? std::min(samples, most) : 0;
    // A core-profile context refuses to draw without a vertex array bound, even when the shader
    // reads no attributes.
    glGenVertexArrays(1, &emptyVertexArray_);
}

SceneTarget::~SceneTarget() {
    release();
    glDeleteVertexArrays(1, &emptyVertexArray_);
}

// Rounds each side to the nearest pixel: 1920 x 1080 at 0.5 gives 960 x 540, and a side of 3 at
// 0.1 rounds to 0 and is raised to 1. The upper bound is at least 1 too, because std::clamp needs
// its bounds in order.
void SceneTarget::sizeFor(int width, int height, float scale, int& targetWidth, int& targetHeight) {
    const float fraction = std::clamp(scale, 0.0f, 1.0f);
    targetWidth =
        std::clamp(static_cast<int>(std::lround(width * fraction)), 1, std::max(width, 1));
    targetHeight =
        std::clamp(static_cast<int>(std::lround(height * fraction)), 1, std::max(height, 1));
}

void SceneTarget::release() {
    // Without samples both names are the same framebuffer, which is then deleted once, below.
    if (drawFramebuffer_ && drawFramebuffer_ != resolved_)
        glDeleteFramebuffers(1, &drawFramebuffer_);
    if (resolved_)
        glDeleteFramebuffers(1, &resolved_);
    if (colourBuffer_)
        glDeleteRenderbuffers(1, &colourBuffer_);
    if (depthBuffer_)
        glDeleteRenderbuffers(1, &depthBuffer_);
    if (texture_)
        glDeleteTextures(1, &texture_);
    // Clearing the names makes a second release harmless, and a size of 0 matches no target, so
    // the next begin() that needs one makes it anew.
    drawFramebuffer_ = resolved_ = colourBuffer_ = depthBuffer_ = texture_ = 0;
    width_ = height_ = 0;
}

bool SceneTarget::make(int width, int height) {
    release();
    glGenTextures(1, &texture_);
    // Made on the upload unit: the draw unit keeps what the renderer's state says it holds.
    GlState::onUploadUnit([this, width, height] {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    });
    glGenFramebuffers(1, &resolved_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    drawFramebuffer_ = resolved_;
    // With samples, drawing goes to a second framebuffer backed by a renderbuffer, and the
    // texture's own framebuffer only receives the resolved colour.
    if (samples_ > 0) {
        glGenFramebuffers(1, &drawFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
        glGenRenderbuffers(1, &colourBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colourBuffer_);
    }
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    // Attaches to whichever framebuffer is drawn into, as that one is still bound. Depth must have
    // the colour's sample count for the framebuffer to be complete; a count of 0 gives plain
    // storage.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width,
                                     height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Bound before the status is acted on, so that after a refusal the caller still draws into the
    // window.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool SceneTarget::begin(int width, int height, float scale) {
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
    int targetWidth = 0, targetHeight = 0;
    sizeFor(screenWidth_, screenHeight_, scale, targetWidth, targetHeight);
    // Compares rounded sizes, not the scale: 100 x 100 at 0.999 rounds to the full screen and
    // needs no target. A target made earlier is kept for when the scale drops again.
    if (unusable_ || (targetWidth == screenWidth_ && targetHeight == screenHeight_))
        return false;
    if ((targetWidth != width_ || targetHeight != height_) && !make(targetWidth, targetHeight)) {
        // Remembered so that a refused target is not tried again every frame.
        unusable_ = true;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glViewport(0, 0, width_, height_);
    return true;
}

DrawCounts SceneTarget::present(GlState& state) {
    DrawCounts counts;
    // A multisampled renderbuffer cannot be sampled as a texture, so its colour is first resolved
    // by a blit between rectangles of equal size.
    if (drawFramebuffer_ != resolved_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        counts.stateChanges += 2;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_));
    glViewport(0, 0, screenWidth_, screenHeight_);
    // Otherwise the window's old depth could reject the triangle, and the scene's alpha would mix
    // in what the window held before.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    state.useProgram(stretch_->id());
    state.bindTexture(texture_);
    state.bindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    counts.stateChanges += 4;  // the framebuffer, the viewport, two switches (the binds: state)
    counts.draws += 1;
    counts.triangles += 1;
    return counts;
}

}  // namespace engine
