/*
 * Ages the trail's points, drops the expired ones and adds the object's present position once it
 * is far enough from the newest point.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// Copies the settings but leaves points_ empty.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Component(other),
      lifetime(other.lifetime),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      color(other.color),
      minVertexDistance(other.minVertexDistance) {}

void TrailRenderer::update() {
    const float dt = time().dt();
    for (Point& point : points_)
        point.age += dt;
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [this](const Point& p) { return p.age >= lifetime; }),
                  points_.end());
    // Measured after expiry, so an object at rest whose points have all run out gets a fresh one.
    const Vec3 here = transform().position();
    if (points_.empty() || distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, 0.0f});
}

}  // namespace engine
