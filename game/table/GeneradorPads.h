#pragma once
// The pad spawner: each press on its rectangle of the table makes a growing pad
// (PadMouseClickCrece) from its template at the touched point, as a child of the spawner's
// object with that object's world rotation, replacing the pad made before; while the touch is
// held it counts the held time up to tiempoMaximoCrecimiento, logging each new value; on the
// release it switches the pad's animator off, so that the pad keeps the pose it grew to. A
// press whose ray meets nothing keeps the old pad and its frozen pose.
//
// Its own object pushes balls too: a ball ("Bola") that starts touching it gains
// aumentoVelocidadX × tiempoMaximoCrecimiento on its x velocity, with "entramos de colision"
// in the log.
//
// Order within a frame: press, then held, then release.

#include "engine/core/Component.h"
#include "game/table/GeometriaMesa.h"

namespace engine {
class Template;
struct Collision;
}  // namespace engine

namespace volandra {

class PadMouseClickCrece;

class GeneradorPads : public engine::Component {
  public:
    /// Height at which new pads are made, world units: this table's top, on which a pad rests
    /// by its base.
    float posicionInicialY = GeometriaMesa::kAlturaMesa;
    /// The rectangle a new pad's spot keeps to, world units.
    float limiteZinferior = GeometriaMesa::kZMinAreaJugador;
    float limiteZsuperior = GeometriaMesa::kZMaxAreaJugador;
    float limiteXinferior = GeometriaMesa::kXMinAreaJugador;
    float limiteXsuperior = GeometriaMesa::kXMaxAreaJugador;
    /// Speed factor of the spawner's own contacts, units per second.
    float aumentoVelocidadX = 0.4f;
    /// Cap of the held-time counter, seconds; also multiplies aumentoVelocidadX on the
    /// spawner's own contacts.
    int tiempoMaximoCrecimiento = 1;
    /// The pad template: its root carries a PadMouseClickCrece (and an Animator that plays
    /// "padCreciendo").
    const engine::Template* pad = nullptr;
    /// The pad made last (a child of this object), or null before the first.
    PadMouseClickCrece* newPad = nullptr;
    /// Held time of the current touch, seconds of game time, capped at tiempoMaximoCrecimiento.
    float contadorTiempo = 0.0f;

    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;

  private:
    /// Whether the template can make pads; says once in the log why not.
    bool plantillaValida();
    void Pulsa();
    void Mantiene();
    void Suelta();
    bool avisado_ = false;
};

}  // namespace volandra
