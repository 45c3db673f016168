#pragma once
// The look of a table-football figure: a head with its hair, a body with arms, shorts, two legs
// and boots, in the colours of a kit, built as child objects of the figure that touch nothing
// and only draw. The parts are laid out as fractions of the figure's size (its collider's), so a
// figure of other measurements keeps its proportions; a rod through the figure at 0.3 of its
// height above its centre passes through its chest.
//
// The figure's own object keeps whatever collider it has; the parts add none.

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace volandra::assets {

/// The colours of one team, linear RGB 0..1.
struct Equipacion {
    engine::Vec3 camiseta;
    engine::Vec3 pantalon;
    engine::Vec3 medias;
    engine::Vec3 botas;
    engine::Vec3 piel;
    engine::Vec3 pelo;
};

/// The defenders' kit and the player's striker's.
const Equipacion& equipacionDefensas();
const Equipacion& equipacionAtacante();

/// Builds the parts of a figure `tamano` world units (depth along x, height, width along z)
/// centred on `figura`'s origin, as its children, facing +x when `haciaMasX` (else −x). The
/// body casts the figure's one blob shadow when `sombra`. Returns how many parts it made.
int vistefigura(engine::Scene& scene, engine::GameObject& figura, engine::Vec3 tamano,
                const Equipacion& equipacion, bool haciaMasX, bool sombra = true);

}  // namespace volandra::assets
