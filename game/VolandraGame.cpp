/*
 * Fills an engine::GameDescription with the game's scenes, constants and callbacks, through which
 * the engine starts, watches and queries a match. The callbacks keep almost nothing themselves:
 * score and match figures are read from ClaseEstatica and stored settings from
 * PlayerPrefsController at the moment of each call. The exception is the built-in player, whose
 * bot is created per call and shared with its own status line.
 */
#include "game/VolandraGame.h"

#include <stdexcept>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/ads/HouseAdverts.h"
#include "game/assets/SoundBank.h"
#include "game/assets/TextureBank.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/LevelLoader.h"
#include "game/scenes/CamaraLibre.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Mesa.h"
#include "game/striker/BotJugador.h"

namespace volandra {

namespace {

// Adds its keys to the object it is given and leaves others there alone; the preferences go in as
// one nested object, replaced whole.
void dumpGameState(nlohmann::json& state) {
    state["puntuacion"] = ClaseEstatica::Puntuacion();
    state["numeroAnuncios"] = ClaseEstatica::DameNumeroAnuncios();
    state["tiempoUltimoAnuncio"] = ClaseEstatica::DameTiempoUltimoAnuncio();
    // The stored preferences as the game reads them (a key stored with another type than the
    // game's reads as its default here too).
    state["preferencias"] = {
        {"user_name", PlayerPrefsController::GetUserName()},
        {"music_volume", PlayerPrefsController::GetMusicVolume()},
        {"fx_volume", PlayerPrefsController::GetFXVolume()},
        {"score_max", PlayerPrefsController::GetMaxScore()},
        {"skip_help", PlayerPrefsController::GetSkipHelp()},
        {"numero_ejecuciones", PlayerPrefsController::DameNumeroEjecuciones()},
        {"dificultad_actual", PlayerPrefsController::GetDificultad()},
        {"gdpr_respuesta", PlayerPrefsController::GetGDPR()},
        {"dado_play", PlayerPrefsController::GetDadoPlay()},
    };
}

// The results are dropped, as the calls are made for their effect alone. The casts need both
// enumerations to run from 0 without gaps up to their counts.
void preloadAssets() {
    for (int i = 0; i < assets::kNumeroSonidos; ++i)
        assets::clip(static_cast<assets::Sonido>(i));
    for (int i = 0; i < assets::kNumeroTexturas; ++i)
        assets::material(static_cast<assets::Textura>(i));
    aspectoTablero();
}

}  // namespace

engine::GameDescription describeGame() {
    engine::GameDescription game;
    game.registerScenes = registerGameScenes;
    game.firstScene = kEscenaInicial;
    game.useStore = PlayerPrefsController::UseStore;
    game.preloadAssets = preloadAssets;
    game.dumpState = dumpGameState;
    game.makePlayer = [](std::uint64_t seed) {
        auto bot = std::make_shared<BotJugador>(seed);
        // The status function captures the same shared pointer, so the bot stays alive for as long
        // as either half of the result does, and the goals and shots reported are that bot's own.
        return engine::BuiltInPlayer{
            bot, [bot] {
                return "score " + std::to_string(ClaseEstatica::Puntuacion()) + " goals " +
                       std::to_string(bot->goles()) + " shots " + std::to_string(bot->disparos());
            }};
    };
    // The built-in player plays matches: it starts in one, not on the menus.
    game.playerScene = escenas::kJuego;
    // The match is over once its game-over screen shows.
    game.matchOver = [](engine::Scene& scene) {
        // Compares the active scene's name, so renaming the game-over scene without its constant
        // would keep a match from ever counting as over.
        return scene.sceneManager().activeSceneName() == escenas::kGameOver;
    };
    // Takes goals and shots from the game's own counters, not from a bot, so it does not depend on
    // who played.
    game.matchResult = [] {
        return "score " + std::to_string(ClaseEstatica::Puntuacion()) + " goals " +
               std::to_string(ClaseEstatica::Goles()) + " shots " +
               std::to_string(ClaseEstatica::Tiros());
    };
    game.matchScore = [] { return ClaseEstatica::Puntuacion(); };
    game.simulationVersion = kVersionSimulacion;
    game.longestMatchSeconds = kPartidaMasLarga;
    game.difficulty = [] { return PlayerPrefsController::GetDificultad(); };
    game.setDifficulty = [](std::int32_t dificultad) {
        // The check comes before the store: a value outside the three throws and leaves the stored
        // difficulty as it was.
        if (dificultad != ClaseEstatica::dificultadBaja &&
            dificultad != ClaseEstatica::dificultadMedia &&
            dificultad != ClaseEstatica::dificultadAlta)
            throw std::runtime_error("difficulty " + std::to_string(dificultad) +
                                     " is none of the game's");
        PlayerPrefsController::SetDificultad(dificultad);
    };
    game.freeCamera = ActivaCamaraLibre;
    game.makeAdverts = makeHouseAdverts;
    return game;
}

}  // namespace volandra
