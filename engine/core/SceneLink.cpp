/*
 * Repoints a link, moving its count from old scene to new.
 */
#include "engine/core/SceneLink.h"

#include "engine/core/Scene.h"

namespace engine {

void SceneLink::reset(Scene* scene) {
    if (scene == scene_)
        return;
    // Writes to the old scene, which must still exist.
    if (scene_)
        --scene_->outsideLinks_;
    scene_ = scene;
    if (scene_)
        ++scene_->outsideLinks_;
}

}  // namespace engine
