#pragma once
// Where the world's pass is drawn when it is drawn at less than the screen's resolution: a
// framebuffer of a fraction of the screen's size, whose colour is then stretched over the whole
// window with linear filtering, before the overlay is drawn on top at full resolution.
//
// Edges: a window with multisampling gets a target with as many samples, resolved into the
// texture that is stretched; the stretch's filtering softens what is left. A window without (a
// browser at two device pixels to the CSS pixel or more) gets a plain target.
//
// Owns its GL objects; make, use and destroy it with its context current.

#include <cstdint>
#include <memory>

#include "engine/render/DrawCounts.h"

namespace engine {

class GlState;
class ShaderProgram;

class SceneTarget {
  public:
    /// Reads the framebuffer bound now (the window's) and its samples: begin() draws there when
    /// no target is needed, and present() stretches into it.
    explicit SceneTarget(bool gles);
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    /// The pixels of a screen `width` x `height` drawn at `scale` of each side: at least one, and
    /// the whole screen from a scale of 1 up.
    static void sizeFor(int width, int height, float scale, int& targetWidth, int& targetHeight);

    /// Binds the target for a screen of `width` x `height` pixels at `scale` of each side (made
    /// or remade at that size first) and sets the viewport to it; true when a target is in use.
    /// At a scale of 1 nothing is bound: the window's framebuffer is drawn into directly, and
    /// false is returned; so it is from then on when the driver refuses the target (unusable()).
    bool begin(int width, int height, float scale);
    /// Stretches what was drawn since begin() over the window's framebuffer, bound again with a
    /// viewport of the whole screen. Depth testing and blending are left off; its program,
    /// texture and vertex array are bound through `state` (which counts them), and the returned
    /// counts are its other calls.
    DrawCounts present(GlState& state);

    /// The target's size, pixels (0 when none has been made).
    int width() const { return width_; }
    int height() const { return height_; }
    /// Samples per pixel of the target's drawing buffer (0: not multisampled).
    int samples() const { return samples_; }
    /// The driver refused a target: the world is drawn at full resolution.
    bool unusable() const { return unusable_; }

  private:
    void release();
    /// False, with nothing made, when the driver refuses the framebuffer.
    bool make(int width, int height);

    std::unique_ptr<ShaderProgram> stretch_;
    /// The framebuffer drawn into: the multisampled one when there are samples, else `resolved_`.
    std::uint32_t drawFramebuffer_ = 0;
    std::uint32_t colourBuffer_ = 0, depthBuffer_ = 0;
    /// The texture stretched over the window, and its framebuffer.
    std::uint32_t resolved_ = 0, texture_ = 0;
    std::uint32_t emptyVertexArray_ = 0;
    std::int32_t window_ = 0;
    int samples_ = 0;
    int width_ = 0, height_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    bool unusable_ = false;
};

}  // namespace engine
