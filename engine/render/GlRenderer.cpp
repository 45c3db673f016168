#include "engine/render/GlRenderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/BlobShadows.h"
#include "engine/render/Camera.h"
#include "engine/render/FlatBatch.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UnitMeshes.h"

namespace engine {

namespace {

/// The default clear colour when no camera draws the world.
constexpr Vec4 kNoCameraBackground{0.1f, 0.12f, 0.16f, 1.0f};

// The mesh's own scale applies first, then the offset, then the object's transform, so meshOffset
// is in the object's local units and is not multiplied by meshScale.
Mat4 meshToWorld(const MeshRenderer& renderer) {
    return renderer.transform().localToWorld() * glm::translate(Mat4(1.0f), renderer.meshOffset) *
           glm::scale(Mat4(1.0f), renderer.meshScale);
}

/// Mesh cache keys: one per plain shape, and capsules by their stretch in hundredths; a
/// low-detail round mesh's key is its fine key moved by kLowDetailKey. Boxes and quads have one
/// tessellation, so one key (and their copies one batch) whatever their detail.
constexpr int kLowDetailKey = 1 << 20;
int meshKey(const MeshRenderer& renderer) {
    const bool round = renderer.shape != MeshShape::Box && renderer.shape != MeshShape::Quad;
    const int offset = renderer.lowDetail && round ? kLowDetailKey : 0;
    if (renderer.shape != MeshShape::Capsule)
        return -1 - static_cast<int>(renderer.shape) - offset;
    return capsuleStretchHundredths(renderer) + offset;
}

// The seed comes from the name, so it stays the same from frame to frame, and objects of the same
// name share it. std::hash promises equal results only within one run of the program.
std::uint32_t seedOf(const GameObject& object) {
    return static_cast<std::uint32_t>(std::hash<std::string>{}(object.name()));
}

// Transforms on the CPU and unrolls the index list into separate triangles, so shapes with
// different transforms can share a batch. Indices left over after the last full triangle are
// ignored.
void pushTransformed(FlatBatch& batch, const MeshData& mesh, const Mat4& toWorld, Vec4 color,
                     FlatShade shade) {
    // The shade number rides in w, where the flat fragment shader rounds it back to an integer; x,
    // y and z matter to its rounded-panel shade alone.
    const Vec4 shape(0.0f, 0.0f, 0.0f, static_cast<float>(shade));
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        FlatVertex v[3];
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& m = mesh.vertices[mesh.indices[i + k]];
            v[k] = FlatVertex{Vec3(toWorld * Vec4(m.position, 1.0f)), m.uv, color, shape};
        }
        batch.triangle(v[0], v[1], v[2]);
    }
}

/// A trail as a ribbon facing the eye, from its object (full width and colour) back to its
/// oldest point (its end width, clear).
void pushTrail(FlatBatch& batch, const TrailRenderer& trail, Vec3 eye) {
    const auto& points = trail.points();
    // The lifetime is a divisor below, so a trail without one is not drawn.
    if (points.empty() || trail.lifetime <= 0.0f)
        return;
    const Vec4 shape(0.0f, 0.0f, 0.0f, static_cast<float>(FlatShade::Solid));
    // Newest first: the object where it is now, then its points back in time.
    Vec3 previous = trail.transform().position();
    float previousAge = 0.0f;
    // Makes the left and right vertices at one point of the ribbon. f goes from 0 at the object to
    // 1 at the end of the lifetime; the width changes evenly with it, while the opacity falls by
    // the square, so half way along a quarter of the alpha is left.
    auto edge = [&](Vec3 at, Vec3 along, float age, FlatVertex& left, FlatVertex& right) {
        const float f = std::clamp(age / trail.lifetime, 0.0f, 1.0f);
        const float half = 0.5f * (trail.startWidth + (trail.endWidth - trail.startWidth) * f);
        // The cross product lies across the trail and at right angles to the line of sight. It
        // vanishes where the trail runs straight at the eye, and the ribbon is then given no width
        // instead of a division by zero.
        Vec3 side = glm::cross(along, eye - at);
        const float length = glm::length(side);
        side = length > 1e-8f ? side * (half / length) : Vec3(0.0f);
        Vec4 color = trail.color;
        color.a *= (1.0f - f) * (1.0f - f);
        left = FlatVertex{at - side, {0.0f, f}, color, shape};
        right = FlatVertex{at + side, {1.0f, f}, color, shape};
    };
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        const Vec3 along = previous - it->position;
        // Coinciding points give no direction to work out a side from. Since previous is left as
        // it was, the next distinct point still joins on without a gap.
        if (glm::dot(along, along) < 1e-12f)
            continue;
        FlatVertex a0, a1, b0, b1;
        // Both ends take this segment's direction; the shared point is worked out again with the
        // next segment's direction.
        edge(previous, along, previousAge, a0, a1);
        edge(it->position, along, it->age, b0, b1);
        batch.triangle(a0, a1, b1);
        batch.triangle(a0, b1, b0);
        previous = it->position;
        previousAge = it->age;
    }
}

}  // namespace

