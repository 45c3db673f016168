#pragma once
// The pieces that the match "Juego" and the lesson "Ayuda" build alike around the table: the
// background music, the main camera at the table's framing (with its end-of-match move), the
// screen overlay with the score and the clock, and the match controller bound to them.

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace volandra {

class MotorJuegos;
struct Mesa;

/// The dark of the plates under the overlay's labels (the score, the clock, the lesson's
/// caption): they read over the table, the goal's white net and the fireworks alike.
inline const engine::Vec4 kColorPlaca{0.04f, 0.04f, 0.08f, 0.55f};

/// The overlay tagged "canvas" and the objects that carry the score keeper and the clock.
struct Marcadores {
    engine::GameObject* canvas;
    engine::GameObject* marcador;
    engine::GameObject* reloj;
};

/// Background music: the source does not start by itself; the match controller starts it, so
/// that a copy thrown away on a reload never sounds. Made before the match controller.
void creaMusica(engine::Scene& scene);
/// The main camera framing `mesa`, with the animation that the end of a match starts.
engine::GameObject& creaCamara(engine::Scene& scene, const Mesa& mesa);
/// The overlay tagged "canvas" with the score (upper left) and the clock (upper right), each on a
/// dark plate that keeps it legible over fireworks, and their pop-up label templates, laid out
/// for a 1080 x 1920 screen.
Marcadores creaPantalla(engine::Scene& scene);
/// The match controller, bound to `marcadores`, with `segundos` on the clock at the start and
/// the whistle.
MotorJuegos& creaMotorJuegos(engine::Scene& scene, const Marcadores& marcadores, int segundos);

}  // namespace volandra
