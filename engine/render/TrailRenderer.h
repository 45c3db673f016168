#pragma once
// A ribbon left behind a moving object (a rolling ball's streak): the places its object has
// been over the last `lifetime` seconds of game time, drawn facing the camera, widest and most
// opaque at the object and narrowing and fading to nothing at the oldest point. The points are
// taken in update (after the frame's physics), one each frame the object has moved at least
// `minVertexDistance`; a copy starts with no points of its own.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class TrailRenderer : public Component {
  public:
    /// Seconds of game time a point stays.
    float lifetime = 0.25f;
    /// Width at the object and at the oldest point, world units.
    float startWidth = 0.05f;
    float endWidth = 0.0f;
    /// Linear RGBA at the object; the alpha falls to 0 along the trail.
    Vec4 color{1.0f, 1.0f, 1.0f, 0.8f};
    /// How far the object must move before another point is taken, world units.
    float minVertexDistance = 0.004f;

    struct Point {
        Vec3 position;
        /// Game seconds since it was taken.
        float age;
    };

    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& other);
    TrailRenderer& operator=(const TrailRenderer&) = delete;

    void update() override;
    /// The points still alive, oldest first.
    const std::vector<Point>& points() const { return points_; }
    /// Forgets every point (a teleported object starts a fresh trail).
    void clear() { points_.clear(); }

  private:
    std::vector<Point> points_;
};

}  // namespace engine