GlRenderer::GlRenderer(bool gles, std::unique_ptr<OverlayPass> overlay)
    : layouts_(fonts_),
      textures_(fonts_),
      lit_(
          std::make_unique<ShaderProgram>("lit", shaders::kLitVertex, shaders::kLitFragment, gles)),
      batch_(std::make_unique<FlatBatch>(gles, state_)),
      overlay_(std::move(overlay)),
      sceneTarget_(std::make_unique<SceneTarget>(gles)) {
    lit_->use();
    lit_->set("uTexture", 0);
}

GlRenderer::~GlRenderer() {
    // Every layout still held has its texture deleted with the renderer.
    layouts_.clear([this](LabelLayouts::Entry& entry) { textures_.release(entry); });
}

GpuMesh& GlRenderer::meshFor(const MeshRenderer& renderer) {
    const int key = meshKey(renderer);
    auto& slot = meshes_[key];
    if (!slot) {
        state_.forget();  // making it binds its vertex array and buffers
        slot = std::make_unique<GpuMesh>(
            unitMesh(renderer.shape, renderer.lowDetail, capsuleStretchHundredths(renderer)));
    }
    return *slot;
}

void GlRenderer::setCapability(std::uint32_t capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
    ++counts_.stateChanges;
}

void GlRenderer::render(Scene& scene) {
    stats_ = FrameStats{};
    counts_ = DrawCounts{};
    // Whatever was bound since the last frame (by anyone) is not taken on trust.
    state_.forget();
    state_.resetCount();
    glActiveTexture(GL_TEXTURE0 + GlState::kDrawUnit);
    const std::uint64_t uploadsBefore = textures_.uploads();
    const std::uint64_t textureUploadsBefore = meshTextures_.uploads();
    batch_->resetStats();
    driver_.reset();
    const Vec2 screen(static_cast<float>(std::max(1, scene.screen().width)),
                      static_cast<float>(std::max(1, scene.screen().height)));
    const Camera* camera = Camera::main(scene);
    // Only a world is drawn smaller: the overlay alone always has the whole screen.
    const bool scaled = camera && sceneTarget_->begin(static_cast<int>(screen.x),
                                                      static_cast<int>(screen.y), sceneScale_);
    if (!scaled)
        glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    stats_.sceneScale = scaled ? static_cast<float>(sceneTarget_->height()) / screen.y : 1.0f;
    const Vec4 background = camera ? camera->background : kNoCameraBackground;
    glDepthMask(GL_TRUE);
    glClearColor(background.r, background.g, background.b, background.a);
    driver_.time([] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    counts_.stateChanges += 4;  // the active unit, the viewport, the depth mask, the blend function
    // Shapes are drawn from both sides: some objects are mirrored by negative scales, and the
    // camera's view matrix flips the winding anyway.
    setCapability(GL_CULL_FACE, false);

    if (camera) {
        const Mat4 viewProjection =
            camera->projectionMatrix(screen.x / screen.y) * camera->viewMatrix();
        setCapability(GL_DEPTH_TEST, true);
        glDepthFunc(GL_LEQUAL);
        ++counts_.stateChanges;
        setCapability(GL_BLEND, false);
        drawMeshes(scene, *camera, viewProjection);
        drawFlatWorld(scene, *camera, viewProjection, screen);
        if (scaled)
            driver_.time([this] { counts_ += sceneTarget_->present(state_); });
    }

    setCapability(GL_DEPTH_TEST, false);
    setCapability(GL_BLEND, true);
    glDepthMask(GL_TRUE);
    setCapability(GL_POLYGON_OFFSET_FILL, true);  // the flat passes' one setting (drawFlatWorld)
    glPolygonOffset(-2.0f, -4.0f);
    counts_.stateChanges += 2;  // the depth mask and the polygon offset
    if (overlay_) {
        OverlayTools tools{*batch_, layouts_, textures_};
        stats_.controls = overlay_->draw(scene, screen, tools);
    }
    driver_.time([this] {
        layouts_.endFrame([this](LabelLayouts::Entry& entry) { textures_.release(entry); });
        meshTextures_.sweep();
    });
    setCapability(GL_POLYGON_OFFSET_FILL, false);
    counts_ += batch_->counts();
    counts_.stateChanges += state_.stateChanges();
    stats_.drawCalls = counts_.draws;
    stats_.stateChanges = counts_.stateChanges;
    stats_.triangles = counts_.triangles;
    stats_.driverSeconds = driver_.seconds() + batch_->driverSeconds() +
                           textures_.uploadClock().seconds() +
                           meshTextures_.uploadClock().seconds();
    textures_.uploadClock().reset();
    meshTextures_.uploadClock().reset();
    stats_.labelUploads = static_cast<int>(textures_.uploads() - uploadsBefore);
    stats_.textureUploads = static_cast<int>(meshTextures_.uploads() - textureUploadsBefore);
    stats_.texturesHeld = static_cast<int>(meshTextures_.size());
    stats_.labelPages = textures_.pages();
}

GlRenderer::MeshDraw GlRenderer::prepare(const MeshRenderer& renderer) {
    MeshDraw draw;
    MeshInstance& instance = draw.instance;
    instance.model = meshToWorld(renderer);
    instance.normalMatrix = glm::mat3(glm::transpose(glm::inverse(instance.model)));
    const Material& material = renderer.material;
    instance.color = material.color;
    instance.objectSize = glm::abs(renderer.transform().lossyScale() * renderer.meshScale);
    instance.highlight = Vec2(material.specular, std::max(material.shininess, 1.0f));
    instance.mapping = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    if (material.texture) {
        draw.texture = meshTextures_.nameFor(material.texture);
        const Vec2 repeat = glm::max(material.repeatSize, Vec2(1e-6f));
        instance.mapping = Vec4(static_cast<float>(1 + static_cast<int>(material.mapping)),
                                material.texture->wrap() == Texture::Wrap::Clamp ? 1.0f : 0.0f,
                                repeat.x, repeat.y);
    }
    draw.mesh = &meshFor(renderer);
    return draw;
}

void GlRenderer::issue(const std::vector<MeshDraw>& draws, bool anyOrder) {
    // Each draw joins a batch of copies: the first batch it can be drawn with (any order), or
    // the last one (the order given), else a new one.
    order_.clear();
    batches_.clear();
    for (int i = 0; i < static_cast<int>(draws.size()); ++i) {
        const MeshDraw& draw = draws[static_cast<std::size_t>(i)];
        int batch = -1;
        if (anyOrder) {
            for (int b = 0; b < static_cast<int>(batches_.size()) && batch < 0; ++b) {
                if (batches_[static_cast<std::size_t>(b)].take(draw))
                    batch = b;
            }
        } else if (!batches_.empty() && batches_.back().take(draw)) {
            batch = static_cast<int>(batches_.size()) - 1;
        }
        if (batch < 0) {
            batch = static_cast<int>(batches_.size());
            batches_.push_back({draw.mesh, draw.texture});
        }
        order_.emplace_back(batch, i);
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The draws are the driver's work: the whole list goes in one timed stretch, which also
    // keeps the timer's own cost (two system calls) from being paid per batch.
    driver_.time([&] {
        for (std::size_t at = 0; at < order_.size();) {
            const int batch = order_[at].first;
            instances_.clear();
            for (; at < order_.size() && order_[at].first == batch; ++at)
                instances_.push_back(draws[static_cast<std::size_t>(order_[at].second)].instance);
            const MeshBatch& b = batches_[static_cast<std::size_t>(batch)];
            // Copies without a texture sample none; when none of the batch has one, the plain
            // texture is bound, which needs no fragment code of its own (GlTextures).
            state_.bindTexture(b.texture ? b.texture : meshTextures_.plainName());
            b.mesh->drawInstances(state_, instances_.data(), instances_.size());
            ++counts_.draws;
            counts_.triangles +=
                static_cast<long long>(b.mesh->indexCount() / 3 * instances_.size());
        }
    });
    stats_.meshes += static_cast<int>(draws.size());
}

void GlRenderer::drawMeshes(Scene& scene, const Camera& camera, const Mat4& viewProjection) {
    state_.useProgram(lit_->id());
    lit_->set("uViewProjection", viewProjection);
    lit_->set("uLightDirection", towardLight);
    lit_->set("uCameraPosition", camera.transform().position());
    seeThrough_.clear();
    draws_.clear();
    for (const MeshRenderer* renderer : scene.findObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled())
            continue;
        if (renderer->material.seeThrough())
            seeThrough_.push_back(renderer);
        else
            draws_.push_back(prepare(*renderer));
    }
    issue(draws_, true);
}

namespace {

/// A sprite's picture space (unit shape, base at the origin, length along +z) to world space.
/// The lead and the fixed length are taken along the object's world z direction, whatever
/// the scale along it (zero included).
Mat4 spriteToWorld(const SpriteRenderer& sprite) {
    const Mat4 localToWorld = sprite.transform().localToWorld();
    // Without a lead or a fixed length, the size just scales the unit shape: size.x across it and
    // size.y along z.
    if (sprite.lead == 0.0f && sprite.fixedLength == 0.0f)
        return localToWorld * glm::scale(Mat4(1.0f), Vec3(sprite.size.x, 1.0f, sprite.size.y));
    const Vec3 scaledZ = Vec3(localToWorld[2]);
    // Taken from the rotation, because a scale of zero along z would leave the scaled axis without
    // a direction.
    const Vec3 along = sprite.transform().rotation() * Vec3(0.0f, 0.0f, 1.0f);
    // The fixed part ignores the object's scale: a fixed length of 0.5, a size.y of 2 and a z
    // scale of 3 make 6.5.
    const float length = sprite.fixedLength + sprite.size.y * glm::length(scaledZ);
    Mat4 toWorld(1.0f);
    toWorld[0] = localToWorld[0] * sprite.size.x;
    toWorld[1] = localToWorld[1];
    toWorld[2] = Vec4(along * length, 0.0f);
    toWorld[3] = localToWorld[3] + Vec4(along * sprite.lead, 0.0f);
    return toWorld;
}

}  // namespace

void GlRenderer::drawFlatWorld(Scene& scene, const Camera& camera, const Mat4& viewProjection,
                               Vec2 screenSize) {
    setCapability(GL_BLEND, true);
    glDepthMask(GL_FALSE);
    ++counts_.stateChanges;
    // Shadows and sprites lie on surfaces: pull them towards the camera so they win the depth
    // test against the surface they lie on. Every flat pass keeps this same offset (particles
    // and 3D text face the camera, so theirs is a few steps of depth resolution; the overlay
    // has no depth test): a software driver builds its triangle setup code per offset, and one
    // setting spares it a build on the first frame.
    setCapability(GL_POLYGON_OFFSET_FILL, true);
    glPolygonOffset(-2.0f, -4.0f);
    ++counts_.stateChanges;
    batch_->begin(viewProjection);
    batch_->setTexture(0);
    for (const BlobShadow& shadow : findBlobShadows(scene, towardLight)) {
        const Vec3 c = shadow.centre;
        const float r = shadow.radius;
        batch_->quad(c + Vec3(-r, 0, -r), c + Vec3(r, 0, -r), c + Vec3(r, 0, r), c + Vec3(-r, 0, r),
                     Vec4(0.0f, 0.0f, 0.0f, shadow.opacity), FlatShade::Blob);
        ++stats_.shadows;
    }
    static const MeshData kQuad = MeshData::quad();
    static const MeshData kArrow = MeshData::arrow();
    std::vector<SpriteRenderer*> sprites = scene.findObjectsOfType<SpriteRenderer>();
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) {
                         return a->sortingOrder < b->sortingOrder;
                     });
    for (const SpriteRenderer* sprite : sprites) {
        if (!sprite->enabled())
            continue;
        const Mat4 toWorld = spriteToWorld(*sprite);
        switch (sprite->shape) {
            case SpriteShape::Quad:
                pushTransformed(*batch_, kQuad, toWorld, sprite->color, FlatShade::Solid);
                break;
            case SpriteShape::Circle:
                pushTransformed(*batch_, kQuad, toWorld, sprite->color, FlatShade::Disc);
                break;
            case SpriteShape::Arrow:
                pushTransformed(*batch_, kArrow, toWorld, sprite->color, FlatShade::Solid);
                break;
        }
        ++stats_.sprites;
    }
    const Vec3 eye = camera.transform().position();
    for (const TrailRenderer* trail : scene.findObjectsOfType<TrailRenderer>()) {
        if (trail->enabled())
            pushTrail(*batch_, *trail, eye);
    }
    batch_->flush();

    if (!seeThrough_.empty()) {
        setCapability(GL_POLYGON_OFFSET_FILL, false);
        std::sort(seeThrough_.begin(), seeThrough_.end(),
                  [&eye](const MeshRenderer* a, const MeshRenderer* b) {
                      return distance(a->transform().position(), eye) >
                             distance(b->transform().position(), eye);
                  });
        draws_.clear();
        for (const MeshRenderer* renderer : seeThrough_)
            draws_.push_back(prepare(*renderer));
        state_.useProgram(lit_->id());
        issue(draws_, false);
        setCapability(GL_POLYGON_OFFSET_FILL, true);
    }

    // Particles and 3D text face the camera.
    const Vec3 right = camera.transform().right();
    const Vec3 up = camera.transform().up();
    batch_->begin(viewProjection);
    batch_->setTexture(0);
    particles_.clear();
    for (const ParticleSystem* system : scene.findObjectsOfType<ParticleSystem>()) {
        if (system->enabled())
            particlesAt(*system, system->transform().position(), seedOf(system->gameObject()),
                        particles_);
    }
    for (const Particle& p : particles_) {
        const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        batch_->quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                     p.color, FlatShade::Disc);
    }
    stats_.particles = static_cast<int>(particles_.size());

    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * kDegToRad);
    for (const TextMesh* label : scene.findObjectsOfType<TextMesh>()) {
        if (!label->enabled() || label->text.empty())
            continue;
        const Vec3 at = label->transform().position();
        const float depth = std::max(
            glm::dot(at - camera.transform().position(), camera.transform().forward()), 1e-3f);
        // Rasterise at about the size it shows on screen, in steps of 4 pixels so a label moving
        // in depth is not laid out again every frame.
        const float pixels = label->characterSize / (2.0f * depth * tanHalf) * screenSize.y;
        const float lineHeight = std::clamp(std::round(pixels / 4.0f) * 4.0f, 12.0f, 160.0f);
        LabelLayouts::Entry& entry = layouts_.layout(label->text, label->color, lineHeight, true,
                                                     false, 0.0f, TextAlign::Center);
        const std::uint32_t texture = textures_.textureFor(entry);
        if (!texture)
            continue;
        const float unitsPerPixel = label->characterSize / lineHeight;
        const Vec3 halfW = right * (std::ceil(entry.layout.boxWidth) * unitsPerPixel * 0.5f);
        const Vec3 halfH = up * (std::ceil(entry.layout.size.y) * unitsPerPixel * 0.5f);
        batch_->setTexture(texture);
        const Vec4 shape(0.0f, 0.0f, 0.0f, static_cast<float>(FlatShade::Texture));
        const float u0 = entry.uvOrigin.x, v0 = entry.uvOrigin.y;
        const float u1 = u0 + entry.uvExtent.x, v1 = v0 + entry.uvExtent.y;
        batch_->quad(FlatVertex{at - halfW + halfH, {u0, v0}, Vec4(1.0f), shape},
                     FlatVertex{at + halfW + halfH, {u1, v0}, Vec4(1.0f), shape},
                     FlatVertex{at + halfW - halfH, {u1, v1}, Vec4(1.0f), shape},
                     FlatVertex{at - halfW - halfH, {u0, v1}, Vec4(1.0f), shape});
        ++stats_.worldTexts;
    }
    batch_->flush();
    glDepthMask(GL_TRUE);
    ++counts_.stateChanges;
}

