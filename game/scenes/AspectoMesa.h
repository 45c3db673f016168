#pragma once
// What the table looks like beyond what it plays with: each rod long enough to pass through both
// side walls wherever it slides, with a bush where it crosses each wall, a rubber bumper outside
// each wall, a handle on one side and an end cap on the other; a goal with posts, a crossbar, a
// dark inside and a net one can see into; the cabinet on its legs and the room's floor under
// it. Everything here only draws: nothing has a collider, so the game plays the same with or
// without it.
//
// Built from the table construyeMesa made (its walls', top's and goal's colliders, its rods and
// their figures), so the dressing follows the table's measurements.

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace volandra {

struct Mesa;

/// Dresses the table `mesa` in `scene`.
void visteMesa(engine::Scene& scene, const Mesa& mesa);

/// How far a rod slides to either side of its middle before its outer figure meets a side wall
/// `mitadAncho` world units from the table's middle line: the reach its handle and bumpers are
/// laid out for, world units (0 when the figures already fill the width).
float recorridoBarra(const engine::GameObject& barra, float mitadAncho);

}  // namespace volandra
