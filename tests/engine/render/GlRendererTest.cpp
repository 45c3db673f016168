// Frames drawn by the GL backend under the offscreen driver and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "GlTestContext.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace enginetest {
namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// As bytes this is (51, 77, 102), since 0.3 * 255 = 76.5 rounds up; blendedEdgePixels spells out
// the same three numbers as its sky, so the two must change together.
const Vec4 kBackground{0.2f, 0.3f, 0.4f, 1.0f};
const Vec4 kGrass{0.2f, 0.65f, 0.25f, 1.0f};

/// A texture of `columns` x `rows` texels, each texel the colour `paint` gives it.
template <typename Paint>
engine::TextureRef texture(int columns, int rows, Paint paint,
                           engine::Texture::Wrap wrap = engine::Texture::Wrap::Repeat) {
    // Filled row by row, four bytes to a texel in the order red, green, blue, alpha, so the vector
    // ends up with columns * rows * 4 bytes. Adding 0.5 before the cast rounds to the nearest
    // byte: 0.1 gives 25.5 + 0.5 = 26. The colours from `paint` have to lie in 0 to 1, or the cast
    // leaves the range of a byte.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const Vec4 c = paint(x, y);
            for (int k = 0; k < 4; ++k)
                rgba.push_back(static_cast<std::uint8_t>(c[k] * 255.0f + 0.5f));
        }
    }
    return std::make_shared<const engine::Texture>("test", columns, rows, std::move(rgba), wrap);
}

/// Black and white squares, eight round the equator and four from pole to pole.
engine::TextureRef checker() {
    // 64 / 8 gives eight squares across and 32 / 8 gives four down.
    return texture(64, 32, [](int x, int y) {
        // Integer division finds the square and the parity of the sum picks its colour: texel (8,
        // 0) gives 1 + 0, dark; texel (8, 8) gives 1 + 1, white. The dark squares are 0.05, not 0,
        // and come out as byte 13.
        return (x / 8 + y / 8) % 2 ? Vec4(0.05f, 0.05f, 0.05f, 1.0f) : Vec4(1.0f);
    });
}

/// A camera over a green slab with a ball on it, the ball in the middle of the picture.
struct TableScene {
    // Plain pointers to objects created in the scene given to the constructor. The tests declare
    // their GlTestContext first, so the table goes away before the scene does.
    engine::GameObject* camera;
    engine::GameObject* slab;
    engine::GameObject* ball;

    explicit TableScene(engine::Scene& scene) {
        camera = &scene.createObject("Camera");
        camera->setTag("MainCamera");
        // Above the slab and behind it on the -z side, aimed at the origin, so the middle of the
        // picture shows whatever stands at the origin.
        camera->transform().setPosition({0.0f, 1.0f, -0.8f});
        camera->transform().lookAt({0.0f, 0.0f, 0.0f});
        auto& lens = camera->addComponent<engine::Camera>();
        lens.background = kBackground;
        slab = &scene.createObject("Slab");
        slab->transform().setLocalScale({1.0f, 0.05f, 0.8f});
        // Half the slab's thickness of 0.05 below zero, which puts its top face at y = 0. The
        // heights and sample points in the tests count on that.
        slab->transform().setPosition({0.0f, -0.025f, 0.0f});
        auto& top = slab->addComponent<engine::MeshRenderer>();
        top.material.color = kGrass;
        ball = &scene.createObject("Ball");
        ball->transform().setLocalScale(Vec3(0.08f));
        // Half the ball's size of 0.08, so it rests on the slab's top at y = 0.
        ball->transform().setPosition({0.0f, 0.04f, 0.0f});
        auto& look = ball->addComponent<engine::MeshRenderer>();
        look.shape = engine::MeshShape::Sphere;
        look.material.color = Vec4(1.0f);
        look.material.texture = checker();
        look.castsShadow = true;
    }
};

// Compares red, green and blue, each within `tolerance` byte steps, and ignores alpha. The colour
// is rounded as `texture` rounds it: 0.3 becomes 77, so with the default tolerance 75 to 79 pass.
// It suits colours drawn unlit; lit surfaces are compared channel against channel instead.
bool near(Rgb pixel, Vec4 color, int tolerance = 2) {
    return std::abs(pixel.r - static_cast<int>(color.r * 255.0f + 0.5f)) <= tolerance &&
           std::abs(pixel.g - static_cast<int>(color.g * 255.0f + 0.5f)) <= tolerance &&
           std::abs(pixel.b - static_cast<int>(color.b * 255.0f + 0.5f)) <= tolerance;
}

// The plain sum of the channels, from 0 for black to 765 for white. The thresholds in the tests
// are on this scale, so a difference of 30 is about 10 in each channel.
int brightness(Rgb p) {
    return p.r + p.g + p.b;
}

