#pragma once
// What the power-ups did, written to the run's trace as {"kind":"powerup","event":…} lines, so
// that a headless run shows every box made, hit and expired and every effect started and
// ended. Nothing is written when the scene has no trace.

#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace volandra {

/// Records `evento` ("spawn", "hit", "expire", "rotate", "unrotate", "extra_balls") with
/// `campos` (an object) added. A hit carries the box, the ball and the ball's parent, and the
/// points and seconds the box gave.
void TrazaPowerUp(engine::Scene& scene, const std::string& evento,
                  nlohmann::json campos = nlohmann::json::object());

/// `objeto`'s world position as a JSON array [x, y, z].
nlohmann::json PosicionTraza(const engine::GameObject& objeto);

}  // namespace volandra
