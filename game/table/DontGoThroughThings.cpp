#include "game/table/DontGoThroughThings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace volandra {

void DontGoThroughThings::start() {
    myRigidbody = getComponent<engine::Rigidbody>();
    myCollider = gameObject().getComponentInChildren<engine::BoxCollider>();
    if (!myRigidbody || !myCollider) {
        log().error("DontGoThroughThings on '" + gameObject().name() + "' has no " +
                    (myRigidbody ? "box collider" : "Rigidbody") + ": it guards nothing");
        myRigidbody = nullptr;
        myCollider = nullptr;
        return;
    }
    previousPosition = myRigidbody->position();
    const engine::Vec3 e = myCollider->bounds().extents;
    minimumExtent = std::min(std::min(e.x, e.y), e.z);
    partialExtent = minimumExtent * (1.0f - skinWidth);
    sqrMinimumExtent = minimumExtent * minimumExtent;
}

void DontGoThroughThings::afterPhysicsStep() {
    if (!myRigidbody)
        return;
    const engine::Vec3 movimiento = myRigidbody->position() - previousPosition;
    const float s = glm::dot(movimiento, movimiento);
    // Also false for a NaN step; an infinite one is refused by the ray cast.
    if (s > sqrMinimumExtent) {
        const float d = std::sqrt(s);
        // The ray ends at the body's centre, inside its own box: the box's far face, and any
        // other shape of the body, lie on the path too, and are no obstacle.
        const engine::RaycastHit* impacto = nullptr;
        const auto impactos =
            engine::Physics::raycastAll(scene(), previousPosition, movimiento, d, layerMask);
        for (const engine::RaycastHit& candidato : impactos) {
            if (candidato.rigidbody != myRigidbody) {
                impacto = &candidato;
                break;
            }
        }
        if (impacto && impacto->isTrigger) {
            engine::Physics::sendTriggerEnter(impacto->collider->gameObject(), *myCollider);
        } else if (impacto) {
            // d > 0 here, since s > sqrMinimumExtent >= 0.
            myRigidbody->setPosition(impacto->point - (movimiento / d) * partialExtent);
        }
    }
    previousPosition = myRigidbody->position();
}

}  // namespace volandra
