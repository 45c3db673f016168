#pragma once
// What the player's striker control and the guided demo share: the striker, its ball and its
// arrow made from templates as children of this component's object, the aim from a touch's
// sideways (z) slide, the charge while the touch is held, and the ball handed its shot. Where
// the touch comes from, what colour the arrow turns and what follows a shot belong to each
// control.
//
// Aim: a slide of diferenciaMaximaZRotacion turns the striker by 90°; with no slide it faces −x
// and the shot goes along −x. A turn of θ about y takes (0, 0, 1) to (sin θ, 0, cos θ).

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/table/GeometriaMesa.h"

namespace engine {
class GameObject;
class SphereCollider;
class SpriteRenderer;
class Template;
}  // namespace engine

namespace volandra {

class GeneradorAtacantesBase : public engine::Component {
  public:
    /// Heights of a new striker (also the y of every point a touch ray returns), of the attached
    /// ball and of the arrow, world units.
    float posicionInicialYJugador = GeometriaMesa::kYAtacante;
    float posicionInicialYBola = GeometriaMesa::kYBola;
    float posicionInicialYFlecha = GeometriaMesa::kYFlecha;
    /// The player's area, world units.
    float limiteZinferior = GeometriaMesa::kZMinAreaJugador;
    float limiteZsuperior = GeometriaMesa::kZMaxAreaJugador;
    float limiteXinferior = GeometriaMesa::kXMinAreaJugador;
    float limiteXsuperior = GeometriaMesa::kXMaxAreaJugador;
    /// Kept for the scene's tuning; no rule reads them.
    float aumentoVelocidadX = 0.4f;
    int tiempoMaximoCrecimiento = 1;
    /// Striker template: carries an Animator with the parameter "atacantedesaparece".
    const engine::Template* atacante = nullptr;
    /// Ball template: carries a SphereCollider and a Ball.
    const engine::Template* ball = nullptr;
    /// Arrow template: carries a SpriteRenderer on itself or a descendant.
    const engine::Template* flecha = nullptr;
    /// Ball allowance: written by the match's spawner; nothing limits the balls in play by it.
    int bolasMaximas = 1;
    /// Kept for the scene's tuning; no rule reads them.
    float velocidadRotacion = 500.0f;
    engine::AudioClipRef noMasBolas;
    float amplificacionRotacion = 300.0f;
    /// Sideways travel of the touch that turns the striker by 90°, world units.
    float diferenciaMaximaZRotacion = 0.22f;
    /// Full charge time T, seconds of game time; also scales the arrow's growth.
    float tiempoCrecimientoFlecha = 1.0f;

    /// The negated aim direction (−sin θ, 0, −cos θ), refreshed on every held frame.
    engine::Vec3 posicionDisparo{0.0f};
    /// The current striker, ball and arrow. The ball and arrow pointers are only meaningful
    /// while bolaPegadoCuerpo holds (the arrow goes at the shot); the striker goes after it.
    engine::GameObject* cloneAtacante = nullptr;
    engine::GameObject* cloneBall = nullptr;
    engine::GameObject* cloneFlecha = nullptr;
    engine::SpriteRenderer* flechaRenderer = nullptr;
    /// The ball is still at the striker's feet (not yet shot).
    bool bolaPegadoCuerpo = true;
    /// bolasMaximas as it was before the first frame.
    int numeroBolasOriginales = 0;
    /// The current ball's sphere collider.
    engine::SphereCollider* colisionadorBola = nullptr;
    /// A striker is ready and touches are taken.
    bool puedesHacerClick = true;
    /// Charge gathered while the touch is held, seconds, capped at tiempoCrecimientoFlecha.
    float tiempoDesdeCreacion = 0.0f;

    /// Distance of the ball and arrow in front of the striker, and the ball's offset along −x
    /// when a striker is placed, world units.
    static constexpr float kDistanciaDelante = 0.02f;
    static constexpr float kSeparacionBola = 0.05f;

    /// The striker's turn about y, degrees, for a touch slid `deslizamiento` along z from where
    /// it was pressed. Not limited: a slide longer than `diferenciaMaxima` turns past a quarter
    /// turn.
    static float GiroPorDeslizamiento(float deslizamiento, float diferenciaMaxima);
    /// The slide that gives the turn `giro` (degrees): the inverse of GiroPorDeslizamiento.
    static float DeslizamientoPorGiro(float giro, float diferenciaMaxima);
    /// The aim angle, degrees, for a touch now at `z` that was pressed at `zClick`.
    float AnguloApuntado(float z, float zClick) const;
    /// (−sin θ, 0, −cos θ) for the turn `giro` (degrees): what posicionDisparo holds.
    static engine::Vec3 DireccionInversa(float giro);
    /// What a release now hands the ball: the aim (−posicionDisparo) times the charge fraction
    /// tiempoDesdeCreacion / T, in [0, 1]. A charge time T of zero or less counts every shot as
    /// fully charged rather than dividing by it.
    engine::Vec3 VectorDisparo() const;

  protected:
    GeneradorAtacantesBase() = default;
    GeneradorAtacantesBase(const GeneradorAtacantesBase&) = default;

    /// Makes the striker at `posicion`, the ball at its feet (kSeparacionBola along −x) and the
    /// arrow flat and hidden, all with this object's rotation as its children; the attached
    /// ball becomes a trigger without gravity, so that it touches nothing until it is shot.
    void ColocaAtacante(engine::Vec3 posicion);
    /// One held frame of a touch now at `z`, pressed at `zClick`: turns the striker, puts the
    /// arrow and the ball kDistanciaDelante in front of it, refreshes posicionDisparo and
    /// charges by the frame time. The arrow grows along its own z to about 1.75 × T² at full
    /// charge, except on the frames at full charge. Returns whether the charge is full; the
    /// caller gives the arrow its colour.
    bool Apunta(float z, float zClick);
    /// The shot's common part: the ball gets VectorDisparo, the charge empties, the arrow is
    /// destroyed, the ball is freed and made solid with gravity, and touches stop
    /// (puedesHacerClick).
    void LanzaBola();
    /// The arrow's sprite (the first on the arrow or its descendants), or nullptr.
    engine::SpriteRenderer* spriteFlecha() const;
};

}  // namespace volandra
