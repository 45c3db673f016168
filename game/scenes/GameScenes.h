#pragma once
// Every scene of the game, registered by its exact name with the builder that makes its objects.

#include "engine/core/SceneManager.h"

namespace volandra {

/// The scene a program opens with when it is not told another.
inline constexpr const char* kEscenaInicial = "Inicio";

/// Registers every scene of the game with `manager`.
void registerGameScenes(engine::SceneManager& manager);

/// The main menu "Inicio": title, play, settings and quit, the run counter, the consent gate,
/// the music and a link to the game's page.
void construyeInicio(engine::Scene& scene);

/// The difficulty selector "SelectorDificultad": Easy, Medium and Hard.
void construyeSelectorDificultad(engine::Scene& scene);

/// The settings screen "Settings": the two volumes, the difficulty, save, defaults and ad
/// privacy.
void construyeSettings(engine::Scene& scene);

/// The consent screen "GDPR": the question, its two answers and the privacy policy's link.
void construyeGDPR(engine::Scene& scene);

/// The match "Juego": the table, the power-ups, the camera, the score and clock overlay, the
/// game-over overlay, the music, the scene loader, the adverts and the match controller.
void construyeJuego(engine::Scene& scene);

/// The help scene "Ayuda": the match's table and counters, the guided demo that plays one shot
/// with captions and reloads the scene after 15 s, its caption label (tagged "textoHelp"), the
/// skip button "BotonSkip", the scene loader, the music and the match controller.
void construyeAyuda(engine::Scene& scene);

/// The game-over screen "GameOver": the run's score and the best, the name field and the send
/// button, the online table with the own row, and the restart and share buttons.
void construyeGameOver(engine::Scene& scene);

/// The practice table "Practica", reached only by name (--scene): the match's table, rods and
/// striker, a pad that follows the pointer and a pad spawner, two boxes launched with Space at
/// a thin wall (one guarded by DontGoThroughThings, with a trigger gate on its path, one not),
/// and a free-flight camera.
inline constexpr const char* kEscenaPractica = "Practica";
void construyePractica(engine::Scene& scene);

/// A tiny scene of the headless runner's own ("Prueba"): a button called "Boton" that logs
/// "boton pulsado" when clicked, and a component that logs "prueba start" and, every second of
/// game time, "prueba tick N". Kept for the runner's tests.
void construyePrueba(engine::Scene& scene);

}  // namespace volandra
