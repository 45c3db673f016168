#pragma once
// The rotated-players box: has the spawner turn its rod of figures a quarter turn and freeze it
// for a while, and adds a fixed number of points (with the score's pop-up). Its template is
// tagged "powerupgiro", so that no second one is made while the turn lasts.

#include "game/powerups/CajaPowerUp.h"

namespace volandra {

class PowerUpJugadorRotado : public CajaPowerUp {
  public:
    /// Points added at the hit.
    int puntosPowerUp = 50;

    PowerUpJugadorRotado() = default;
    PowerUpJugadorRotado(const PowerUpJugadorRotado&) = default;

    int PuntosQueDa() const override { return puntosPowerUp; }

  protected:
    void AplicaEfecto() override;
};

}  // namespace volandra
