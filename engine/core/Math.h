#pragma once
// Vector and rotation types of the engine, and the Euler-angle convention the game uses.
//
// The world is y-up. Euler angles are in degrees and compose z first, then x, then y:
// rotation = Ry(y) * Rx(x) * Rz(z). A turn of θ about y takes (0, 0, 1) to (sin θ, 0, cos θ);
// "forward" is +z, "right" is +x, "up" is +y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/PortableMath.h"

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

/// The identity rotation.
inline Quat identityRotation() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

/// Rotation of `degrees` about `axis` (any length but zero). glm's own calls the C library's
/// sine and cosine, which differ between builds; this is its formula on the game's own.
inline Quat angleAxis(float degrees, Vec3 axis) {
    const float half = degrees * kDegToRad * 0.5f;
    const float s = portable::sin(half);
    const Vec3 unit = glm::normalize(axis);
    return Quat(portable::cos(half), unit.x * s, unit.y * s, unit.z * s);
}

/// Rotation from Euler angles in degrees, composed z, then x, then y.
inline Quat eulerToRotation(Vec3 degrees) {
    return angleAxis(degrees.y, kUp) * angleAxis(degrees.x, kRight) *
           angleAxis(degrees.z, kForward);
}

/// Euler angles in degrees, each in [0, 360), such that eulerToRotation gives `q` back.
Vec3 rotationToEuler(Quat q);

/// Distance between two points.
inline float distance(Vec3 a, Vec3 b) {
    return glm::length(a - b);
}

/// `value` moved toward `target` by at most `maxDelta`.
float moveTowards(float value, float target, float maxDelta);

/// Linear interpolation with `t` clamped to [0, 1].
inline float lerpClamped(float a, float b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}

}  // namespace engine
