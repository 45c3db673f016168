#pragma once
// The table point under the pointer, as the touch pads and their spawner take it: the nearest
// collider met by the ray from the main camera through the pointer, at any distance and on the
// layers that ray casts consider by default, with its x and z clamped to a rectangle of the
// table and its y replaced by a fixed height. No main camera, or a ray that meets nothing,
// gives no point.

#include <optional>

#include "engine/core/Math.h"

namespace engine {
class Scene;
}

namespace volandra {

/// A rectangle of the table (x and z bounds, world units) and the height a point on it takes.
struct RectanguloMesa {
    float limiteXinferior;
    float limiteXsuperior;
    float limiteZinferior;
    float limiteZsuperior;
    float altura;
};

std::optional<engine::Vec3> PuntoBajoPuntero(engine::Scene& scene, const RectanguloMesa& zona);

}  // namespace volandra
