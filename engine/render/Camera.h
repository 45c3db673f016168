#pragma once
// A perspective camera. It looks along its object's +z with +x to the right and +y up on the
// screen; screen points are pixels from the bottom left corner. The projection lives here
// without GL, so that headless runs and tests cast rays through the screen exactly as the
// window draws it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace engine {

class Scene;

class Camera : public Component {
  public:
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    /// Near and far clipping distances, world units.
    float nearClip = 0.01f;
    float farClip = 100.0f;
    /// Colour the frame is cleared to (linear RGBA, 0..1).
    Vec4 background{0.1f, 0.12f, 0.16f, 1.0f};

    /// The main camera: the first enabled camera on an active object tagged "MainCamera", else
    /// the first enabled camera; nullptr when there is none.
    static Camera* main(const Scene& scene);

    /// Ray from the camera through `screenPoint` (pixels from the bottom left) of a screen of
    /// `screenSize` pixels.
    Ray screenPointToRay(Vec2 screenPoint, Vec2 screenSize) const;
    /// The same on the camera's scene's screen (scene().screen()).
    Ray screenPointToRay(Vec2 screenPoint) const;
    /// Pixel position (from the bottom left) of a world point, and in z its distance in front
    /// of the camera along its forward axis (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;

    /// View matrix in OpenGL's convention (camera looking down -z). It mirrors z, so triangles
    /// wound counter-clockwise in world space appear clockwise: renderers set the front face
    /// accordingly.
    Mat4 viewMatrix() const;
    /// OpenGL projection for a screen of `aspect` = width / height.
    Mat4 projectionMatrix(float aspect) const;
};

}  // namespace engine
