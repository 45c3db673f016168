#pragma once
// The free-flight camera as the game fits it to its table: speeds for a table about a unit and
// a half long, and the switch that puts one on the main camera of every scene (the window's
// --free-camera).

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace volandra {

class FreeflightCamera;

/// Flying speeds over the table, units per second: its length in about two seconds, or in
/// half a second with Left Shift.
inline constexpr float kVelocidadCamaraLibre = 0.6f;
inline constexpr float kVelocidadRapidaCamaraLibre = 2.4f;

/// The free-flight camera of `camara`, added with the table's speeds when it has none.
FreeflightCamera& AnadeCamaraLibre(engine::GameObject& camara);

/// From now on, on every frame, the main camera of whatever scene is loaded carries a
/// free-flight camera (added at the input stage of the scene's first frame, so it starts on
/// that frame).
void ActivaCamaraLibre(engine::Scene& scene);

}  // namespace volandra
