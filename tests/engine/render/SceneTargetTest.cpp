// The world drawn at a fraction of the screen's resolution and stretched over it, with the
// overlay still at full resolution.

#include <gtest/gtest.h>

#include <cstdlib>

#include "GlTestContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GlState.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneTarget.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace enginetest {
namespace {

using engine::Vec3;
using engine::Vec4;

const Vec4 kBackground{0.2f, 0.3f, 0.4f, 1.0f};
const Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Each colour channel from 0 to 1 becomes a byte by scaling to 255 and rounding to the nearest, so
// 0.2 is compared as 51. All three channels must lie within `tolerance`; alpha plays no part.
bool near(Rgb pixel, Vec4 color, int tolerance = 3) {
    return std::abs(pixel.r - static_cast<int>(color.r * 255.0f + 0.5f)) <= tolerance &&
           std::abs(pixel.g - static_cast<int>(color.g * 255.0f + 0.5f)) <= tolerance &&
           std::abs(pixel.b - static_cast<int>(color.b * 255.0f + 0.5f)) <= tolerance;
}

/// A camera over a green slab, and a red panel of the overlay at (100, 200), 60 x 40 pixels.
void build(engine::Scene& scene) {
    auto& camera = scene.createObject("Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({0.0f, 1.0f, -0.8f});
    camera.transform().lookAt({0.0f, 0.0f, 0.0f});
    camera.addComponent<engine::Camera>().background = kBackground;
    auto& slab = scene.createObject("Slab");
    // For a mesh one unit high and centred on its origin, lowering the slab by half its 0.05 scale
    // puts its top at y = 0, the point the camera looks at.
    slab.transform().setLocalScale({1.0f, 0.05f, 0.8f});
    slab.transform().setPosition({0.0f, -0.025f, 0.0f});
    slab.addComponent<engine::MeshRenderer>().material.color = Vec4(0.2f, 0.65f, 0.25f, 1.0f);
    auto& canvas = scene.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto& panel = scene.createObject("Panel", &canvas.transform());
    // The position is the panel's centre: at 60 x 40 it covers the columns 70 to 129 and the rows
    // 180 to 219, which the edge checks below count on.
    panel.transform().setPosition({100.0f, 200.0f, 0.0f});
    auto& image = panel.addComponent<engine::Image>();
    image.size = {60.0f, 40.0f};
    image.color = kRed;
}

// Draws the same scene three times in one context, at full, half and again full scale, and holds
// the later frames against the first.
TEST(SceneTarget, AHalfScaleWorldIsStretchedOverTheScreenUnderAFullResolutionOverlay) {
    for (const int samples : {0, 4}) {
        GlTestContext gl(false, samples);
        // The skip returns from the whole test, not just from this round of the loop.
        SKIP_WITHOUT_GL(gl);
        build(gl.scene);
        gl.frame();
        // A copy, since the frames drawn later change what lastFrame() reports.
        const engine::GlRenderer::FrameStats full = gl.renderer->lastFrame();
        EXPECT_FLOAT_EQ(full.sceneScale, 1.0f);
        // Read now, because the next frame() overwrites the pixels that at() looks into.
        const Rgb fullMiddle = gl.at(GlTestContext::kWidth / 2, GlTestContext::kHeight / 2);

        gl.renderer->setSceneScale(0.5f);
        gl.frame();
        gl.keep("half-scale-" + std::to_string(samples));
        const engine::GlRenderer::FrameStats half = gl.renderer->lastFrame();
        EXPECT_FLOAT_EQ(half.sceneScale, 0.5f);
        EXPECT_EQ(half.drawCalls, full.drawCalls + 1) << "the stretch is one draw";
        // The world covers the same part of the screen as at full resolution.
        const Rgb middle = gl.at(GlTestContext::kWidth / 2, GlTestContext::kHeight / 2);
        EXPECT_LE(std::abs(middle.g - fullMiddle.g), 6) << samples;
        // Rows count from the bottom, so this is the third row from the top, in the left corner,
        // where the slab does not reach.
        EXPECT_TRUE(near(gl.at(2, GlTestContext::kHeight - 3), kBackground)) << samples;
        // The overlay's edges stay on the screen's own pixels: a stretched half-size picture
        // would blur them over two.
        EXPECT_TRUE(near(gl.at(71, 181), kRed)) << samples;
        // One pixel inside the panel's top right corner, as (71, 181) is inside its bottom left
        // one.
        EXPECT_TRUE(near(gl.at(128, 218), kRed)) << samples;
        // Here a wide tolerance makes the check stricter: some channel must differ from red by
        // more than 60, so a pixel that is mostly red fails as well.
        EXPECT_FALSE(near(gl.at(69, 200), kRed, 60)) << samples;
        EXPECT_FALSE(near(gl.at(131, 200), kRed, 60)) << samples;
        EXPECT_FALSE(near(gl.at(100, 221), kRed, 60)) << samples;

        // Going back to full scale must drop the extra draw again, in the same renderer.
        gl.renderer->setSceneScale(1.0f);
        gl.frame();
        EXPECT_FLOAT_EQ(gl.renderer->lastFrame().sceneScale, 1.0f);
        EXPECT_EQ(gl.renderer->lastFrame().drawCalls, full.drawCalls);
    }
}

TEST(SceneTarget, TakesTheWindowsSamplesAndItsSizeFollowsTheScale) {
    for (const bool gles : {false, true}) {
        for (const int samples : {0, 4}) {
            GlTestContext gl(gles, samples);
            SKIP_WITHOUT_GL(gl);
            // GLES is only a preference; a window that opened with desktop GL would just repeat
            // the earlier round.
            if (gles && !gl.window->gles())
                continue;
            // Declared after `gl`, so it is destroyed first, while the context still exists.
            engine::SceneTarget target(gl.window->gles());
            engine::GlState state;
            // A window with a single sample counts as not multisampled, and the target then
            // reports 0.
            EXPECT_EQ(target.samples(), gl.window->samples() > 1 ? gl.window->samples() : 0);
            EXPECT_FALSE(target.begin(270, 480, 1.0f)) << "full resolution draws on the window";
            EXPECT_EQ(target.width(), 0);
            ASSERT_TRUE(target.begin(270, 480, 0.5f));
            EXPECT_EQ(target.width(), 135);
            EXPECT_EQ(target.height(), 240);
            // Every begin() that returned true is closed by a present() before the next one.
            target.present(state);
            // The same target takes a new size: 0.7 of 270 x 480 is 189 x 336.
            ASSERT_TRUE(target.begin(270, 480, 0.7f));
            EXPECT_EQ(target.width(), 189);
            EXPECT_EQ(target.height(), 336);
            target.present(state);
            EXPECT_FALSE(target.unusable());
        }
    }
}

TEST(SceneTarget, SizeIsAtLeastOnePixelAndAtMostTheScreen) {
    int w = 0, h = 0;
    // Halves round up: 540.5 becomes 541 and 1200.5 becomes 1201.
    engine::SceneTarget::sizeFor(1081, 2401, 0.5f, w, h);
    EXPECT_EQ(w, 541);
    EXPECT_EQ(h, 1201);
    engine::SceneTarget::sizeFor(1, 1, 0.5f, w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    // A scale above 1 would give 1200 x 900; the size is held to the screen's.
    engine::SceneTarget::sizeFor(800, 600, 1.5f, w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

}  // namespace
}  // namespace enginetest