TEST(GlRendererWorld, LitSlabFillsTheMiddleAndTheBackgroundTheRest) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    // Leaves the middle pixel to the slab; the ball would cover it otherwise.
    table.ball->setActive(false);
    gl.frame();
    gl.keep("slab");
    // Lighting changes the slab's exact colour, so only its green lead over the other channels is
    // checked. The background is unlit and is matched almost exactly, near the top left corner, as
    // rows count up from the bottom of the picture.
    const Rgb middle = gl.at(GlTestContext::kWidth / 2, GlTestContext::kHeight / 2);
    EXPECT_GT(middle.g, middle.r + 60);
    EXPECT_GT(middle.g, middle.b + 60);
    EXPECT_TRUE(near(gl.at(2, GlTestContext::kHeight - 3), kBackground));
    EXPECT_GT(gl.renderer->lastFrame().meshes, 0);
}

// Draws three scenes that grow by one step each and compares the frame counters between them, so
// it depends on how many draws an addition costs and not on the absolute number a frame takes.
TEST(GlRendererWorld, CopiesOfAMeshAreOneDrawEachInItsOwnColourPlaceAndMaterial) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    // Without this the ball would bring a shadow along when it is switched on at the end, and the
    // differences checked there would count more than the ball itself.
    table.ball->getComponent<engine::MeshRenderer>()->castsShadow = false;
    table.ball->setActive(false);
    auto& top = *table.slab->getComponent<engine::MeshRenderer>();
    // Strong in green and weak in red and blue, so that a block which sampled it by mistake would
    // lose most of its own colour.
    top.material.texture = texture(4, 4, [](int, int) { return Vec4(0.3f, 1.0f, 0.3f, 1.0f); });
    top.material.mapping = engine::TextureMapping::FromAbove;
    gl.frame();
    // Kept as a copy, because the next frame has its own figures and the later checks compare the
    // two.
    const engine::GlRenderer::FrameStats slabOnly = gl.renderer->lastFrame();
    EXPECT_GT(slabOnly.drawCalls, 0);
    EXPECT_GE(slabOnly.triangles, 12) << "a box has twelve";
    EXPECT_GT(slabOnly.stateChanges, 0);
    // Two blocks on the slab, left and right of the middle: boxes as the slab is, and without a
    // texture, so they join the slab's draw (copies of one mesh), each in its own colour and
    // sampling nothing of the slab's texture.
    const Vec4 kRed{0.9f, 0.1f, 0.1f, 1.0f}, kBlue{0.1f, 0.2f, 0.9f, 1.0f};
    for (const auto& [x, colour] : {std::pair{0.25f, kRed}, std::pair{-0.25f, kBlue}}) {
        engine::GameObject& block = gl.scene.createObject("Block");
        block.transform().setPosition({x, 0.05f, 0.0f});
        block.transform().setLocalScale(Vec3(0.1f));
        block.addComponent<engine::MeshRenderer>().material.color = colour;
    }
    gl.frame();
    const engine::GlRenderer::FrameStats withBlocks = gl.renderer->lastFrame();
    // The draw count stays the same while two meshes and 2 * 12 = 24 triangles are added: the
    // boxes went out as further copies in the slab's draw.
    EXPECT_EQ(withBlocks.drawCalls, slabOnly.drawCalls);
    EXPECT_EQ(withBlocks.meshes, slabOnly.meshes + 2);
    EXPECT_EQ(withBlocks.triangles, slabOnly.triangles + 2 * 12);
    // The camera looks along +z from behind the slab, with +x on the picture's right.
    gl.keep("copies");
    // The blocks stand at x = -0.25 and x = 0.25, which this camera shows about 85 pixels to
    // either side of the middle.
    const Rgb left = gl.at(GlTestContext::kWidth / 2 - 85, GlTestContext::kHeight / 2 + 10);
    const Rgb right = gl.at(GlTestContext::kWidth / 2 + 85, GlTestContext::kHeight / 2 + 10);
    EXPECT_GT(left.b, left.r + 60) << "the blue block";
    EXPECT_GT(right.r, right.b + 60) << "the red block";
    // Multiplied by the slab's texture, the blue of 0.9 would fall to 0.9 * 0.3 = 0.27, about 69
    // of 255 before lighting, well short of 150. The red block's check below rests on the same
    // sum.
    EXPECT_GT(left.b, 150) << "not darkened by the slab's texture";
    EXPECT_GT(right.r, 150) << "not darkened by the slab's texture";
    table.ball->setActive(true);
    gl.frame();
    const engine::GlRenderer::FrameStats withBall = gl.renderer->lastFrame();
    // The ball is another mesh in another texture: one more draw, which binds the ball's
    // vertex array, its copies' buffer and its texture.
    EXPECT_EQ(withBall.drawCalls, withBlocks.drawCalls + 1);
    EXPECT_EQ(withBall.stateChanges, withBlocks.stateChanges + 3);
    // Three indices make one triangle. The cast brings the unsigned size to a signed type before
    // it is added to the counter.
    EXPECT_EQ(withBall.triangles,
              withBlocks.triangles +
                  static_cast<long long>(engine::MeshData::sphere().indices.size() / 3));
}

