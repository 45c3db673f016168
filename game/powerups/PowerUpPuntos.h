#pragma once
// The points box: worth one value drawn from its list when it is made, shown on its label as
// "+" and the value, and added to the score (with the score's pop-up) when a ball hits it.

#include <vector>

#include "game/powerups/CajaPowerUp.h"

namespace engine {
class TextMesh;
}

namespace volandra {

class PowerUpPuntos : public CajaPowerUp {
  public:
    /// The values a points box can be worth; one is drawn per box. An empty list makes a box
    /// worth 0, which it says in the log.
    std::vector<int> puntosPowerUp;
    /// The box's label, looked up at start on the box or its children; may be absent.
    engine::TextMesh* textoComponente = nullptr;
    /// The value drawn for this box: the points it adds and the number on its label.
    int puntosAgregar = 0;

    PowerUpPuntos() = default;
    PowerUpPuntos(const PowerUpPuntos&) = default;

    int PuntosQueDa() const override { return puntosAgregar; }

  protected:
    void IniciaCaja() override;
    void AplicaEfecto() override;
};

}  // namespace volandra
