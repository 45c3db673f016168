#pragma once
// The match clock: it holds the seconds left and, once started, counts them down one a second of
// game time, showing them in its label. The last five seconds come red, each with a warning
// sound and a beat of the label's size; at zero it plays the game-over sound, ends the match
// through the match controller and destroys its own object. Seconds can be added (with a pop-up
// label) or taken at any moment.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class Template;
class Text;
}  // namespace engine

namespace volandra {

class CuentaAtras : public engine::Component {
  public:
    /// Played at each tick that shows 5, 4, 3, 2 or 1.
    engine::AudioClipRef sonidoTiempoAcabando;
    /// Played when the time is up.
    engine::AudioClipRef sonidoGameOver;
    /// Template of the pop-up label shown when seconds are added; none means no label.
    const engine::Template* segundosPantalla = nullptr;
    /// The seconds label: the first text label on this object or its children, found at start.
    engine::Text* contadorTexto = nullptr;
    /// Seconds left; may go to zero or below.
    int segundosRestantes = 10;
    /// Game time gathered toward the next tick, seconds.
    float unSegundo = 0.0f;
    /// The time is up and the match has been ended.
    bool nivelAcabado = false;
    /// The clock has been started.
    bool nivelComenzado = false;
    /// The label's own font size, pixels, read at start: the size it beats from and returns to.
    float tamanoTexto = 0.0f;

    CuentaAtras() = default;
    CuentaAtras(const CuentaAtras&) = default;

    /// Finds the label and shows the starting seconds.
    void start() override;
    /// Counts, ticks, warns and ends the match.
    void update() override;
    void onCopied(const engine::CopyMap& map) override;

    /// Sets the seconds left and shows them if the label is known.
    void PonSegundosInicio(int segundos);
    /// Starts the countdown from the next frame.
    void IniciaJuego() { nivelComenzado = true; }
    /// Adds `segundos` and shows a pop-up label; the clock label shows it from its next frame.
    /// Once the time is up nothing is added and no label shows.
    void agregaSegundos(int segundos);
    /// Takes `segundos` away, unclamped and silently; nothing once the time is up.
    void restaSegundos(int segundos) {
        if (!nivelAcabado)
            segundosRestantes -= segundos;
    }

  private:
    void muestra();
    /// Sets the label's size for the beat of the last five seconds.
    void latido();
};

}  // namespace volandra