// Checks first that both colours of the squares show on the ball, then that turning the ball
// changes the picture without sending the texture again.
TEST(GlRendererWorld, BallWearsItsTextureInItsOwnCoordinatesSoItTurnsWithIt) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    gl.frame();
    gl.keep("ball");
    // The ball covers the middle of the picture: some of its pixels are near white, some dark.
    const int cx = GlTestContext::kWidth / 2, cy = GlTestContext::kHeight / 2;
    // Counted over a block of 17 x 17 pixels, 289 in total. The limits of 500 and 150 leave a wide
    // gap, so pixels blended between two squares count as neither.
    int light = 0, dark = 0;
    for (int y = cy - 8; y <= cy + 8; ++y) {
        for (int x = cx - 8; x <= cx + 8; ++x) {
            const int b = brightness(gl.at(x, y));
            light += b > 500;
            dark += b < 150;
        }
    }
    EXPECT_GT(light, 10);
    EXPECT_GT(dark, 3);
    // A copy of the whole picture, taken before the next frame is drawn and read back.
    const std::vector<std::uint8_t> before = gl.pixels;
    // Turned about three axes at once, by angles that do not carry the pattern of squares onto
    // itself.
    table.ball->transform().setEulerAngles({37.0f, 20.0f, 11.0f});
    gl.frame();
    EXPECT_NE(before, gl.pixels) << "the squares must turn with the ball";
    EXPECT_EQ(gl.renderer->lastFrame().textureUploads, 0) << "uploaded once, on the first frame";
}

TEST(GlRendererWorld, TextureFromAboveCoversTheTopFaceOnceAndItsSidesTakeItsEdge) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    table.ball->setActive(false);
    // Red on the slab's -x half, blue on its +x half; the camera looks along +z, so -x is on
    // the right of the picture.
    auto& top = *table.slab->getComponent<engine::MeshRenderer>();
    // White in place of the grass colour, so the texture's red and blue reach the picture
    // untinted.
    top.material.color = Vec4(1.0f);
    top.material.mapping = engine::TextureMapping::FromAbove;
    // A highlight adds light to red and blue alike and would narrow the lead of one over the other
    // that is measured below.
    top.material.specular = 0.0f;
    // Clamped, because with a repeating texture the filtering at the slab's edge would blend in
    // texels from the opposite edge, red into blue.
    top.material.texture = texture(
        8, 8, [](int x, int) { return x < 4 ? Vec4(1, 0, 0, 1) : Vec4(0, 0, 1, 1); },
        engine::Texture::Wrap::Clamp);
    gl.frame();
    gl.keep("from-above");
    EXPECT_EQ(gl.renderer->lastFrame().textureUploads, 1);
    const engine::Camera& camera = *table.camera->getComponent<engine::Camera>();
    const Vec2 screen(GlTestContext::kWidth, GlTestContext::kHeight);
    // Lets the checks name points in the world: the camera projects the point and the pixel it
    // falls in is read from the last frame. It has to be called after gl.frame(), with the camera
    // unmoved since.
    auto pixelAt = [&](Vec3 world) {
        const Vec3 p = camera.worldToScreenPoint(world, screen);
        return gl.at(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // Three places along the slab's depth, near, middle and far: the colour may depend on x alone,
    // as it does in the texture.
    for (const float z : {-0.3f, 0.0f, 0.3f}) {
        SCOPED_TRACE(z);
        const Rgb minusX = pixelAt({-0.3f, 0.0f, z}), plusX = pixelAt({0.3f, 0.0f, z});
        EXPECT_GT(minusX.r, minusX.b + 80);
        EXPECT_GT(plusX.b, plusX.r + 80);
    }
    // The near side (-z) shows the texture's edge row drawn down it: red, then blue.
    const Rgb sideMinusX = pixelAt({-0.3f, -0.025f, -0.4f}),
              sidePlusX = pixelAt({0.3f, -0.025f, -0.4f});
    EXPECT_GT(sideMinusX.r, sideMinusX.b + 40);
    EXPECT_GT(sidePlusX.b, sidePlusX.r + 40);
}

// Compares many pixels with one another. If single texels were picked, neighbouring samples would
// jump between black and white; averaged, they stay close to one grey.
TEST(GlRendererWorld, TextureRepeatedFinerThanThePixelsAveragesToAnEvenGrey) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    table.ball->setActive(false);
    // Black and white texels, the pattern repeating every millimetre: many repeats to a pixel,
    // which its mipmaps must average rather than pick one texel of.
    auto& top = *table.slab->getComponent<engine::MeshRenderer>();
    top.material.color = Vec4(1.0f);
    top.material.specular = 0.0f;
    top.material.mapping = engine::TextureMapping::FacesInWorldUnits;
    top.material.repeatSize = {0.001f, 0.001f};
    // A chequerboard of single texels, half of them black and half white, so every 2 x 2 block
    // already averages to the same grey.
    top.material.texture =
        texture(16, 16, [](int x, int y) { return (x + y) % 2 ? Vec4(0, 0, 0, 1) : Vec4(1.0f); });
    gl.frame();
    gl.keep("fine");
    // Start at the opposite ends of the brightness scale, 3 * 255 and 0, so the first sample
    // replaces both.
    int lowest = 765, highest = 0;
    // Every fourth pixel of an area 81 wide and 41 high: 21 x 11 = 231 samples, all on the slab
    // around the middle.
    for (int y = GlTestContext::kHeight / 2 - 20; y <= GlTestContext::kHeight / 2 + 20; y += 4) {
        for (int x = GlTestContext::kWidth / 2 - 40; x <= GlTestContext::kWidth / 2 + 40; x += 4) {
            lowest = std::min(lowest, brightness(gl.at(x, y)));
            highest = std::max(highest, brightness(gl.at(x, y)));
        }
    }
    EXPECT_GT(lowest, 150) << "no black texel picked out";
    EXPECT_LT(highest, 600) << "no white texel picked out";
    // The spread is on the summed scale, so under 90 means about 30 in each channel, which leaves
    // room for the lighting to vary across the slab.
    EXPECT_LT(highest - lowest, 90) << "an even grey";
}

