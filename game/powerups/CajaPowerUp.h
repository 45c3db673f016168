#pragma once
// What every power-up box shares: its lifetime on the field and what happens when a ball runs
// into it. A box made by the power-up spawner waits; the first body on the layer "Bola" that
// starts touching it gets the box's effect, its sound and an explosion, and goes together with
// the box. A box nobody hits logs "muere caja" at the end of its lifetime and goes. Either way
// it ends once: a hit stops the lifetime, and contacts after a hit (a second ball in the same
// step) find the box already gone.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Template;
struct Collision;
}  // namespace engine

namespace volandra {

class GeneradorPowerUps;

class CajaPowerUp : public engine::Component {
  public:
    /// The explosion made where the box was hit; removed kSegundosExplosion later.
    const engine::Template* explosion = nullptr;
    /// Played as an effect sound when the box is hit.
    engine::AudioClipRef sonido;
    /// How long a box that nobody hits stays on the field, seconds of game time.
    float tiempoVidaCajaPantalla = 10.0f;

    /// The layer of the bodies that take a box.
    static constexpr const char* kCapaBola = "Bola";
    /// How long an explosion stays, seconds of game time.
    static constexpr double kSegundosExplosion = 1.0;
    /// Logged when a box's lifetime ends.
    static constexpr const char* kMensajeMuere = "muere caja";

    CajaPowerUp() = default;
    CajaPowerUp(const CajaPowerUp&) = default;

    /// The kind's own start (IniciaCaja), then the lifetime.
    void start() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    /// Whether a ball has taken the box (its effect is applied and it is on its way out).
    bool golpeada() const { return golpeada_; }
    /// The points and the seconds the box gives when it is hit (for the trace).
    virtual int PuntosQueDa() const = 0;
    virtual int SegundosQueDa() const { return 0; }

  protected:
    /// The kind's start, before the lifetime begins.
    virtual void IniciaCaja() {}
    /// The kind's reward, applied once, at the hit.
    virtual void AplicaEfecto() = 0;
    /// The scene's power-up spawner, looked up now; may be null.
    GeneradorPowerUps* generador() const;
    /// Adds `puntos` to the scene's score with its pop-up label.
    void SumaPuntos(int puntos) const;

  private:
    engine::Routine EsperaParaMorir();
    bool golpeada_ = false;
};

}  // namespace volandra
