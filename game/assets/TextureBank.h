#pragma once
// The game's surfaces: the pitch on the table top, the goal's net, the ball's panels, the
// walls' wood and the room's floor, painted in code into small textures the first time each is
// asked for and shared after that (no image files ship with the game), each handed out as a whole
// material: the texture with the mapping, repeat and shine it was painted for. Colours are baked
// into the textures, so every material's colour is white; a fading object lowers its alpha.

#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace volandra::assets {

enum class Textura {
    Balon,   ///< a ball's black and white panels, in the sphere's own coordinates
    Red,     ///< a goal net: white strands 1.5 cm apart over faces that are nearly clear
    Madera,  ///< the walls' light wood, its grain along each face's longer side
    Suelo,   ///< the room's floor seen from above: boards in a pool of light under the table,
             ///< fading to kColorSala at the edges
};

/// How many textures Textura names: the enumerators run from 0 to this count minus one.
inline constexpr int kNumeroTexturas = static_cast<int>(Textura::Suelo) + 1;

/// The room beyond the pool of light, linear RGB: the floor's edges fade into it, and a camera
/// over the table clears to it, so that the floor has no visible end.
inline constexpr engine::Vec3 kColorSala{0.055f, 0.06f, 0.085f};
/// The side of the square the floor's texture covers, world units, centred under the table.
inline constexpr float kLadoSuelo = 8.0f;

/// The material of `textura`; its texture is painted on the first call and shared after.
engine::Material material(Textura textura);
/// The table top's material: a football pitch seen from above over a box `tamano` world units
/// long (x) and wide (z), its field `margen` inside the box's edges along x and z, the margin
/// and the box's sides dark wood. Painted once per size and shared.
engine::Material materialCampo(engine::Vec2 tamano, engine::Vec2 margen);

/// The texture of `textura` painted afresh on every call (what material() does once), for
/// measurement.
engine::TextureRef pinta(Textura textura);
/// The pitch's texture painted afresh, for measurement.
engine::TextureRef pintaCampo(engine::Vec2 tamano, engine::Vec2 margen);

}  // namespace volandra::assets
