#include "game/core/PerfilDificultad.h"

#include "common/ScoreProtocol.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra {

namespace {

/// The rods from the goal outwards, tuned with the built-in player and a player who only shoots
/// straight, over 50 seeds a difficulty (bench/match/bot-stats.sh, straight-stats.sh) and the
/// power-up boxes in play. Every rod travels (its end stops keep a ball's width from the walls,
/// so three figures stand at most 0.15 apart); they start in alternate directions at different
/// speeds, the defence fastest, so the gaps between them keep changing and a faster start (hard)
/// shuts them sooner. The goalkeeper and the forwards cover the whole mouth between them. The
/// midfield's −z figure leaves on easy: an open side lane, not the middle, which with the middle
/// figure gone made easy matches run on and on.
std::vector<DefinicionBarra> barrasComunes() {
    return {
        {"Portero", 0.3f, {{0.0f, false}}},
        {"Defensa", -0.55f, {{-0.12f, false}, {0.12f, false}}},
        {"Medios", 0.3f, {{-0.15f, true}, {0.0f, false}, {0.15f, false}}},
        {"Delanteros", -0.3f, {{0.0f, false}}},
    };
}

/// Hard's faster rods alone do not make it harder for a player who shoots straight: they knock
/// a blocked ball about until it goes in as often as medium's slower ones let a shot through.
/// So hard also plays a second forward, and its balls leave sooner.
std::vector<DefinicionBarra> barrasDificil() {
    std::vector<DefinicionBarra> barras = barrasComunes();
    barras.back() = {"Delanteros", -0.3f, {{-0.1f, false}, {0.1f, false}}};
    return barras;
}

/// Easy and medium start every rod this many times slower than its tuning speed.
constexpr float kDivisorFacilMedia = 1.4f;
/// A rod's speed-ups, the same on every level.
constexpr float kMultiplicadorCadaXs = 1.05f;
constexpr int kSegundosAumento = 5;
constexpr float kMultiplicadorMaximo = 2.5f;
/// A shot ball's roll before it vanishes, seconds: hard's is shorter (see barrasDificil).
constexpr float kSegundosVidaBola = 8.0f;
constexpr float kSegundosVidaBolaDificil = 6.0f;

/// A code that no level has; the protocol gives every such code the same table.
constexpr std::int32_t kCodigoSinNivel = -1;

struct Tabla {
    PerfilDificultad facil, media, alta, otra;
};

const Tabla& tabla() {
    // Made on first use, after ClaseEstatica's names exist.
    static const Tabla filas{
        {ClaseEstatica::dificultadBajaString, barrasComunes(), kDivisorFacilMedia,
         kMultiplicadorCadaXs, kSegundosAumento, kMultiplicadorMaximo, FigurasQuitables::Quitadas,
         kSegundosVidaBola, std::string(ScoreProtocol::tablePath(ClaseEstatica::dificultadBaja))},
        {ClaseEstatica::dificultadMediaString, barrasComunes(), kDivisorFacilMedia,
         kMultiplicadorCadaXs, kSegundosAumento, kMultiplicadorMaximo, FigurasQuitables::Puestas,
         kSegundosVidaBola, std::string(ScoreProtocol::tablePath(ClaseEstatica::dificultadMedia))},
        {ClaseEstatica::dificultadAltaString, barrasDificil(), 1.0f, kMultiplicadorCadaXs,
         kSegundosAumento, kMultiplicadorMaximo, FigurasQuitables::Puestas,
         kSegundosVidaBolaDificil,
         std::string(ScoreProtocol::tablePath(ClaseEstatica::dificultadAlta))},
        // A code no level has: the scene's own rods and balls, and the hard level's table.
        {std::string(ScoreProtocol::difficultyName(kCodigoSinNivel)), barrasComunes(), 1.0f,
         kMultiplicadorCadaXs, kSegundosAumento, kMultiplicadorMaximo, FigurasQuitables::ComoEstan,
         kSegundosVidaBola, std::string(ScoreProtocol::tablePath(kCodigoSinNivel))},
    };
    return filas;
}

}  // namespace

const PerfilDificultad& perfilDificultad(std::int32_t dificultad) {
    switch (dificultad) {
        case ClaseEstatica::dificultadBaja:
            return tabla().facil;
        case ClaseEstatica::dificultadMedia:
            return tabla().media;
        case ClaseEstatica::dificultadAlta:
            return tabla().alta;
        default:
            return tabla().otra;
    }
}

const PerfilDificultad& perfilDificultadActual() {
    return perfilDificultad(PlayerPrefsController::GetDificultad());
}

}  // namespace volandra
