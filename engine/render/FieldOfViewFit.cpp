#include "engine/render/FieldOfViewFit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"

namespace engine {

void FieldOfViewFit::awake() {
    position_ = transform().position();
    rotation_ = transform().rotation();
}

float FieldOfViewFit::fieldOfViewFor(const Screen& screen) const {
    if (screen.width <= 0 || screen.height <= 0)
        return maxFieldOfView;
    const float height = static_cast<float>(screen.height);
    const float aspect = static_cast<float>(screen.width) / height;
    const float pixelsPerDp = screen.pixelsPerDp();
    // The lowest and highest heights on screen the points may reach, -1..1 from bottom to top.
    const float lowest = -1.0f + 2.0f * bottomMarginDp * pixelsPerDp / height;
    const float highest = 1.0f - 2.0f * topMarginDp * pixelsPerDp / height;
    const float widest = 1.0f - 2.0f * std::clamp(sideMargin, 0.0f, 0.49f);
    if (lowest >= 0.0f || highest <= 0.0f)
        return maxFieldOfView;

    // A point at camera coordinates (x, y, z) lands at x / (z t aspect) across and y / (z t)
    // up, t being the tangent of half the view: each point asks for the least t that keeps it
    // inside, and the view takes the largest of those.
    const Quat toCamera = glm::inverse(rotation_);
    float tangent = portable::tan(0.5f * minFieldOfView * kDegToRad);
    for (const Vec3& point : points) {
        const Vec3 local = toCamera * (point - position_);
        if (local.z <= 1e-4f)
            return maxFieldOfView;  // beside or behind the camera: no view shows it
        tangent = std::max(tangent, std::fabs(local.x) / (local.z * aspect * widest));
        if (local.y < 0.0f)
            tangent = std::max(tangent, local.y / (local.z * lowest));
        else
            tangent = std::max(tangent, local.y / (local.z * highest));
    }
    const float degrees = 2.0f * portable::atan(tangent) / kDegToRad;
    return std::clamp(degrees, minFieldOfView, maxFieldOfView);
}

void FieldOfViewFit::fit() {
    if (Camera* camera = getComponent<Camera>())
        camera->fieldOfView = fieldOfViewFor(scene().screen());
}

}  // namespace engine
