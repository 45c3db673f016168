/*
 * Reaches everything outside the component through its owning object: object, then scene, then the
 * service asked for. The accessors therefore need an attached component. Routines are started and
 * cancelled in the scene under the component's address.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Component::~Component() {
    // A component that was never attached has no scene, and so no routines to cancel.
    if (gameObject_)
        gameObject_->scene().routines().cancel(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

Transform& Component::transform() const {
    return gameObject().transform();
}
Scene& Component::scene() const {
    return gameObject().scene();
}
Time& Component::time() const {
    return gameObject().scene().time();
}
Log& Component::log() const {
    return gameObject().scene().log();
}
Random& Component::random() const {
    return gameObject().scene().random();
}
Services& Component::services() const {
    return gameObject().scene().services();
}

void Component::startRoutine(Routine routine) {
    gameObject().scene().routines().start(this, std::move(routine));
}

void Component::stopAllRoutines() {
    gameObject().scene().routines().cancel(this);
}

}  // namespace engine
