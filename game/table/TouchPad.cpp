#include "game/table/TouchPad.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace volandra {

bool EmpujaBola(engine::Component& receptor, const engine::Collision& collision, float aumentoX) {
    if (collision.layerName != TouchPad::kCapaBola)
        return false;
    receptor.log().info(TouchPad::kTextoEntrada);
    // The body the ball's collider belongs to; a static collider on the ball layer has none and
    // is only logged.
    if (engine::Rigidbody* cuerpo = collision.rigidbody) {
        const engine::Vec3 v = cuerpo->velocity();
        cuerpo->setVelocity({v.x + aumentoX, v.y, v.z});
    }
    return true;
}

void TouchPad::start() {
    posicionInicialY = transform().position().y;
}

void TouchPad::onCollisionEnter(const engine::Collision& collision) {
    EmpujaBola(*this, collision, aumentoVelocidadX);
}

void TouchPad::onCollisionExit(const engine::Collision& collision) {
    if (collision.layerName == kCapaBola)
        log().info(kTextoSalida);
}

}  // namespace volandra
