#pragma once
// The game-over screen's own music: the match stops its music at the end, and this loop plays
// for the whole visit at the stored music volume. It is no MusicPlayer: the match's music object
// carries on silent beside it and the main menu starts it again; this one ends with the screen.

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

namespace volandra {

class MusicaGameOver : public engine::Component {
  public:
    /// The looping source on this object; found before the first frame.
    engine::AudioSource* fuente = nullptr;

    /// Starts the loop at the stored music volume.
    void start() override;
};

}  // namespace volandra
