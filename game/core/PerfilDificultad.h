#pragma once
// What the stored difficulty changes, in one table with one row per level: the rods and their
// figures, how fast the rods start and speed up, which figures leave the table, how long a shot
// ball rolls, and the online table's path and display name. The table's builder lays the rods
// and the balls out by it, each rod reads its starting speed and its figures' fate from it, and
// the score client its table's path and the difficulty's name (both taken from the score
// protocol, common/ScoreProtocol.h). Any stored code other than the three levels has a row of
// its own: the rods and balls as the table's builder sets them, with no change of speed and no
// figure moved, and the hard level's online table and name.
//
// The rows are fixed for the life of the process; the references handed out stay valid.

#include <cstdint>
#include <string>
#include <vector>

namespace volandra {

/// One figure of a rod: its offset along z from the rod's middle, world units, and whether it
/// is tagged "atacantedesaparecer" (one of the figures an easy match takes off the table).
struct FiguraBarra {
    float z;
    bool desaparece;
};

/// One rod as the table's builder makes it. The i-th rod of a level stands at
/// GeometriaMesa::kXBarras[i], from the goal outwards.
struct DefinicionBarra {
    /// The rod's object name.
    const char* nombre;
    /// Signed tuning speed along z, units per second (the sign is its first direction), before
    /// the level's divisor.
    float velocidad;
    std::vector<FiguraBarra> figuras;
};

/// What a rod does, before its first frame, with the figures tagged "atacantedesaparecer".
enum class FigurasQuitables {
    /// Deactivated: they take no part in the match.
    Quitadas,
    /// Activated, whatever the scene had made of them.
    Puestas,
    /// Left as the scene set them.
    ComoEstan,
};

struct PerfilDificultad {
    /// The name the player reads ("Easy", "Medium", "Hard").
    std::string nombre;
    /// The rods, from the goal outwards (one per GeometriaMesa::kXBarras).
    std::vector<DefinicionBarra> barras;
    /// A rod's starting speed is its tuning speed divided by this, dimensionless (1: as tuned).
    float divisorVelocidad;
    /// Factor applied to a rod's speed at each speed-up, dimensionless.
    float multiplicadorBarraCadaXs;
    /// Game time between a rod's speed-ups, seconds.
    int segundosParaAumentarVelocidad;
    /// A rod speeds up while its speed's size is at most this times its start, dimensionless.
    float multiplicadorMaximo;
    FigurasQuitables figurasQuitables;
    /// Seconds of game time a shot ball rolls before it starts to vanish.
    float segundosVidaBola;
    /// Path of this level's online table on the score server, from its root (the protocol's).
    std::string rutaTabla;
};

/// The row of stored code `dificultad` (ClaseEstatica::dificultadBaja, dificultadMedia,
/// dificultadAlta), or the row for any other code.
const PerfilDificultad& perfilDificultad(std::int32_t dificultad);
/// The row of the stored difficulty, read now (PlayerPrefsController::GetDificultad()).
const PerfilDificultad& perfilDificultadActual();

}  // namespace volandra
