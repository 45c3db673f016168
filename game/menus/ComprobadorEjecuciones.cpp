#include "game/menus/ComprobadorEjecuciones.h"

#include <string>

#include "engine//audio/AudioSource.h"
#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/services/OperatingSystem.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/MusicPlayer.h"

namespace volandra {

namespace {
/// Seconds of game clock within which the main menu counts as the launch's.
constexpr double kVentanaArranque = 10.0;
}  // namespace

void ComprobadorEjecuciones::awake() {
    if (gameButton)
        gameButton->setActive(true);
    for (MusicPlayer* musica : scene().findObjectsOfType<MusicPlayer>()) {
        // The menu's own music object is on its way out when one survives from an earlier
        // scene: starting it would play a second track for a frame.
        if (musica->gameObject().markedForDestruction())
            continue;
        if (musica->audioSource && !musica->audioSource->isPlaying())
            musica->audioSource->play();
    }
}

void ComprobadorEjecuciones::start() {
    if (PlayerPrefsController::DameNumeroEjecuciones() == 0) {
        PlayerPrefsController::SetMusicVolume(0.7f);
        PlayerPrefsController::SetFXVolume(0.7f);
        PlayerPrefsController::SetUserName("Noname");
    }
    PlayerPrefsController::AnadeNumeroEjecuciones();
    const std::int32_t ejecuciones = PlayerPrefsController::DameNumeroEjecuciones();
    log().info("ejecuciones " + std::to_string(ejecuciones));
    if (time().time < kVentanaArranque)
        ClaseEstatica::InicializaTiempoAnuncios();
}

void ComprobadorEjecuciones::update() {
    if (!scene().system<engine::Input>().getKeyDown(engine::Key::Escape))
        return;
    if (engine::OperatingSystem* os = services().os)
        os->quit();
    scene().requestQuit();
}

void ComprobadorEjecuciones::onCopied(const engine::CopyMap& map) {
    gameButton = map(gameButton);
}

}  // namespace volandra
