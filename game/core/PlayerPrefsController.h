#pragma once
// The game's stored preferences: one typed setter and getter per preference, each bound to a
// fixed key. This class alone owns the keys, their types and their missing-key defaults (0, 0.0
// or ""). Reached through static calls only; used from the main thread. The store itself is the
// program's (its preferences service): the program binds it at start-up through the game
// description's useStore hook, which calls UseStore, and unbinds it before the store goes. A test
// binds its own store for its lifetime with ScopedStore. With no store bound, getters return
// those defaults and setters do nothing (and log nothing), so code that needs no preferences
// runs without one.

#include <cstdint>
#include <string>

namespace engine {
class PrefsStore;
}

namespace volandra {

class PlayerPrefsController {
  public:
    PlayerPrefsController() = delete;

    /// Binds the store every operation uses from now on; nullptr unbinds. Not owned: the
    /// program keeps it alive while it is bound.
    static void UseStore(engine::PrefsStore* store);

    /// Binds `store` for the guard's lifetime; the binding before comes back when the guard goes.
    /// Guards go in the reverse order they were made (another order is a bug).
    class ScopedStore {
      public:
        explicit ScopedStore(engine::PrefsStore& store);
        ~ScopedStore();
        ScopedStore(const ScopedStore&) = delete;
        ScopedStore& operator=(const ScopedStore&) = delete;

      private:
        engine::PrefsStore* bound_;
        engine::PrefsStore* previous_;
    };

    /// The player's name for the online score table ("" until first written).
    static void SetUserName(const std::string& nuevoNombre);
    static std::string GetUserName();

    /// Music volume, 1.0 = full.
    static void SetMusicVolume(float volumen);
    static float GetMusicVolume();

    /// Effects volume, 1.0 = full.
    static void SetFXVolume(float volumen);
    static float GetFXVolume();

    /// Best score on this device.
    static void SetMaxScore(std::int32_t newMaxScore);
    static std::int32_t GetMaxScore();

    /// 1 = skip the guided demo.
    static void SetSkipHelp(std::int32_t skip);
    static std::int32_t GetSkipHelp();

    /// Raises the run count by one (a missing count counts as 0, so the first call stores 1).
    static void AnadeNumeroEjecuciones();
    /// The run count: how many times the main menu has started.
    static std::int32_t DameNumeroEjecuciones();

    /// Difficulty code (ClaseEstatica::dificultadBaja, dificultadMedia, dificultadAlta).
    static void SetDificultad(std::int32_t dificultad);
    static std::int32_t GetDificultad();

    /// Consent answer code (ClaseEstatica::gdpr_no_respuesta and the two answers).
    static void SetGDPR(std::int32_t respuesta);
    static std::int32_t GetGDPR();

    /// Records that a difficulty has been picked at least once: always stores 1.
    static void SetDadoPlay();
    static std::int32_t GetDadoPlay();

  private:
    static constexpr const char* USER_NAME = "user_name";
    static constexpr const char* MUSIC_VOLUME = "music_volume";
    static constexpr const char* FX_VOLUME = "fx_volume";
    static constexpr const char* SCORE_MAX = "score_max";
    static constexpr const char* SKIP_HELP = "skip_help";
    static constexpr const char* NUMERO_EJECUCIONES = "numero_ejecuciones";
    static constexpr const char* DIFICULTAD_ACTUAL = "dificultad_actual";
    static constexpr const char* GDPR_RESPUESTA = "gdpr_respuesta";
    static constexpr const char* DADO_PLAY_PRIMERA_VEZ = "dado_play";

    /// The bound store, or nullptr; set only by UseStore.
    static inline engine::PrefsStore* store = nullptr;
};

}  // namespace volandra
