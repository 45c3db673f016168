#pragma once
// The OpenGL backend: draws a Scene into the current context at the scene's screen size. The
// world is seen from the main camera: opaque lit meshes, then blob shadows, sprites, see-through
// meshes (farthest first), particles and 3D text; then the overlay's controls above everything.
// Without a main camera only the overlay is drawn, over the default background.
// Make and use it on the thread whose OpenGL context is current, and destroy it before the
// context goes.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/DrawCounts.h"
#include "engine/render/DriverClock.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/GlState.h"
#include "engine/render/GlTextures.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/LabelLayouts.h"
#include "engine/render/LabelTextures.h"
#include "engine/render/OverlayPass.h"
#include "engine/render/ParticleField.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class FlatBatch;
class MeshRenderer;
class SceneTarget;
class ShaderProgram;

class GlRenderer : public Renderer {
  public:
    /// What the last frame drew.
    struct FrameStats {
        int meshes = 0;
        int shadows = 0;
        int sprites = 0;
        int particles = 0;
        int worldTexts = 0;
        int controls = 0;
        int drawCalls = 0;
        /// State changes and triangles of the whole frame, the overlay's included (DrawCounts).
        int stateChanges = 0;
        long long triangles = 0;
        /// Labels laid out afresh and rasterised this frame (their text or style changed).
        int labelUploads = 0;
        /// Mesh textures uploaded this frame (worn for the first time), and held at its end.
        int textureUploads = 0;
        int texturesHeld = 0;
        /// Pages of label pixels held at its end (LabelTextures).
        int labelPages = 0;
        /// CPU seconds this frame spent inside the driver's draw and upload calls.
        double driverSeconds = 0.0;
        /// The fraction of the screen's height the world was drawn at (1: the whole screen).
        float sceneScale = 1.0f;
    };

    /// Builds the shaders for an OpenGL (`gles` false) or OpenGL ES context; throws
    /// std::runtime_error when they do not compile. `overlay` draws over the world (the
    /// controls: engine::UiOverlay); null draws nothing there.
    explicit GlRenderer(bool gles, std::unique_ptr<OverlayPass> overlay = nullptr);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void render(Scene& scene) override;

    /// The frame drawn last, `width` x `height` pixels from the bottom left of the framebuffer,
    /// as RGBA rows with the top row first. Call before the buffers are swapped.
    std::vector<std::uint8_t> readPixels(int width, int height) const;

    const FrameStats& lastFrame() const { return stats_; }
    /// Draws the world of the frames that follow at `scale` of each side of the screen (0.5 to
    /// 1: engine::ResolutionController), stretched over it; the overlay stays at full
    /// resolution.
    void setSceneScale(float scale) { sceneScale_ = scale; }
    /// Unit direction towards the one light: high up, a little to the side, so that shadows
    /// fall beside what casts them rather than hidden behind it.
    Vec3 towardLight = glm::normalize(Vec3(0.25f, 1.0f, 0.55f));

  private:
    /// One mesh renderer's copy, worked out before any of the pass's GL calls are made.
    struct MeshDraw {
        MeshInstance instance;
        GpuMesh* mesh = nullptr;
        /// The texture's OpenGL name; 0 when the material has none.
        std::uint32_t texture = 0;
    };
    /// Copies drawn in one call: of one mesh, and in one texture when any of them has one
    /// (copies without one sample nothing, whatever is bound). `texture` 0: none yet.
    struct MeshBatch {
        GpuMesh* mesh = nullptr;
        std::uint32_t texture = 0;

        /// Whether `draw` can join, taking its texture when the batch has none yet.
        bool take(const MeshDraw& draw) {
            if (draw.mesh != mesh || (draw.texture && texture && draw.texture != texture))
                return false;
            texture = texture ? texture : draw.texture;
            return true;
        }
    };

    void drawMeshes(Scene& scene, const Camera& camera, const Mat4& viewProjection);
    MeshDraw prepare(const MeshRenderer& renderer);
    /// Draws `draws` with the lit program in use: in any order (opaque meshes: the copies of a
    /// mesh in one texture, or none, in one call), or in the order given (see-through ones: only
    /// neighbours share one).
    void issue(const std::vector<MeshDraw>& draws, bool anyOrder);
    void drawFlatWorld(Scene& scene, const Camera& camera, const Mat4& viewProjection,
                       Vec2 screenSize);
    GpuMesh& meshFor(const MeshRenderer& renderer);
    /// Switches `capability` on or off, counted as one state change.
    void setCapability(std::uint32_t capability, bool on);

    /// The bindings every pass shares; made before the batch, which binds through it.
    GlState state_;
    FontLibrary fonts_;
    LabelLayouts layouts_;
    LabelTextures textures_;
    GlTextures meshTextures_;
    std::unique_ptr<ShaderProgram> lit_;
    std::unique_ptr<FlatBatch> batch_;
    std::unique_ptr<OverlayPass> overlay_;
    std::unique_ptr<SceneTarget> sceneTarget_;
    float sceneScale_ = 1.0f;
    std::map<int, std::unique_ptr<GpuMesh>> meshes_;
    std::vector<const MeshRenderer*> seeThrough_;
    std::vector<MeshDraw> draws_;
    /// issue's working lists, kept to spare a frame their allocations: (batch, draw) pairs,
    /// the batches, and one batch's copies.
    std::vector<std::pair<int, int>> order_;
    std::vector<MeshBatch> batches_;
    std::vector<MeshInstance> instances_;
    std::vector<Particle> particles_;
    FrameStats stats_;
    /// What this frame's own calls asked of the driver (the flat batch counts its own).
    DrawCounts counts_;
    DriverClock driver_;
};

}  // namespace engine
