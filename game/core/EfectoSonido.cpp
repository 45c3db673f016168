/*
 * Both functions share one path: the random one picks an element and hands it to the other, which
 * settles the unset check, the position and the volume for each play.
 */
#include "game/core/EfectoSonido.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra {

void ReproduceEfecto(engine::Scene& scene, const engine::AudioClipRef& clip) {
    if (!clip)
        return;
    // Heard from where the player looks; a scene without a camera plays it at the origin.
    engine::Vec3 position{0.0f};
    if (const engine::Camera* camera = engine::Camera::main(scene))
        position = camera->gameObject().transform().position();
    engine::playClipAtPoint(scene, clip, position, PlayerPrefsController::GetFXVolume());
}

void ReproduceEfectoAleatorio(engine::Scene& scene,
                              const std::vector<engine::AudioClipRef>& clips) {
    if (clips.empty())
        return;
    // An unset entry can still be drawn: with one such among three clips, that pick plays nothing.
    ReproduceEfecto(
        scene,
        clips[static_cast<std::size_t>(scene.random().index(static_cast<int>(clips.size())))]);
}

}  // namespace volandra
