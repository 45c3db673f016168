/*
 * Carries settings between the stored preferences and the sliders: start reads them once,
 * SaveAndExit writes them back, and in between the sliders hold the edited values. On each frame
 * update passes the music slider's value to the music players and picks the difficulty's label.
 * Both ways out go through the same helper, so leaving with Escape differs from saving only in
 * that nothing is written. A null slider is skipped in every step.
 */
#include "game/menus/OptionsController.h"

#include <string>

#include "engine//core/CopyMap.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/MusicPlayer.h"

namespace volandra {

namespace {

// Without a LevelLoader the settings screen stays up and only the warning tells why.
void cargaMenu(engine::Component& desde) {
    if (LevelLoader* loader = desde.scene().findObjectOfType<LevelLoader>())
        loader->LoadMainMenu();
    else
        desde.log().warning("settings: the scene has no LevelLoader");
}

}  // namespace

void OptionsController::start() {
    // The sliders clamp what they show: a stored value out of range (a hand-edited file) shows
    // at the nearest end and is only written back by SaveAndExit.
    if (volumeMusicSlider)
        volumeMusicSlider->setValue(PlayerPrefsController::GetMusicVolume());
    if (fxMusicSlider)
        fxMusicSlider->setValue(PlayerPrefsController::GetFXVolume());
    if (difficultySlider)
        difficultySlider->setValue(static_cast<float>(PlayerPrefsController::GetDificultad()));
}

void OptionsController::update() {
    // There is no return after this: the volume and label steps below still run in the frame the
    // key goes down.
    if (scene().system<engine::Input>().getKeyDown(engine::Key::Escape))
        cargaMenu(*this);
    if (volumeMusicSlider) {
        // The surviving music object, not a newcomer of this scene on its way out.
        for (MusicPlayer* musica : scene().findObjectsOfType<MusicPlayer>())
            if (!musica->gameObject().markedForDestruction())
                musica->SetVolume(volumeMusicSlider->value());
    }
    if (textoDificultad && difficultySlider) {
        const float dificultad = difficultySlider->value();
        // The whole values 0 and 1 are exact in a float, so == is enough here. Everything else, 2
        // as well as a fraction such as 0.5, takes the last label.
        if (dificultad == 0.0f)
            textoDificultad->text = ClaseEstatica::dificultadBajaString;
        else if (dificultad == 1.0f)
            textoDificultad->text = ClaseEstatica::dificultadMediaString;
        else
            textoDificultad->text = ClaseEstatica::dificultadAltaString;
    }
}

void OptionsController::SaveAndExit() {
    if (volumeMusicSlider)
        PlayerPrefsController::SetMusicVolume(volumeMusicSlider->value());
    if (fxMusicSlider)
        PlayerPrefsController::SetFXVolume(fxMusicSlider->value());
    // The cast drops the fraction, so 1.9 is stored as 1.
    if (difficultySlider)
        PlayerPrefsController::SetDificultad(static_cast<std::int32_t>(difficultySlider->value()));
    // Reads the preference back rather than the slider, so the log shows the stored value even
    // when there is no difficulty slider.
    log().info("Dificultad actual " + std::to_string(PlayerPrefsController::GetDificultad()));
    cargaMenu(*this);
}

// Only moves the sliders; the next update makes the new music volume audible, and SaveAndExit is
// still needed to keep it.
void OptionsController::SetDefaults() {
    log().info("llamada a defaults");
    if (volumeMusicSlider)
        volumeMusicSlider->setValue(defaultMusicVolumeSlider);
    if (fxMusicSlider)
        fxMusicSlider->setValue(defaultFXVolumeSlider);
    if (difficultySlider)
        difficultySlider->setValue(static_cast<float>(ClaseEstatica::dificultadBaja));
}

// Passes each widget pointer through the map, so that a copied screen works on its own sliders and
// text and not on the original's. A new widget pointer in this class needs a line here too.
void OptionsController::onCopied(const engine::CopyMap& map) {
    volumeMusicSlider = map(volumeMusicSlider);
    fxMusicSlider = map(fxMusicSlider);
    difficultySlider = map(difficultySlider);
    textoDificultad = map(textoDificultad);
}

}  // namespace volandra