// Draws the same box twice, with a nearly clear texture and then with an opaque one. The second
// frame shows that the box really covers the middle, so the green in the first came through it.
TEST(GlRendererWorld, TextureWithClearTexelsIsDrawnBlendedOverWhatIsBehind) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    // A white pane in front of the slab, its texels all but clear: the slab's green shows
    // through it, though the material's colour is opaque.
    auto& pane = *table.ball->getComponent<engine::MeshRenderer>();
    pane.shape = engine::MeshShape::Box;
    // A cube of 0.6 about the origin reaches up to y = 0.3, above the slab's top at 0, and the
    // camera at y = 1 stays outside it.
    table.ball->transform().setLocalScale({0.6f, 0.6f, 0.6f});
    table.ball->transform().setPosition({0.0f, 0.0f, 0.0f});
    // A shadow would darken the very green that has to be seen through the pane.
    pane.castsShadow = false;
    pane.material.specular = 0.0f;
    pane.material.mapping = engine::TextureMapping::FacesInWorldUnits;
    pane.material.repeatSize = {0.05f, 0.05f};
    pane.material.texture = texture(2, 2, [](int, int) { return Vec4(1.0f, 1.0f, 1.0f, 0.1f); });
    // An alpha of 0.1 in the texture has to be enough, as the material's colour is still the
    // opaque white from TableScene. The test stops here if it is not, since the pixel checks would
    // then say little.
    ASSERT_TRUE(pane.material.seeThrough());
    gl.frame();
    gl.keep("see-through");
    const Rgb middle = gl.at(GlTestContext::kWidth / 2, GlTestContext::kHeight / 2);
    EXPECT_GT(middle.g, middle.r + 40) << "the slab shows through the pane";
    pane.material.texture = texture(2, 2, [](int, int) { return Vec4(1.0f); });
    gl.frame();
    const Rgb covered = gl.at(GlTestContext::kWidth / 2, GlTestContext::kHeight / 2);
    EXPECT_GT(brightness(covered), 600) << "an opaque white pane hides it";
}

// The ball's material is the only place in this scene that keeps the checker texture, so resetting
// it drops the scene's last reference. The renderer's count has to follow on the next frame, going
// from 1 to 0.
TEST(GlRendererWorld, TextureCopyGoesWhenNoMaterialHoldsTheTexture) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    gl.frame();
    EXPECT_EQ(gl.renderer->lastFrame().texturesHeld, 1);
    table.ball->getComponent<engine::MeshRenderer>()->material.texture.reset();
    gl.frame();
    EXPECT_EQ(gl.renderer->lastFrame().texturesHeld, 0);
}

