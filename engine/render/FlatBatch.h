#pragma once
// Unlit triangles gathered on the CPU and drawn in as few calls as the textures allow: sprites,
// blob shadows, particles, 3D text and every overlay control. Each vertex carries its colour and
// how its fragment is shaded (FlatShade), so shapes of different kinds share one draw; a change
// of texture, of transform or a flush() ends a draw. Needs a current OpenGL context.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawCounts.h"
#include "engine/render/DriverClock.h"

namespace engine {

class GlState;
class ShaderProgram;

/// How a flat fragment is shaded; `uv` runs 0..1 across the shape.
enum class FlatShade : int {
    Solid = 0,
    /// The bound texture (straight alpha) times the colour.
    Texture = 1,
    /// A disc filling the uv square, edge smoothed.
    Disc = 2,
    /// A soft round shadow, darkest in the middle.
    Blob = 3,
    /// A rectangle with round corners: `shape` holds its size and corner radius in pixels.
    RoundedRect = 4,
};

struct FlatVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
    /// Width, height, corner radius (pixels) for RoundedRect; w holds the FlatShade.
    Vec4 shape;
};

class FlatBatch {
  public:
    /// Binds through `state`, which must outlive the batch.
    FlatBatch(bool gles, GlState& state);
    FlatBatch(const FlatBatch&) = delete;
    FlatBatch& operator=(const FlatBatch&) = delete;
    ~FlatBatch();

    /// Starts a run of shapes drawn with `transform` (world to clip, or pixels to clip).
    void begin(const Mat4& transform);
    /// Texture used by the next Texture shapes; switching flushes. 0 says the next shapes
    /// sample none: they join whatever texture is set (a plain one of the labels' kind when
    /// none is, see LabelTextures), so shapes between labels of one page share their draw.
    void setTexture(std::uint32_t texture);
    void triangle(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c);
    /// A quad from four corners in order around it; uv (0,0), (1,0), (1,1), (0,1) unless given.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color, FlatShade shade, Vec4 shape = Vec4(0.0f));
    void quad(const FlatVertex& a, const FlatVertex& b, const FlatVertex& c, const FlatVertex& d);
    /// A screen rectangle from `bottomLeft` of `size` pixels; a Texture shape shows the part
    /// of the texture from `uvOrigin` (its top left) across `uvExtent`.
    void rect(Vec2 bottomLeft, Vec2 size, Vec4 color, FlatShade shade, float cornerRadius = 0.0f,
              Vec2 uvExtent = Vec2(1.0f), Vec2 uvOrigin = Vec2(0.0f));
    /// Draws what has been gathered.
    void flush();
    /// Limits what is drawn next to the framebuffer rectangle from (`x`, `y`) of `width` x
    /// `height` pixels, bottom left (what was gathered before is drawn first); unclip() lifts it.
    void clip(int x, int y, int width, int height);
    void unclip();
    /// Draws, state changes and triangles issued since the last resetStats().
    const DrawCounts& counts() const { return counts_; }
    /// CPU time spent in the driver's draw and upload calls since the last resetStats().
    double driverSeconds() const { return driver_.seconds(); }
    void resetStats() {
        counts_ = DrawCounts{};
        driver_.reset();
    }

  private:
    GlState* state_;
    std::unique_ptr<ShaderProgram> program_;
    std::vector<FlatVertex> vertices_;
    Mat4 transform_{1.0f};
    /// Whether the program's uTransform already holds transform_ (uniforms stay with their
    /// program, so a run of draws under one transform sets it once).
    bool transformSent_ = false;
    std::uint32_t texture_ = 0;
    std::uint32_t plainTexture_ = 0;
    std::uint32_t vertexArray_ = 0, vertexBuffer_ = 0;
    std::size_t capacity_ = 0;
    DrawCounts counts_;
    DriverClock driver_;
};

}  // namespace engine
