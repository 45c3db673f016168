#pragma once
// A ball on the table: once given its velocity it rolls under physics with a spin that shows
// its motion, sounds on the table, the walls and the figures, scores on the goal and vanishes
// when its lifetime runs out. What it touched is told by the other object's layer name.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class Rigidbody;
class Template;
struct Collision;
}  // namespace engine

namespace volandra {

class Ball : public engine::Component {
  public:
    /// Factor from the given direction to the velocity, dimensionless (units per second per
    /// unit of direction).
    float ballSpeed = 1.0f;
    /// Seconds of game time from daleVelocidad to the start of the vanishing.
    float tiempoVidaBola = 8.0f;
    /// The ball's current speed, units per second; written every frame.
    float velocidadActual = 1.0f;
    /// Rate of the rolling spin, degrees per second.
    float velocidadAngular = 400.0f;
    /// Sounds for the table and the rebound walls, for the rods and figures, and for a goal.
    std::vector<engine::AudioClipRef> sonidosMesa;
    std::vector<engine::AudioClipRef> sonidosFiguras;
    std::vector<engine::AudioClipRef> sonidosGol;
    /// Fireworks made at a goal (optional); they burn for kSegundosFuegoArtificial.
    const engine::Template* fuegoArtificial = nullptr;
    /// Played as the ball vanishes (optional).
    engine::AudioClipRef sonidoDestruyeBola;
    /// The ball's own body, found when the component is created.
    engine::Rigidbody* solidoRigido = nullptr;

    /// Height at which the fireworks of a goal are made, world units: the middle of the goal
    /// mouth (the table top at 0.752, the walls 0.1 above it), so that they burst where the
    /// ball went in.
    static constexpr float kAlturaFuegoArtificial = 0.802f;
    /// How long the fireworks of a goal stay, seconds of game time.
    static constexpr double kSegundosFuegoArtificial = 1.5;
    /// The animator parameter that plays the vanishing.
    static constexpr const char* kParametroDesaparece = "puestoMarchaBola";

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    /// Sets the velocity to (direccion.x, 0, direccion.z) × ballSpeed and starts the lifetime.
    /// Each call starts a lifetime of its own.
    void daleVelocidad(engine::Vec3 direccion);

  private:
    engine::Routine CuentaYDestruye();
    engine::Routine UnSegundoParaMorir();
    void Gol();
};

}  // namespace volandra
