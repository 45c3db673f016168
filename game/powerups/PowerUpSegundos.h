#pragma once
// The seconds box: adds a fixed number of points (with the score's pop-up) and then seconds to
// the match clock (with the clock's pop-up) when a ball hits it. Its label shows the seconds.

#include "game/powerups/CajaPowerUp.h"

namespace engine {
class TextMesh;
}

namespace volandra {

class PowerUpSegundos : public CajaPowerUp {
  public:
    /// Points added at the hit.
    int puntosPowerUp = 50;
    /// Seconds added to the clock at the hit, and the number on the label.
    int segundosAgregar = 15;
    /// The box's label, looked up at start on the box or its children; may be absent.
    engine::TextMesh* textoComponente = nullptr;

    PowerUpSegundos() = default;
    PowerUpSegundos(const PowerUpSegundos&) = default;

    int PuntosQueDa() const override { return puntosPowerUp; }
    int SegundosQueDa() const override { return segundosAgregar; }

  protected:
    void IniciaCaja() override;
    void AplicaEfecto() override;
};

}  // namespace volandra
