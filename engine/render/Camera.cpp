/*
 * Turns screen pixels into world rays and world points back into pixels, and builds the view and
 * projection matrices for drawing. Both conversions share one model: the tangent of half the
 * vertical field of view sets the height seen at depth 1, the aspect stretches it across, and the
 * object's position and rotation place it in the world. Nothing is cached, so a new pose or field
 * of view counts from the next call.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/PortableMath.h"
#include "engine/core/Scene.h"

namespace engine {

Camera* Camera::main(const Scene& scene) {
    Camera* fallback = nullptr;
    for (Camera* camera : scene.findObjectsOfType<Camera>()) {
        if (!camera->enabled())
            continue;
        if (camera->gameObject().compareTag("MainCamera"))
            return camera;
        if (!fallback)
            fallback = camera;
    }
    return fallback;
}

Ray Camera::screenPointToRay(Vec2 screenPoint) const {
    const Screen& screen = scene().screen();
    return screenPointToRay(
        screenPoint, Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
}

Ray Camera::screenPointToRay(Vec2 screenPoint, Vec2 screenSize) const {
    // A touch becomes a ray that play follows: the game's own tangent, the same on every build.
    const float tanHalf = portable::tan(fieldOfView * 0.5f * kDegToRad);
    const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
    // Pixels become -1..1: on a screen 200 wide, x = 150 gives 0.5. A screen without size gives 0,
    // the centre, instead of dividing by zero.
    const float ndcX = screenSize.x > 0.0f ? screenPoint.x / screenSize.x * 2.0f - 1.0f : 0.0f;
    const float ndcY = screenSize.y > 0.0f ? screenPoint.y / screenSize.y * 2.0f - 1.0f : 0.0f;
    const Vec3 local(ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f);
    const Transform& t = transform();
    Ray ray;
    // Since local.z is 1, scaling by nearClip starts the ray on the near plane, not at the eye.
    ray.origin = t.position() + t.rotation() * (local * nearClip);
    ray.direction = glm::normalize(t.rotation() * local);
    return ray;
}

Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    const Transform& t = transform();
    const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    const float tanHalf = portable::tan(fieldOfView * 0.5f * kDegToRad);
    const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
    // A point level with the camera has no projection, so check z before using x and y.
    if (std::fabs(local.z) < 1e-6f)
        return {0.0f, 0.0f, local.z};
    const float ndcX = local.x / (local.z * tanHalf * aspect);
    const float ndcY = local.y / (local.z * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * screenSize.x, (ndcY + 1.0f) * 0.5f * screenSize.y, local.z};
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Mat4 cameraToWorld =
        glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Drawing only: the C library's tangent is fine here.
    return glm::perspective(fieldOfView * kDegToRad, aspect, nearClip, farClip);
}

}  // namespace engine
