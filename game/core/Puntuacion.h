#pragma once
// The match score: it holds the score, shows it in its label and, for awards that ask for one,
// shows a short-lived pop-up label ("+" and the points) near the upper left of the screen. In
// demo mode, and once the match is over, every award is ignored.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Template;
class Text;
}  // namespace engine

namespace volandra {

/// Where a pop-up label goes, as fractions of half the screen size from the template's place.
struct DesplazamientoEtiqueta {
    float x;
    float y;
};
/// Points labels go up and to the left, seconds labels up and to the right.
inline constexpr DesplazamientoEtiqueta kDesplazamientoPuntos{-0.81f, 0.72f};
inline constexpr DesplazamientoEtiqueta kDesplazamientoSegundos{0.86f, 0.72f};
/// Lifetime of a pop-up label, seconds of game time.
inline constexpr double kVidaEtiqueta = 2.0;

/// Makes a pop-up label from `plantilla` under the object tagged "canvas", moved by `desplaza`
/// times half the screen size (halved in whole pixels), reading "+" and `numero`, destroyed
/// kVidaEtiqueta seconds later. A label that would meet a control marked ZonaSinEtiquetas goes
/// below it, and one that would meet a label still on screen (of either kind) is stacked
/// beneath it. With `registraPosicion` the new position is logged as
/// "posicion puntos(x, y, z)". Returns the label, or nullptr (with a warning in the log) when
/// there is no template or no overlay.
engine::GameObject* CreaEtiquetaEmergente(engine::Scene& scene, const engine::Template* plantilla,
                                          DesplazamientoEtiqueta desplaza, int numero,
                                          bool registraPosicion);

class Puntuacion : public engine::Component {
  public:
    /// The score label: the first text label on this object or its children, found at start.
    engine::Text* puntuacionTexto = nullptr;
    /// The match score.
    int puntuacion = 0;
    /// Template of the pop-up label shown for an award.
    const engine::Template* puntuacionPantalla = nullptr;
    /// Demo mode: awards are ignored.
    bool modeDemo = false;
    /// The match is over: the score is final and awards are ignored, so that what the screen
    /// shows is what the game-over screen shows.
    bool cerrada = false;

    Puntuacion() = default;
    Puntuacion(const Puntuacion&) = default;

    /// Finds the label and shows the score in it.
    void start() override;
    void onCopied(const engine::CopyMap& map) override;

    /// Adds `puntos` (a negative amount lowers the score) and, with `seMuestra`, shows a pop-up.
    void SumaPuntuacion(int puntos, bool seMuestra);
    /// The score.
    int DamePuntuacion() const { return puntuacion; }
    /// Enters demo mode, for good.
    void ModoDemo() { modeDemo = true; }
    /// Makes the score final, for good (the match controller's end of match).
    void Cierra() { cerrada = true; }
};

}  // namespace volandra
