#pragma once
// The player's control in a match: places a striker at a random spot of the player's area with
// the ball at its feet and a hidden aiming arrow, turns the primary pointer into an aimed and
// charged shot (press, sideways slide, release), and places the next striker one second after
// each shot. Touches are ignored until IniciaJuego (the whistle). The striker, ball and arrow
// are children of this component's object.
//
// Aim: a sideways (z) slide of diferenciaMaximaZRotacion turns the striker by 90°; with no
// slide the striker faces −x and the shot goes along −x. A turn of θ about y takes (0, 0, 1) to
// (sin θ, 0, cos θ).

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class SphereCollider;
class SpriteRenderer;
class Template;
}  // namespace engine

namespace volandra {

class GeneradorAtacantes : public engine::Component {
  public:
    /// Heights of a new striker (also the y of every point TrazaRayo returns), of the attached
    /// ball and of the arrow, world units.
    float posicionInicialYJugador = 0.76f;
    float posicionInicialYBola = 0.792f;
    float posicionInicialYFlecha = 0.78f;
    /// The player's area, world units.
    float limiteZinferior = -0.29f;
    float limiteZsuperior = 0.29f;
    float limiteXinferior = -0.1f;
    float limiteXsuperior = 0.39f;
    /// Kept for the scene's tuning; no rule reads them.
    float aumentoVelocidadX = 0.4f;
    int tiempoMaximoCrecimiento = 1;
    /// Striker template: carries an Animator with the parameter "atacantedesaparece".
    const engine::Template* atacante = nullptr;
    /// Ball template: carries a SphereCollider and a Ball.
    const engine::Template* ball = nullptr;
    /// Arrow template: carries a SpriteRenderer on itself or a descendant.
    const engine::Template* flecha = nullptr;
    /// Ball allowance: written by PonNumeroMaximoBolas and RestableceNumeroDeBolas; nothing
    /// limits the balls in play by it.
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
    /// while bolaPegadoCuerpo holds; the striker goes 0.25 s after the shot.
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
    /// The match has started (IniciaJuego was called).
    bool nivelComenzado = false;
    /// The table point under the touch when it was pressed, world units.
    float posicionZclick = 0.0f;
    float posicionXclick = 0.0f;
    /// A press was taken for the current striker.
    bool haHechoClickPrimero = false;

    /// Animator parameter of the striker's disappearing animation.
    static constexpr const char* kParametroDesaparece = "atacantedesaparece";
    /// Game time from the shot to the striker's removal, and to the next striker, seconds.
    static constexpr double kSegundosQuitarAtacante = 0.25;
    static constexpr double kSegundosNuevoAtacante = 1.0;
    /// Distance of the ball and arrow in front of the striker, and the ball's offset along −x
    /// when a striker is placed, world units.
    static constexpr float kDistanciaDelante = 0.02f;
    static constexpr float kSeparacionBola = 0.05f;
    /// Colour of the arrow at full charge (linear RGBA).
    static constexpr engine::Vec4 kColorCargaCompleta{0.3f, 0.0f, 0.0f, 1.0f};

    void start() override;
    void update() override;

    /// The match has started: touches are taken from now on.
    void IniciaJuego();
    /// Stores `nuevoNumero` in bolasMaximas.
    void PonNumeroMaximoBolas(int nuevoNumero);
    /// Puts back the allowance taken before the first frame.
    void RestableceNumeroDeBolas();
    /// A random spot of the player's area at striker height (x drawn before z).
    engine::Vec3 DamePosicionArbitraria();
    /// Places a new striker at `posicion`, with the ball at its feet and the arrow hidden.
    void SituaJugador(engine::Vec3 posicion);
    /// The table point under the pointer, clamped to the player's area at striker height;
    /// (0, 0, 0) unclamped when the ray meets nothing.
    engine::Vec3 TrazaRayo();

  private:
    /// One held frame: aim from the touch's z, place the arrow and the ball, charge.
    void Apunta();
    /// The shot: hands the charged aim to the ball, removes the arrow, then the striker.
    void Dispara();
    engine::Routine EsperaYCreaJugador();
};

}  // namespace volandra
