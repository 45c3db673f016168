#include "game/table/EncuadreMesa.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/FieldOfViewFit.h"

namespace volandra {

namespace {

float aspectoDe(const engine::Screen& pantalla) {
    return pantalla.width > 0 && pantalla.height > 0
               ? static_cast<float>(pantalla.width) / static_cast<float>(pantalla.height)
               : EncuadreMesa::kAspectoSinSubida;
}

}  // namespace

engine::Vec3 EncuadreMesa::posicionPara(float aspecto) const {
    const float t = std::clamp(
        (kAspectoSinSubida - aspecto) / (kAspectoSinSubida - kAspectoSubidaEntera), 0.0f, 1.0f);
    // Not a bit moved at 9:16 and wider: the seeded matches are played from this very pose.
    if (t <= 0.0f)
        return posicion;
    // A turn about the horizontal axis through `mira` across the table (z), which raises the
    // camera over the table's length and keeps its distance.
    const engine::Vec3 brazo = posicion - mira;
    const float giro = t * elevacionExtra * engine::kDegToRad;
    const float c = engine::portable::cos(giro), s = engine::portable::sin(giro);
    // x points from the goal to the player: climbing takes the camera towards −x.
    return mira + engine::Vec3(brazo.x * c - brazo.y * s, brazo.x * s + brazo.y * c, brazo.z);
}

void EncuadreMesa::start() {
    encuadra();
}

void EncuadreMesa::update() {
    if (aspectoDe(scene().screen()) != aspecto_)
        encuadra();
}

void EncuadreMesa::encuadra() {
    // The end-of-match move owns the camera once it has begun.
    if (const auto* animador = getComponent<engine::Animator>();
        animador && animador->getBool("finPartida"))
        return;
    aspecto_ = aspectoDe(scene().screen());
    actual_ = posicionPara(aspecto_);
    transform().setPosition(actual_);
    transform().lookAt(mira);
    if (auto* ajuste = getComponent<engine::FieldOfViewFit>())
        ajuste->setFramingPose(transform().position(), transform().rotation());
}

}  // namespace volandra
