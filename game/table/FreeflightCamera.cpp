/*
 * Each frame handles the look first and the flight second, so a move already follows the rotation
 * set in that same frame. The pitch is remembered in rotY between frames, while the yaw is read
 * back from the transform every time; both are written together with a roll of zero.
 */
#include "game/table/FreeflightCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"

namespace volandra {

void FreeflightCamera::start() {
    if (auto* cuerpo = getComponent<engine::Rigidbody>())
        cuerpo->setFreezeRotation(true);
}

void FreeflightCamera::update() {
    const engine::Input& entrada = scene().system<engine::Input>();
    engine::Transform& t = transform();

    if (entrada.getMouseButton(1)) {
        // In double and wrapped to a turn, so that a huge mouse delta turns the view by some
        // angle instead of overflowing into a NaN rotation.
        const double yaw = std::fmod(static_cast<double>(t.localEulerAngles().y) +
                                         static_cast<double>(entrada.getAxis("Mouse X")) *
                                             static_cast<double>(mouseSensitivityX),
                                     360.0);
        // The sum is left unwrapped because the clamp below bounds it: rotY 88 with a mouse delta
        // of 0.5 at sensitivity 5 gives 90.5, stored as 89.5.
        const double pitch =
            static_cast<double>(rotY) + static_cast<double>(entrada.getAxis("Mouse Y")) *
                                            static_cast<double>(mouseSensitivityY);
        // An infinite pitch may pass, since the clamp turns it into a limit; a NaN would survive
        // the clamp and stay in rotY for good.
        if (std::isfinite(yaw) && !std::isnan(pitch)) {
            rotY = static_cast<float>(std::clamp(pitch, -static_cast<double>(kPitchLimit),
                                                 static_cast<double>(kPitchLimit)));
            // Negated because rotY counts upwards as positive.
            t.setLocalEulerAngles({-rotY, static_cast<float>(yaw), 0.0f});
        }
    }

    const float f = entrada.getAxis("Vertical");
    const float s = entrada.getAxis("Horizontal");
    const float rapidez = entrada.getKey(engine::Key::LeftShift) ? speedFast : speedNormal;
    const float dt = time().dt();
    if (f != 0.0f)
        t.setLocalPosition(t.localPosition() +
                           t.localRotation() * engine::Vec3(0.0f, 0.0f, f * rapidez * dt));
    if (s != 0.0f)
        t.setLocalPosition(t.localPosition() +
                           t.localRotation() * engine::Vec3(s * rapidez * dt, 0.0f, 0.0f));
}

}  // namespace volandra
