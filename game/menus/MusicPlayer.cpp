#include "game/menus/MusicPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra {

void MusicPlayer::awake() {
    const auto presentes = scene().findObjectsOfType<MusicPlayer>();
    if (presentes.size() < 2)
        scene().dontDestroyOnLoad(gameObject());
    else
        scene().destroy(gameObject());  // a survivor from an earlier scene keeps playing
    audioSource = getComponent<engine::AudioSource>();
    if (PlayerPrefsController::DameNumeroEjecuciones() == 0) {
        // The first launch, before the main menu has counted it: the music starts silent.
        SetVolume(0.0f);
        return;
    }
    const float volumen = PlayerPrefsController::GetMusicVolume();
    for (MusicPlayer* musica : scene().findObjectsOfType<MusicPlayer>())
        musica->SetVolume(volumen);
}

void MusicPlayer::SetVolume(float volume) {
    if (audioSource)
        audioSource->setVolume(volume);
}

}  // namespace volandra
