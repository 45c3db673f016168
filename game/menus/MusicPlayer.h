#pragma once
// The background music: a single object that survives scene loads, whose looping source keeps
// playing across scenes. A music object made by a later scene finds the survivor, destroys
// itself and sets the stored music volume on the survivor. While the run counter is 0 (the very
// first launch, before the main menu counts it) the music is silent.

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

namespace volandra {

class MusicPlayer : public engine::Component {
  public:
    /// The looping source on the same object, found when the component is created.
    engine::AudioSource* audioSource = nullptr;

    MusicPlayer() = default;
    MusicPlayer(const MusicPlayer& other) : engine::Component(other) {}

    /// Keeps the first music object, throws away later ones and sets the stored volume.
    void awake() override;

    /// Sets the music's volume, 0 to 1, at once.
    void SetVolume(float volume);
};

}  // namespace volandra
