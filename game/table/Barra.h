#pragma once
// A rod of defending figures: slides along z at its own signed speed, turns back on touching a
// rebound wall ("ReboteMesa"), and speeds up by a fixed factor every few seconds of game time
// until its speed has passed a cap tied to its starting speed. The stored difficulty's profile
// (PerfilDificultad) sets the starting speed and whether the figures tagged
// "atacantedesaparecer" take part; the speed-ups are the tuning the scene gives. Placed
// directly each frame (its body is kinematic); switched off, it stays put and keeps its speed
// and counter.

#include "engine/core/Component.h"

namespace engine {
struct Collision;
}

namespace volandra {

class Barra : public engine::Component {
  public:
    /// Signed speed along z, units per second; the sign is the direction.
    float velocidadBarra = 0.2f;
    /// Factor applied to the speed at each speed-up, dimensionless.
    float multiplicadorBarraCadaXs = 1.05f;
    /// Game time between speed-ups, seconds.
    int segundosParaAumentarVelocidad = 5;
    /// Cap, as a multiple of the starting speed, dimensionless: speed-ups happen while the
    /// speed's size is at most this times the start.
    float multiplicadorMaximo = 2.5f;
    /// Size of the starting speed after the difficulty, units per second.
    float velocidadInicialBarra = 0.0f;
    /// Game time gathered toward the next speed-up, seconds.
    float contadorSegundos = 0.0f;

    /// Tag of the figures removed on easy.
    static constexpr const char* kTagDesaparecer = "atacantedesaparecer";

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace volandra
