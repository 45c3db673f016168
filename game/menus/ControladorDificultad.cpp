/*
 * Each click handler stores its difficulty and then runs JugarODemo, the shared exit that picks
 * the next scene through the scene's LevelLoader.
 */
#include "game/menus/ControladorDificultad.h"

#include "engine/core/CopyMap.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/LevelLoader.h"

namespace volandra {

void ControladorDificultad::DadoBotonEasy() {
    PlayerPrefsController::SetDificultad(ClaseEstatica::dificultadBaja);
    JugarODemo();
}

void ControladorDificultad::DadoBotonMedium() {
    PlayerPrefsController::SetDificultad(ClaseEstatica::dificultadMedia);
    JugarODemo();
}

void ControladorDificultad::DadoBotonHard() {
    PlayerPrefsController::SetDificultad(ClaseEstatica::dificultadAlta);
    JugarODemo();
}

void ControladorDificultad::JugarODemo() {
    // Marked before the loader is looked up, so the choice is recorded even when the early return
    // below loads no scene.
    PlayerPrefsController::SetDadoPlay();
    LevelLoader* loader = scene().findObjectOfType<LevelLoader>();
    if (!loader) {
        log().warning("difficulty: the scene has no LevelLoader");
        return;
    }
    // Only a stored 1 goes straight to the match; any other value leads to the demo.
    if (PlayerPrefsController::GetSkipHelp() == 1)
        loader->LoadGame();
    else
        loader->LoadHelp();
}

void ControladorDificultad::onCopied(const engine::CopyMap& map) {
    botonEasy = map(botonEasy);
    botonMedium = map(botonMedium);
    botonHard = map(botonHard);
}

}  // namespace volandra
