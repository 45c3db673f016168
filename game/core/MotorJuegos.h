#pragma once
// The hub of a match. Before the first frame it gives the clock its starting seconds, hides the
// game-over overlay and sets the global time scale to the game speed; two seconds of game time
// later it blows the whistle and starts the clock and the striker spawner. While the match runs
// it awards points every half second of play, turns each goal into seconds and points, and when
// the clock calls FinPartida it ends the match: overlay, music stop, last score, the analytics
// event "fin_partida", banner removal, the interstitial 3 s later and the load of "GameOver".
// The back key leaves for the main menu at any moment, except in demo mode, where the guided
// demo answers it.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace volandra {

class CuentaAtras;

class MotorJuegos : public engine::Component {
  public:
    /// Points for a goal.
    int puntuacionPorGol = 100;
    /// Seconds added to the clock for a goal.
    int segundosSumarGolFavor = 10;
    /// Seconds taken from the clock by RestaSegundos.
    int segundosRestarGolContra = 5;
    /// Seconds on the clock at the start of the match.
    int segundosTotalesJuego = 10;
    /// Points added every half second of play.
    int puntosPorSegundo = 3;
    /// Game speed: the global time scale for the match, dimensionless, 0 to 1.
    float velocidadJuego = 1.0f;
    /// The object that carries the clock.
    engine::GameObject* contador = nullptr;
    /// The object that carries the score keeper.
    engine::GameObject* puntuacion = nullptr;
    /// The whistle; silent when not set.
    engine::AudioClipRef pitidoInicial;

    /// The scene's clock, found by type before the first frame.
    CuentaAtras* cuentaAtras = nullptr;
    /// The game-over overlay, found by the tag "gameover" before the first frame.
    engine::GameObject* finPartida = nullptr;
    /// The match has ended.
    bool nivelAcabado = false;
    /// Game time gathered toward the next half-second award, seconds.
    float unSegundo = 0.0f;
    /// The whistle has blown.
    bool juegoComenzado = false;
    /// Goals of this match before its end; handed over with the score at the end.
    int goles = 0;
    /// Demo mode: the striker spawner is not started at the whistle; the back key is not read.
    bool modeDemo = false;

    MotorJuegos() = default;
    MotorJuegos(const MotorJuegos&) = default;

    /// Starts every music player that is not playing.
    void awake() override;
    /// Sets up the clock, hides the overlay, sets the time scale and starts the whistle routine.
    void start() override;
    /// Back key, then the half-second awards.
    void update() override;
    void onCopied(const engine::CopyMap& map) override;

    /// Sets demo mode: the whistle starts no striker spawner and the back key is left alone.
    void ModoDemo();
    /// Adds segundosSumarGolFavor to the clock, with a pop-up label.
    void SumaSegundos();
    /// Adds puntuacionPorGol to the score, with a pop-up label.
    void SumaPuntuacionGol();
    /// Takes segundosRestarGolContra from the clock, with no label.
    void RestaSegundos();
    /// The back key's way out of the match, also the pause panel's: removes the banner and loads
    /// the main menu (which sets the time scale back to 1).
    void VuelveAlMenu();
    /// Ends the match; the clock calls it once, when its time is up.
    void FinPartida();
    /// Records the analytics event "fin_partida" with the score, difficulty, consent answer and
    /// run count, in that order.
    void ReportFinPartida();

  private:
    engine::Routine CuentaAtrasSilbato();
    engine::Routine esperaPararJugadores();
    engine::Routine CargaIntersticial();
    engine::Routine CargaSiguienteNivel();
    /// The clock carried by `contador`, or the scene's clock when `contador` is not set.
    CuentaAtras* relojContador() const;
    class Puntuacion* marcador() const;
};

}  // namespace volandra