// Compares one pixel in two frames that differ only in castsShadow, so lighting and surface colour
// cancel out and what remains is the shadow.
TEST(GlRendererWorld, BlobShadowDarkensTheSurfaceUnderTheCaster) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    // Look just beside the ball, on the side away from the light, where the shadow falls.
    auto& look = *table.ball->getComponent<engine::MeshRenderer>();
    look.material.color = kGrass;  // a ball the colour of the slab
    look.material.texture.reset();
    // With a radius of 0.04 this leaves the ball 0.005 clear of the slab.
    table.ball->transform().setPosition({0.0f, 0.045f, 0.0f});
    const engine::Camera& camera = *table.camera->getComponent<engine::Camera>();
    // Multiplying by (1, 0, 1) removes the height from the light's direction, which keeps the
    // point on the slab's top at y = 0, and the subtraction takes it to the far side from the
    // light.
    const Vec3 beside = Vec3(0.0f) - gl.renderer->towardLight * Vec3(1, 0, 1) * 0.06f;
    const Vec3 pixel =
        camera.worldToScreenPoint(beside, Vec2(GlTestContext::kWidth, GlTestContext::kHeight));
    gl.frame();
    gl.keep("shadow");
    const Rgb shaded = gl.at(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    EXPECT_EQ(gl.renderer->lastFrame().shadows, 1);
    look.castsShadow = false;
    gl.frame();
    const Rgb bare = gl.at(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    EXPECT_EQ(gl.renderer->lastFrame().shadows, 0);
    // The shadowed pixel has to be darker by more than 30 on the summed scale, so a rounding step
    // in a channel cannot pass for a shadow.
    EXPECT_LT(brightness(shaded) + 30, brightness(bare));
}

TEST(GlRendererWorld, SpritesAndParticlesAreDrawnOverTheWorld) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    TableScene table(gl.scene);
    table.ball->setActive(false);
    engine::GameObject& arrow = gl.scene.createObject("Arrow");
    // Raised by 0.001 from the slab's top at y = 0, so that the two surfaces do not compete at the
    // same depth.
    arrow.transform().setPosition({0.0f, 0.001f, -0.1f});
    auto& sprite = arrow.addComponent<engine::SpriteRenderer>();
    sprite.shape = engine::SpriteShape::Arrow;
    sprite.color = Vec4(1.0f, 0.1f, 0.1f, 1.0f);
    sprite.size = {0.1f, 0.3f};
    engine::GameObject& fireworks = gl.scene.createObject("Fireworks");
    fireworks.transform().setPosition({0.3f, 0.2f, 0.2f});
    fireworks.addComponent<engine::ParticleSystem>();
    engine::GameObject& caption = gl.scene.createObject("Caption");
    caption.transform().setPosition({-0.25f, 0.1f, 0.1f});
    auto& words = caption.addComponent<engine::TextMesh>();
    words.text = "+5";
    words.color = Vec4(1.0f, 0.0f, 1.0f, 1.0f);
    words.characterSize = 0.12f;
    gl.frame();
    gl.frame();
    gl.keep("sprites");
    const engine::Camera& camera = *table.camera->getComponent<engine::Camera>();
    const Vec3 shaft = camera.worldToScreenPoint(
        {0.0f, 0.0f, 0.0f}, Vec2(GlTestContext::kWidth, GlTestContext::kHeight));
    // The slab's top at the origin would be green here. A strong red with green under 60 means the
    // arrow was drawn over it.
    const Rgb red = gl.at(static_cast<int>(shaft.x), static_cast<int>(shaft.y));
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
    EXPECT_EQ(gl.renderer->lastFrame().sprites, 1);
    EXPECT_GT(gl.renderer->lastFrame().particles, 0);
    // The 3D label faces the camera: magenta glyph pixels around where its centre projects.
    EXPECT_EQ(gl.renderer->lastFrame().worldTexts, 1);
    const Vec3 label = camera.worldToScreenPoint(
        caption.transform().position(), Vec2(GlTestContext::kWidth, GlTestContext::kHeight));
    // Glyphs fill only part of the area, so matching pixels are counted over 61 x 41 around the
    // projected centre; no single pixel is expected to be hit.
    int magenta = 0;
    for (int y = static_cast<int>(label.y) - 20; y <= static_cast<int>(label.y) + 20; ++y) {
        for (int x = static_cast<int>(label.x) - 30; x <= static_cast<int>(label.x) + 30; ++x) {
            const Rgb p = gl.at(x, y);
            magenta += p.r > 180 && p.b > 180 && p.g < 80;
        }
    }
    EXPECT_GT(magenta, 30);
}

// The image is 60 x 40 about (100, 200), so it spans columns 70 to 130 and rows 180 to 220. The
// samples lie just inside two opposite corners and two or three pixels beyond each side.
TEST(GlRendererOverlay, ImageCoversItsRectangleAndNothingElse) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    engine::GameObject& canvas = gl.scene.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& panel = gl.scene.createObject("Panel", &canvas.transform());
    panel.transform().setPosition({100.0f, 200.0f, 0.0f});
    auto& image = panel.addComponent<engine::Image>();
    image.size = {60.0f, 40.0f};
    image.color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    gl.frame();
    // What the frame shows behind the overlay when the scene has no camera, as here. Several tests
    // below compare against the same colour.
    const Vec4 noCamera(0.1f, 0.12f, 0.16f, 1.0f);
    EXPECT_TRUE(near(gl.at(100, 200), image.color));
    EXPECT_TRUE(near(gl.at(71, 181), image.color));
    EXPECT_TRUE(near(gl.at(128, 218), image.color));
    EXPECT_TRUE(near(gl.at(68, 200), noCamera));
    EXPECT_TRUE(near(gl.at(132, 200), noCamera));
    EXPECT_TRUE(near(gl.at(100, 223), noCamera));
    EXPECT_TRUE(near(gl.at(100, 177), noCamera));
}

