#pragma once
// The player's control in a match: places a striker at a random spot of the player's area with
// the ball at its feet and a hidden aiming arrow, turns the primary pointer into an aimed and
// charged shot (press, sideways slide, release), and places the next striker one second after
// each shot. Touches are ignored until IniciaJuego (the whistle). The striker, ball and arrow
// are children of this component's object.
//
// Aim: a sideways (z) slide of diferenciaMaximaZRotacion turns the striker by 90°; with no
// slide the striker faces −x and the shot goes along −x. A turn of θ about y takes (0, 0, 1) to
// (sin θ, 0, cos θ). Placing, aiming, charging and the ball's shot are GeneradorAtacantesBase's.

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/striker/GeneradorAtacantesBase.h"

namespace volandra {

class GeneradorAtacantes : public GeneradorAtacantesBase {
  public:
    /// The match has started (IniciaJuego was called).
    bool nivelComenzado = false;
    /// The table point under the touch when it was pressed, world units.
    float posicionZclick = 0.0f;
    float posicionXclick = 0.0f;
    /// A press was taken for the current striker.
    bool haHechoClickPrimero = false;
    /// Shots made in this match, counted at each release.
    int disparos = 0;

    /// Animator parameter of the striker's disappearing animation.
    static constexpr const char* kParametroDesaparece = "atacantedesaparece";
    /// Game time from the shot to the striker's removal, and to the next striker, seconds.
    static constexpr double kSegundosQuitarAtacante = 0.25;
    static constexpr double kSegundosNuevoAtacante = 1.0;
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

    /// Calls off the aim of a press taken away before its release (the focus went, the pause
    /// opened): the striker turns back, the ball and the arrow go back to its feet, the charge
    /// empties; the next press aims afresh.
    void AnulaApuntado();

  private:
    /// The shot: hands the charged aim to the ball, removes the arrow, then the striker.
    void Dispara();
    engine::Routine EsperaYCreaJugador();
};

}  // namespace volandra
