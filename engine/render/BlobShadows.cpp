/*
 * Works out one disc for each shadow caster from world-space bounding boxes, without touching the
 * graphics API. Renderers are first split into casters and receivers; each caster then picks the
 * highest receiver under its centre, and its height above that surface sets the disc's size,
 * darkness and shift.
 */
#include "engine/render/BlobShadows.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

struct Receiver {
    const MeshRenderer* renderer;
    Vec3 min, max;
};

Mat4 meshToWorld(const MeshRenderer& renderer) {
    return renderer.transform().localToWorld() * glm::translate(Mat4(1.0f), renderer.meshOffset) *
           glm::scale(Mat4(1.0f), renderer.meshScale);
}

// Takes the world box around the eight transformed corners of a unit cube. The bits of i pick the
// signs: 5 gives +x, -y, +z. A rotated mesh therefore gets a box larger than itself.
Receiver bounds(const MeshRenderer& renderer) {
    const Mat4 m = meshToWorld(renderer);
    Receiver r{&renderer, Vec3(1e30f), Vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        const Vec3 world = Vec3(m * Vec4(corner, 1.0f));
        r.min = glm::min(r.min, world);
        r.max = glm::max(r.max, world);
    }
    return r;
}

}  // namespace

std::vector<BlobShadow> findBlobShadows(const Scene& scene, Vec3 towardLight) {
    std::vector<Receiver> receivers;
    std::vector<const MeshRenderer*> casters;
    for (const MeshRenderer* renderer : scene.findObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled())
            continue;
        // A caster is never a receiver, so it can't shadow itself or take another's shadow.
        if (renderer->castsShadow)
            casters.push_back(renderer);
        else if (renderer->shape == MeshShape::Box || renderer->shape == MeshShape::Quad)
            receivers.push_back(bounds(*renderer));
    }
    std::vector<BlobShadow> shadows;
    if (casters.empty() || receivers.empty())
        return shadows;
    // The floor limits how far a low light can push a shadow, and avoids dividing by zero.
    const float lightHeight = std::max(towardLight.y, 0.2f);
    for (const MeshRenderer* caster : casters) {
        const Receiver extent = bounds(*caster);
        const Vec3 centre = (extent.min + extent.max) * 0.5f;
        const float bottom = extent.min.y;
        const Receiver* below = nullptr;
        for (const Receiver& r : receivers) {
            // The small tolerance keeps a surface that the caster rests on, or barely sinks into,
            // as a candidate.
            if (centre.x < r.min.x || centre.x > r.max.x || centre.z < r.min.z ||
                centre.z > r.max.z || r.max.y > bottom + 1e-3f) {
                continue;
            }
            if (!below || r.max.y > below->max.y)
                below = &r;
        }
        if (!below)
            continue;
        const float footprint =
            0.5f * std::max(extent.max.x - extent.min.x, extent.max.z - extent.min.z);
        const float lift = std::max(0.0f, bottom - below->max.y);
        // A caster fading out (its colour's alpha) takes its shadow with it.
        const float fade = std::clamp(1.0f - lift / (footprint * 6.0f + 1e-4f), 0.0f, 1.0f) *
                           std::clamp(caster->material.color.a, 0.0f, 1.0f);
        if (fade <= 0.0f)
            continue;
        // Half the caster's height out along the light's slant, away from the light.
        const float reach = (centre.y - below->max.y) / lightHeight * 0.5f;
        const Vec3 slant(-towardLight.x * reach, 0.0f, -towardLight.z * reach);
        // For an opaque caster with footprint 0.5 and lift 1.5, fade is 1 - 1.5 / 3 = 0.5, giving
        // opacity 0.3 and radius 0.5 * (1.2 + 0.75) = 0.975. At a lift of six footprints the
        // shadow is gone.
        shadows.push_back({Vec3(centre.x, below->max.y, centre.z) + slant,
                           footprint * (1.2f + lift / (footprint + 1e-4f) * 0.25f), 0.6f * fade});
    }
    return shadows;
}

}  // namespace engine
