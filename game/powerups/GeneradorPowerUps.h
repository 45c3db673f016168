#pragma once
// The power-up spawner of a match. From the scene's start (not the whistle) it waits a random
// time, tries to place one box at a random spot of the free strip, and waits again, for as long
// as production is on. It also carries out the two effects that outlast their box: one rod of
// figures turned a quarter turn and frozen for a while, and three extra balls from the centre of
// the field.
//
// Invariant: every box and every extra ball is a child of this object, and nothing else is.
// The child count is the one-box-at-a-time rule: an attempt while any child exists makes
// nothing.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
class GameObject;
class SphereCollider;
class Template;
}  // namespace engine

namespace volandra {

class Barra;
class GeneradorAtacantes;

class GeneradorPowerUps : public engine::Component {
  public:
    /// The box templates drawn from; the rotated-players box's root is tagged kTagGiro.
    std::vector<const engine::Template*> tiposCajasDisponibles;
    /// Half-width of the random spread of the wait between attempts, seconds.
    float rangoTiempoRandomCaja = 1.0f;
    /// Bounds of a new box's world x and z, and its world y, world units.
    float xMin = -0.279f;
    float xMax = -0.229f;
    float zMin = -0.235f;
    float zMax = 0.261f;
    float posicionYOriginal = 0.822f;
    /// Centre of the wait between attempts, seconds of game time.
    float tiempoCrearCaja = 10.0f;
    /// Production is on. Cleared for good by ParaFabricarCajas.
    bool juegoActivo = true;
    /// The rod and animation controller of figurasARotar, looked up when the effect starts.
    Barra* barra = nullptr;
    engine::Animator* controlAnimacion = nullptr;
    /// The rod the rotated-players effect turns: carries an Animator and a Barra.
    engine::GameObject* figurasARotar = nullptr;
    /// The striker spawner, found by type when this one starts.
    GeneradorAtacantes* generadorAtacantesScript = nullptr;
    /// Length of the rotated-players effect, seconds of game time.
    float tiempoVidaPowerUp = 0.1f;
    /// Template of the extra balls: a SphereCollider and a Ball.
    const engine::Template* bola = nullptr;
    /// The rotated-players effect lasts.
    bool powerUpJugadoresRotadosActivo = false;
    /// The balls of the latest extra-balls effect and their colliders; overwritten by the next.
    engine::SphereCollider* collider1 = nullptr;
    engine::SphereCollider* collider2 = nullptr;
    engine::SphereCollider* collider3 = nullptr;
    engine::GameObject* bola1 = nullptr;
    engine::GameObject* bola2 = nullptr;
    engine::GameObject* bola3 = nullptr;
    /// Where the extra balls start, world units.
    engine::Vec3 posicionCentroCampo{0.0f};

    /// Tag of the rotated-players box template.
    static constexpr const char* kTagGiro = "powerupgiro";
    /// The attempt's message when a box or an extra ball is still there, or production is off.
    static constexpr const char* kMensajeYaHayPowerUp = "No toca generar porque ya hay un powerup";
    /// The attempt's message when no template of the list may be drawn now.
    static constexpr const char* kMensajeSinPlantilla =
        "No hay ninguna caja que generar: la lista esta vacia o solo tiene la de giro";
    /// How long the extra balls pass through everything, seconds of game time.
    static constexpr double kSegundosBolasFantasma = 0.01;
    /// Fraction of a ball's speed factor the extra balls leave at, dimensionless.
    static constexpr float kFraccionVelocidadBolas = 0.75f;
    /// A drawn direction this long or shorter leaves its ball at rest, world units.
    static constexpr float kLongitudMinimaDireccion = 0.00001f;

    GeneradorPowerUps() = default;
    GeneradorPowerUps(const GeneradorPowerUps&) = default;

    /// Starts the start routine.
    void start() override;
    void onCopied(const engine::CopyMap& map) override;

    /// One creation attempt.
    void CreaCaja();
    /// Turns production off; the pending wait still ends with one attempt that makes nothing.
    void ParaFabricarCajas() { juegoActivo = false; }
    /// Sets the striker spawner's bolasMaximas.
    void PonNumeroMaximoBolas(int nuevoNumero);
    /// Turns figurasARotar +90° about world Z and freezes it for tiempoVidaPowerUp seconds.
    void RotaJugadores();
    /// Puts three extra balls in play from posicionCentroCampo.
    void GeneraVariasBolas();
    /// The direction (a, 0, b) scaled to length 1, or zero when it is no longer than
    /// kLongitudMinimaDireccion.
    static engine::Vec3 DireccionBola(float a, float b);

  private:
    /// Waits, attempts, and waits again while production is on.
    engine::Routine Start();
    engine::Routine CuentaAtrasJugadoresRotados();
    engine::Routine CuentaAtrasPowerUp2x();
    /// Whether the template may be drawn now.
    bool sePuedeGenerar(const engine::Template* plantilla) const;
    /// One extra ball, made trigger and sent off; returns it and its collider.
    engine::GameObject* GeneraBola(engine::SphereCollider*& colisionador);
};

}  // namespace volandra
