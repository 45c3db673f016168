#pragma once
// What the two touch pads share: the rectangle of the table they keep to (by default the
// player's area), the height they keep, and what a ball does on meeting one. A ball ("Bola")
// that starts touching the pad's object gains aumentoVelocidadX on its x velocity, read at
// that moment, with y and z unchanged; the pad logs "entramos de colision", and on the end of
// that contact "salimos de colision". Contacts with other layers are ignored.

#include "engine/core/Component.h"
#include "game/table/GeometriaMesa.h"
#include "game/table/PuntoBajoPuntero.h"

namespace engine {
struct Collision;
}

namespace volandra {

class TouchPad : public engine::Component {
  public:
    /// Height the pad keeps, world units: the pad object's own height before its first frame.
    float posicionInicialY = 0.0f;
    /// The rectangle the pad keeps to, world units.
    float limiteZinferior = GeometriaMesa::kZMinAreaJugador;
    float limiteZsuperior = GeometriaMesa::kZMaxAreaJugador;
    float limiteXinferior = GeometriaMesa::kXMinAreaJugador;
    float limiteXsuperior = GeometriaMesa::kXMaxAreaJugador;
    /// Speed added to a ball's x velocity on contact, units per second.
    float aumentoVelocidadX = 0.4f;

    /// The log lines of a contact with a ball.
    static constexpr const char* kTextoEntrada = "entramos de colision";
    static constexpr const char* kTextoSalida = "salimos de colision";
    /// The layer of the balls the pads push.
    static constexpr const char* kCapaBola = "Bola";

    void start() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;

  protected:
    RectanguloMesa zona() const {
        return {limiteXinferior, limiteXsuperior, limiteZinferior, limiteZsuperior,
                posicionInicialY};
    }
};

/// Adds `aumentoX` to the x velocity of the body that `collision`'s other collider belongs to,
/// when that collider's object is on "Bola", and logs "entramos de colision". Returns whether it
/// was a ball.
bool EmpujaBola(engine::Component& receptor, const engine::Collision& collision, float aumentoX);

}  // namespace volandra