std::vector<std::uint8_t> GlRenderer::readPixels(int width, int height) const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // Rows are written without padding, as the stride used for the flip below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers > 0) {
        // A multisampled framebuffer cannot be read directly in OpenGL ES: resolve it into a
        // plain one of the same size and format first (the same path on desktop OpenGL).
        GLint redBits = 8, alphaBits = 0;
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_BACK,
                                              GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &redBits);
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_BACK,
                                              GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
        // OpenGL ES resolves samples only between matching formats, so the format is picked from
        // the framebuffer's own bit depths: 8 red bits without alpha give GL_RGB8, 5 red bits give
        // GL_RGB565.
        const GLenum format = redBits <= 5 ? GL_RGB565 : alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
        GLuint resolved = 0, colour = 0;
        glGenFramebuffers(1, &resolved);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        // Moving the draw binding alone leaves the multisampled frame bound as the source of the
        // blit.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colour);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Both bindings go to the default framebuffer, not back to whatever was bound before the
        // call.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &resolved);
    } else {
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // OpenGL's rows run from the bottom; images run from the top.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> row(stride);
    // Rows are swapped in pairs from the outside in; with a height of 5, rows 0 and 4 and rows 1
    // and 3 change places and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = pixels.data() + stride * y;
        std::uint8_t* b = pixels.data() + stride * (height - 1 - y);
        std::copy(a, a + stride, row.data());
        std::copy(b, b + stride, a);
        std::copy(row.data(), row.data() + stride, b);
    }
    return pixels;
}

}  // namespace engine
