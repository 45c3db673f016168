/*
 * Copies the state of the primary button into an animator parameter, and does nothing on an object
 * without an animator.
 */
#include "game/table/PadMouseClickCrece.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"

namespace volandra {

void PadMouseClickCrece::update() {
    const engine::Input& entrada = scene().system<engine::Input>();
    engine::Animator* animador = getComponent<engine::Animator>();
    if (!animador)
        return;
    // Held wins over lifted; a frame with neither leaves the parameter as it was.
    if (entrada.getMouseButton(0))
        animador->setBool(kParametroCreciendo, true);
    else if (entrada.getMouseButtonUp(0))
        animador->setBool(kParametroCreciendo, false);
}

}  // namespace volandra
