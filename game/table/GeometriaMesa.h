#pragma once
// The table's measurements, world units, y up, in one place: the scene builder lays the table
// out by them, and the components that play on it (the striker spawner, the built-in player)
// reason with them. Nothing here is tuned per scene; a table of other measurements is another
// table.
//
//   The table top's surface is at y = kAlturaMesa; a ball of radius kRadioBola rests with its
//   centre at kYBola.
//   The playing field is x in [kXPorteria, kXFondo], z in [-kMitadAncho, kMitadAncho], walled on
//   both z sides and both ends; the goal mouth is |z| <= kMitadPorteria at x = kXPorteria (two
//   fifths of the width).
//   The player's area, where strikers stand, is x in [kXMinAreaJugador, kXMaxAreaJugador],
//   z in [kZMinAreaJugador, kZMaxAreaJugador].
//   The rods stand at kXBarras, between the goal and x = kXBarraMasCercana, leaving the strip
//   x in [kXFranjaLibreMin, kXFranjaLibreMax] free for power-up boxes.

namespace volandra {

struct GeometriaMesa {
    /// Height of the table top's surface.
    static constexpr float kAlturaMesa = 0.752f;
    /// Radius of a ball.
    static constexpr float kRadioBola = 0.04f;
    /// Height of the centre of a ball resting on the table (kAlturaMesa + kRadioBola).
    static constexpr float kYBola = 0.792f;
    /// Inner faces of the end walls: the goal line and the player's end.
    static constexpr float kXPorteria = -0.76f;
    static constexpr float kXFondo = 0.45f;
    /// Half the inner width, from the middle to either side wall.
    static constexpr float kMitadAncho = 0.33f;
    /// Half the width of the goal mouth.
    static constexpr float kMitadPorteria = 0.13f;

    /// The player's area: where a striker may stand and where a touch aims from.
    static constexpr float kXMinAreaJugador = -0.1f;
    static constexpr float kXMaxAreaJugador = 0.39f;
    static constexpr float kZMinAreaJugador = -0.29f;
    static constexpr float kZMaxAreaJugador = 0.29f;
    /// Heights of a striker's feet and of its aiming arrow over the table.
    static constexpr float kYAtacante = 0.76f;
    static constexpr float kYFlecha = 0.78f;

    /// Where the rods stand along x, from the goal outwards: goalkeeper, defence, midfield,
    /// forwards.
    static constexpr float kXBarras[] = {-0.66f, -0.52f, -0.37f, -0.205f};
    /// The player's side of the nearest rod's figures: everything from here to the player's end
    /// is free of rods.
    static constexpr float kXBarraMasCercana = -0.193f;
    /// The strip kept free of rods for the power-up boxes.
    static constexpr float kXFranjaLibreMin = -0.279f;
    static constexpr float kXFranjaLibreMax = -0.229f;
};

// The resting ball's height is written out rather than summed, so that its value is the one the
// tuning has always carried; it must still agree with the sum.
static_assert(GeometriaMesa::kYBola - (GeometriaMesa::kAlturaMesa + GeometriaMesa::kRadioBola) <
                      1e-6f &&
                  (GeometriaMesa::kAlturaMesa + GeometriaMesa::kRadioBola) - GeometriaMesa::kYBola <
                      1e-6f,
              "a resting ball's centre is one radius above the table top");
static_assert(GeometriaMesa::kXPorteria < GeometriaMesa::kXMinAreaJugador &&
                  GeometriaMesa::kXMaxAreaJugador < GeometriaMesa::kXFondo &&
                  -GeometriaMesa::kMitadAncho < GeometriaMesa::kZMinAreaJugador &&
                  GeometriaMesa::kZMaxAreaJugador < GeometriaMesa::kMitadAncho,
              "the player's area lies inside the field");
static_assert(GeometriaMesa::kXBarraMasCercana < GeometriaMesa::kXMinAreaJugador,
              "no rod reaches into the player's area");

}  // namespace volandra
