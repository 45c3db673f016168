#pragma once
// The game's rule for effect sounds: a one-shot clip at the main camera's position, with the
// volume stored as the effects volume. A clip that is not set passes silently.

#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {
class Scene;
}

namespace volandra {

/// Plays `clip` as an effect sound.
void ReproduceEfecto(engine::Scene& scene, const engine::AudioClipRef& clip);
/// Plays one clip of `clips`, picked uniformly at random; nothing when the list is empty.
void ReproduceEfectoAleatorio(engine::Scene& scene, const std::vector<engine::AudioClipRef>& clips);

}  // namespace volandra
