#pragma once
// Process-wide state that outlives every scene and is never stored: the last finished match's
// score, goals and shots, the difficulty and consent codes with the difficulty names, and the two
// counters that pace interstitial adverts. Reached through static calls only; used from the main
// thread, so nothing is locked.
//
// The state itself is a plain object, ClaseEstatica::State. The static calls reach the one in
// use: the process's own, made at start and kept to the end (the program's), or one that a test
// makes and installs for its own lifetime with ScopedState, so that each case starts from the
// initial values and leaves nothing behind for the next, without a process of its own.

#include <cstdint>
#include <string>

#include "common/ScoreProtocol.h"

namespace volandra {

class ClaseEstatica {
  public:
    ClaseEstatica() = delete;

    // Consent answers, as stored under "gdpr_respuesta".
    static constexpr std::int32_t gdpr_no_respuesta = 0;
    static constexpr std::int32_t gdpr_respuesta_personalizados = 1;
    static constexpr std::int32_t gdpr_respuesta_no_personalizados = 2;
    /// Most interstitial adverts shown in one process.
    static constexpr std::int32_t numeroAnunciosMaximo = 5;
    /// Least time between two interstitial adverts, seconds of game clock.
    static constexpr std::int32_t tiempoEntreAnuncios = 225;
    // Difficulty codes, as stored under "dificultad_actual" and sent to the score server.
    static constexpr std::int32_t dificultadBaja = ScoreProtocol::kEasy;
    static constexpr std::int32_t dificultadMedia = ScoreProtocol::kMedium;
    static constexpr std::int32_t dificultadAlta = ScoreProtocol::kHard;

    // Display names of the difficulty codes; fixed for the life of the process.
    static inline const std::string dificultadBajaString{
        ScoreProtocol::difficultyName(dificultadBaja)};
    static inline const std::string dificultadMediaString{
        ScoreProtocol::difficultyName(dificultadMedia)};
    static inline const std::string dificultadAltaString{
        ScoreProtocol::difficultyName(dificultadAlta)};

    /// The state the static calls reach, with its values at the start of a process.
    struct State {
        /// Score of the last finished match.
        std::int32_t puntuacion = 0;
        /// Goals and shots of the last finished match.
        std::int32_t goles = 0;
        std::int32_t tiros = 0;
        /// Interstitial adverts shown so far; only grows.
        std::int32_t numeroAnuncios = 0;
        /// Time of the last interstitial advert, seconds of game clock (time since launch,
        /// scaled by the time scale).
        float tiempoUltimoAnuncio = 0.0f;
    };

    /// Puts `state` in use for the guard's lifetime; the state in use before comes back when the
    /// guard goes. Guards go in the reverse order they were made (another order is a bug).
    class ScopedState {
      public:
        explicit ScopedState(State& state);
        ~ScopedState();
        ScopedState(const ScopedState&) = delete;
        ScopedState& operator=(const ScopedState&) = delete;

      private:
        State* installed_;
        State* previous_;
    };

    /// Score of the last finished match of this process; 0 until one has ended.
    static std::int32_t Puntuacion() { return inUse->puntuacion; }
    /// Set once at the end of each match to that match's score.
    static void Puntuacion(std::int32_t valor) { inUse->puntuacion = valor; }
    /// Goals of the last finished match of this process, handed over with its score.
    static std::int32_t Goles() { return inUse->goles; }
    static void Goles(std::int32_t valor) { inUse->goles = valor; }
    /// Shots of the last finished match of this process, handed over with its score.
    static std::int32_t Tiros() { return inUse->tiros; }
    static void Tiros(std::int32_t valor) { inUse->tiros = valor; }

    /// Puts the last advert a full pacing interval before the clock's start (−225 s), so the
    /// first interstitial may show as soon as the game clock has moved past 0.
    static void InicializaTiempoAnuncios();
    /// Records `tiempo` (seconds of game clock) as the time of the last interstitial advert.
    static void PonTiempoUltimoAnuncio(float tiempo);
    /// Time of the last interstitial advert, seconds of game clock (0 before any).
    static float DameTiempoUltimoAnuncio();
    /// Counts one more interstitial advert shown; the count only grows.
    static void MostradoAnuncio();
    /// Interstitial adverts shown since the process started.
    static std::int32_t DameNumeroAnuncios();

  private:
    /// The process's own state, in use whenever no ScopedState is.
    static State process;
    /// The state the calls reach; never null.
    static State* inUse;
};

}  // namespace volandra
