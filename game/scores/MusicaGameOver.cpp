/*
 * Plays the object's audio source at the volume the preferences hold.
 */
#include "game/scores/MusicaGameOver.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra {

void MusicaGameOver::start() {
    fuente = getComponent<engine::AudioSource>();
    if (!fuente)
        return;
    // Set before play(), so the loop does not begin at another level.
    fuente->setVolume(PlayerPrefsController::GetMusicVolume());
    fuente->play();
}

}  // namespace volandra
