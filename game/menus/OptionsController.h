#pragma once
// The settings screen: three sliders (music volume, effects volume, difficulty), the name of the
// difficulty on the slider, save-and-exit and defaults. The music follows its slider while it
// moves; nothing is stored until SaveAndExit. The back key returns to the main menu without
// storing.

#include "engine/core/Component.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace volandra {

class OptionsController : public engine::Component {
  public:
    /// Music volume, 0 to 1.
    engine::Slider* volumeMusicSlider = nullptr;
    /// Effects volume, 0 to 1.
    engine::Slider* fxMusicSlider = nullptr;
    /// Difficulty in whole values: 0 easy, 1 medium, 2 hard.
    engine::Slider* difficultySlider = nullptr;
    /// Shows the name of the difficulty on the slider.
    engine::Text* textoDificultad = nullptr;
    /// Volumes the defaults button puts on the sliders, 0 to 1.
    float defaultMusicVolumeSlider = 0.7f;
    float defaultFXVolumeSlider = 0.7f;

    /// Puts the stored volumes and difficulty on the sliders.
    void start() override;
    /// Back key, the music's preview, the difficulty's name.
    void update() override;

    /// Stores the three sliders' values (the difficulty truncated) and returns to the main menu.
    void SaveAndExit();
    /// Puts the default volumes and easy on the sliders; stores nothing.
    void SetDefaults();

    void onCopied(const engine::CopyMap& map) override;
};

}  // namespace volandra
