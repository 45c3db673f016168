#pragma once
// The power-ups of the match "Juego": the spawner object with its four box templates (points,
// seconds, extra balls, rotated players), each with its look, label, explosion and sound; the
// rod it turns and the ball template of the extra balls come from the table.

namespace engine {
class Scene;
}

namespace volandra {

struct Mesa;
class GeneradorPowerUps;

/// Values the match gives its power-ups, chosen for play.
namespace powerups {
/// What a points box can be worth: one goal's worth on average, from under to twice it.
inline constexpr int kValoresPuntos[] = {50, 100, 150, 200};
/// What a seconds box adds to the clock: a few shots' worth. At the default 15 the boxes alone,
/// which a steady player hits one after another, kept a match going for over four minutes.
inline constexpr int kSegundosCaja = 5;
/// How long the turned rod stays turned and frozen, seconds of game time: long enough to see
/// and to take a shot or two through the gap.
inline constexpr float kSegundosGiro = 6.0f;
}  // namespace powerups

/// Builds the spawner and its templates into `scene`, on the table `mesa`.
GeneradorPowerUps& construyePowerUps(engine::Scene& scene, const Mesa& mesa);

}  // namespace volandra