// Follows two pixels of one column through up, down and up again: row 218 near the face's top and
// row 178 in the strip of lip below it.
TEST(GlRendererOverlay, APressedButtonsFaceSinksOntoItsLip) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    engine::GameObject& canvas = gl.scene.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& objeto = gl.scene.createObject("Boton", &canvas.transform());
    objeto.transform().setPosition({100.0f, 200.0f, 0.0f});
    auto& boton = objeto.addComponent<engine::Button>();
    boton.size = {80.0f, 40.0f};
    boton.color = Vec4(0.9f, 0.9f, 0.9f, 1.0f);
    const Vec4 noCamera(0.1f, 0.12f, 0.16f, 1.0f);
    // Both derive from the face's 0.9: the lip is 0.9 * 0.7 = 0.63 and the pressed face 0.9 * 0.82
    // = 0.738. They have to change along with the button's colour.
    const Vec4 lip(0.63f, 0.63f, 0.63f, 1.0f), pressedFace(0.738f, 0.738f, 0.738f, 1.0f);
    // The pointer held down over it or not, as the next frame reads it.
    struct Dedo : engine::InputSource {
        bool abajo = false;
        // Reports the pointer's state anew at each poll, so setting `abajo` between frames is
        // enough to press or let go on the next one.
        void poll(engine::Input& input, engine::Scene&) override {
            if (abajo)
                input.pressPointer({100.0f, 200.0f});
            else
                input.releasePointer();
        }
    };
    // Shared, so the test can go on changing `abajo` after the input system has been given the
    // source.
    auto dedo = std::make_shared<Dedo>();
    gl.scene.system<engine::Input>().setSource(dedo);
    gl.scene.system<engine::UiSystem>();
    // The face spans rows 180 to 220, its lip 4 rows lower.
    gl.frame();
    EXPECT_TRUE(near(gl.at(100, 218), boton.color));
    EXPECT_TRUE(near(gl.at(100, 178), lip));
    dedo->abajo = true;
    gl.frame();
    // Pressed, the face moves down 4 rows to span 176 to 216. Row 218 is then uncovered and shows
    // the background, and row 178, lip until now, is covered by the face.
    EXPECT_TRUE(near(gl.at(100, 218), noCamera)) << "its top has come down";
    EXPECT_TRUE(near(gl.at(100, 178), pressedFace)) << "over its lip, darker";
    dedo->abajo = false;
    gl.frame();
    EXPECT_TRUE(near(gl.at(100, 218), boton.color));
}

// The anchor is the screen's top left corner and the offset puts the centre at (70, height - 35).
// With a size of 120 x 50 the box spans columns 10 to 130 and rows height - 60 to height - 10.
TEST(GlRendererOverlay, LabelPixelsLieInItsBoxAndFollowItsAnchor) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    engine::GameObject& canvas = gl.scene.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& score = gl.scene.createObject("Score", &canvas.transform());
    auto& label = score.addComponent<engine::Text>();
    label.text = "8888";
    label.fontSize = 40.0f;
    label.size = {120.0f, 50.0f};
    label.alignment = engine::TextAlignment::Left;
    label.color = Vec4(1.0f, 1.0f, 0.0f, 1.0f);
    label.anchored = true;
    label.anchor = {0.0f, 1.0f};
    label.anchorOffset = {70.0f, -35.0f};
    gl.frame();
    gl.keep("label");
    const int width = gl.scene.screen().width, height = gl.scene.screen().height;
    int inside = 0, outside = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = gl.at(x, y);
            // Loose limits, so that the softened edges of the glyphs count too; a stray pixel
            // outside the box is then noticed even when it is faint.
            const bool yellow = p.r > 128 && p.g > 128 && p.b < 100;
            // The columns are exactly the box's; the rows allow some 10 more above and below it.
            const bool inBox = x >= 10 && x <= 130 && y >= height - 70 && y <= height - 1;
            (inBox ? inside : outside) += yellow;
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

