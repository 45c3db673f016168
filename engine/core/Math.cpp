#include "engine/core/Math.h"

#include <cmath>

#include "engine/core/PortableMath.h"

namespace engine {

namespace {
float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    if (wrapped >= 360.0f)
        wrapped -= 360.0f;
    return wrapped;
}
}  // namespace

Vec3 rotationToEuler(Quat q) {
    // With R = Ry * Rx * Rz, the matrix's third column is R * (0,0,1) = (sy cx, -sx, cy cx)
    // and its second row gives (cx sz, cx cz) -- the usual decomposition of that order.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sinX = -m[2][1];
    float x, y, z;
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: y and z turn about the same axis; put it all in y.
        x = sinX > 0.0f ? 90.0f : -90.0f;
        y = portable::atan2(-m[0][2], m[0][0]) * kRadToDeg;
        z = 0.0f;
    } else {
        x = portable::asin(sinX) * kRadToDeg;
        y = portable::atan2(m[2][0], m[2][2]) * kRadToDeg;
        z = portable::atan2(m[0][1], m[1][1]) * kRadToDeg;
    }
    return {wrapDegrees(x), wrapDegrees(y), wrapDegrees(z)};
}

float moveTowards(float value, float target, float maxDelta) {
    if (std::fabs(target - value) <= maxDelta)
        return target;
    return value + (target > value ? maxDelta : -maxDelta);
}

}  // namespace engine