// Checks that labels and shapes go out in one draw call without mixing up their pixels, and then
// that a label changing over hundreds of frames does not use up more pages.
TEST(GlRendererOverlay, LabelsShareAPageAndOneDrawWithTheShapesBetweenThem) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    engine::GameObject& canvas = gl.scene.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    // The return type is written out because a lambda would otherwise return a copy of the Text,
    // and changing `upper.text` later would not reach the label in the scene.
    auto label = [&](const char* name, Vec4 colour, float fromTop) -> engine::Text& {
        auto& text = gl.scene.createObject(name, &canvas.transform()).addComponent<engine::Text>();
        text.text = "8888";
        text.fontSize = 40.0f;
        text.size = {120.0f, 50.0f};
        text.alignment = engine::TextAlignment::Left;
        text.color = colour;
        text.anchored = true;
        text.anchor = {0.0f, 1.0f};
        text.anchorOffset = {70.0f, -fromTop};
        return text;
    };
    engine::Text& upper = label("Upper", Vec4(1.0f, 1.0f, 0.0f, 1.0f), 35.0f);
    // Created between the two labels, so a renderer that ended its batch at a change from text to
    // shape would need three draws.
    auto& panel = gl.scene.createObject("Panel", &canvas.transform()).addComponent<engine::Image>();
    panel.anchored = true;
    panel.anchor = {0.5f, 0.0f};
    panel.size = {100.0f, 40.0f};
    panel.anchorOffset = {0.0f, 40.0f};
    panel.color = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    label("Lower", Vec4(0.0f, 1.0f, 1.0f, 1.0f), 135.0f);
    gl.frame();
    gl.keep("labels");
    EXPECT_EQ(gl.renderer->lastFrame().drawCalls, 1) << "two labels and a panel between them";
    EXPECT_EQ(gl.renderer->lastFrame().labelPages, 1);
    // Each label shows its own pixels from the page, in its own box.
    const int height = gl.scene.screen().height;
    int yellowAbove = 0, cyanAbove = 0, yellowBelow = 0, cyanBelow = 0;
    for (int y = height - 170; y < height; ++y) {
        for (int x = 10; x <= 130; ++x) {
            const Rgb p = gl.at(x, y);
            const bool yellow = p.r > 128 && p.g > 128 && p.b < 100;
            const bool cyan = p.r < 100 && p.g > 128 && p.b > 128;
            // The upper label reaches down to height - 60 and the lower one, centred at height -
            // 135, up to height - 110. A cut at height - 70 falls in the gap between them.
            const bool above = y >= height - 70;
            (above ? yellowAbove : yellowBelow) += yellow;
            (above ? cyanAbove : cyanBelow) += cyan;
        }
    }
    EXPECT_GT(yellowAbove, 200);
    EXPECT_GT(cyanBelow, 200);
    // Zero only if neither label shows the other's colour in its box, as would happen if they read
    // each other's place on the page.
    EXPECT_EQ(cyanAbove + yellowBelow, 0);
    // A label that changes every frame (a clock) takes the room its old texts give back.
    for (int i = 0; i < 300; ++i) {
        // Runs from "1000" to "1299", a new text on each of the 300 frames but always four digits
        // long.
        upper.text = std::to_string(1000 + i);
        gl.frame();
    }
    EXPECT_EQ(gl.renderer->lastFrame().labelPages, 1);
    EXPECT_EQ(gl.renderer->lastFrame().drawCalls, 1);
}

// The reference size is double the screen in both directions, so the layout is halved. The checks
// ask both contains() and the drawn pixels, which must agree on the halved rectangle.
TEST(GlRendererOverlay, CanvasWithAReferenceSizeScalesItsLayoutWhereItIsDrawnAndHit) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    engine::GameObject& canvas = gl.scene.createObject("Canvas");
    // Laid out for a screen twice as large as this one in both directions.
    canvas.addComponent<engine::Canvas>().referenceResolution = {2.0f * GlTestContext::kWidth,
                                                                 2.0f * GlTestContext::kHeight};
    engine::GameObject& panel = gl.scene.createObject("Panel", &canvas.transform());
    auto& image = panel.addComponent<engine::Image>();
    image.size = {120.0f, 80.0f};
    image.color = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    image.anchored = true;
    image.anchor = {0.0f, 1.0f};
    image.anchorOffset = {100.0f, -100.0f};
    gl.frame();
    // Centre at (50, height - 50) and 60 x 40 pixels on this screen.
    const int top = gl.scene.screen().height;
    EXPECT_TRUE(image.contains({50.0f, top - 50.0f}));
    // Just below the scaled panel, whose rows run from top - 70 to top - 30. Unscaled it would
    // span columns 40 to 160 and rows top - 140 to top - 60 and would contain this point, so the
    // check tells the two layouts apart.
    EXPECT_FALSE(image.contains({50.0f, top - 75.0f}));
    EXPECT_TRUE(near(gl.at(50, top - 50), image.color));
    EXPECT_TRUE(near(gl.at(22, top - 32), image.color));
    EXPECT_FALSE(near(gl.at(50, top - 75), image.color));
    EXPECT_FALSE(near(gl.at(85, top - 50), image.color));
}

// The text is far wider than the field, so it has to be cut at the box and also shifted so that
// its end is what shows.
TEST(GlRendererOverlay, LongTextInAFieldStaysInsideItWithItsEndInView) {
    GlTestContext gl;
    SKIP_WITHOUT_GL(gl);
    engine::GameObject& canvas = gl.scene.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& name = gl.scene.createObject("Name", &canvas.transform());
    name.transform().setPosition({135.0f, 240.0f, 0.0f});
    auto& field = name.addComponent<engine::InputField>();
    field.size = {160.0f, 40.0f};
    field.setText("WWWWWWWWWWWWWWWWWWWWWWWW");
    gl.frame();
    gl.keep("field");
    // Dark ink on the white field: none of it beyond the field's box, some near its right end.
    int outside = 0, nearEnd = 0;
    for (int y = 0; y < gl.scene.screen().height; ++y) {
        for (int x = 0; x < gl.scene.screen().width; ++x) {
            const Rgb p = gl.at(x, y);
            // Passes over the white of the field. The background sums to only 26 + 31 + 41 = 98
            // and gets through, which is why it is told apart by colour below.
            if (brightness(p) > 200)
                continue;
            // The field spans columns 55 to 215 and rows 220 to 260; the limits add 4 pixels on
            // each side.
            const bool inField = x >= 51 && x <= 219 && y >= 216 && y <= 264;  // and its rim
            const bool background = near(p, Vec4(0.1f, 0.12f, 0.16f, 1.0f), 3);
            outside += !inField && !background;
            // Ink in the last 30 columns of the field. Text shown from its start and cut short of
            // the right end would leave this count low.
            nearEnd += inField && x > 185 && !background;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(nearEnd, 20);
}

TEST(GlRendererOverlay, ShadersBuildForOpenGlEsToo) {
    GlTestContext es(true);
    SKIP_WITHOUT_GL(es);
    // Asking for OpenGL ES does not ensure getting it, so the window is asked what it has;
    // otherwise the test would pass on desktop OpenGL and prove nothing about the ES shaders.
    if (!es.window->gles())
        GTEST_SKIP() << "this driver makes no OpenGL ES 3.0 context";
    TableScene table(es.scene);
    es.frame();
    // 40 rows below the middle, because the ball is active here and covers the middle itself.
    const Rgb middle = es.at(GlTestContext::kWidth / 2, GlTestContext::kHeight / 2 - 40);
    EXPECT_GT(middle.g, middle.r + 60);
}

/// Pixels along the slanted outline of a flat-lit slab that are neither the background nor the
/// slab's top: the blends that anti-aliasing leaves on an edge.
int blendedEdgePixels(GlTestContext& context) {
    // Builds its own camera and slab, so it needs a context whose scene is still empty; the test
    // below makes a new one for each call.
    engine::GameObject& camera = context.scene.createObject("Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({0.0f, 2.0f, 0.0f});
    // Pitched by 90 degrees to look straight down, so the slab's top is seen square on and its
    // outline stands against the background.
    camera.transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
    camera.addComponent<engine::Camera>().background = kBackground;
    engine::GameObject& slab = context.scene.createObject("Slab");
    slab.transform().setLocalScale({0.8f, 0.01f, 0.8f});
    // Turned by 20 degrees so that the edges cut across the pixel grid. Edges along the rows and
    // columns could fall on pixel borders and leave nothing to blend.
    slab.transform().setLocalEulerAngles({0.0f, 20.0f, 0.0f});
    auto& look = slab.addComponent<engine::MeshRenderer>();
    look.material.color = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    // Without a highlight the top keeps one even colour, and the single sample from the middle can
    // stand for the whole of it.
    look.material.specular = 0.0f;
    context.frame();
    const Rgb top = context.at(GlTestContext::kWidth / 2, GlTestContext::kHeight / 2);
    const Rgb sky{51, 77, 102};
    auto close = [](Rgb a, Rgb b) {
        // Allows 6 steps summed over the three channels, enough for rounding but far less than the
        // distance from the slab's white to the background.
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 6;
    };
    int blended = 0;
    for (int y = 0; y < GlTestContext::kHeight; ++y)
        for (int x = 0; x < GlTestContext::kWidth; ++x) {
            const Rgb p = context.at(x, y);
            blended += !close(p, top) && !close(p, sky);
        }
    return blended;
}

TEST(GlRendererMultisampling, EdgesAreBlendedAndTheFrameReadsBack) {
    // The read-back resolves a multisampled framebuffer, on OpenGL and on OpenGL ES, and the
    // edges it gives are softened where a single-sampled frame's are hard steps.
    for (const bool gles : {false, true}) {
        GlTestContext plain(gles, 0);
        SKIP_WITHOUT_GL(plain);
        // The first lap, desktop OpenGL, has been checked by then, so a driver without ES ends the
        // loop and keeps that result.
        if (gles && !plain.window->gles())
            continue;
        const int hard = blendedEdgePixels(plain);
        GlTestContext smooth(gles, 4);
        ASSERT_TRUE(smooth.ready()) << smooth.error;
        // A driver may grant fewer samples than the 4 asked for, and below 2 there is nothing to
        // resolve. The skip leaves the whole test, including a lap still to come.
        if (smooth.window->samples() < 2)
            GTEST_SKIP() << "this driver gives no multisampled window";
        const int soft = blendedEdgePixels(smooth);
        // The two limits are far apart on purpose: a few stray pixels are allowed on hard edges,
        // while blending along four slanted sides gives hundreds.
        EXPECT_LE(hard, 8) << (gles ? "OpenGL ES" : "OpenGL");
        EXPECT_GT(soft, 200) << (gles ? "OpenGL ES" : "OpenGL");
    }
}

}  // namespace
}  // namespace enginetest
