/*
 * Compares the profile returned for five difficulty codes with a hand-written table. Each row
 * holds what may differ between levels; the rod names, rod speeds and speed-up settings are the
 * same for every code here and are compared with single values. No scene or store is needed, since
 * perfilDificultad takes just the code.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/PerfilDificultad.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {
namespace {

// The whole table, read straight: a change of any level's tuning shows here first, and must
// then be a change of play that the determinism test's golden values also record.
TEST(PerfilDificultad, EachLevelHasItsRodsSpeedsBallLifeAndOnlineTable) {
    struct Caso {
        std::int32_t codigo;
        std::string nombre;
        std::vector<std::size_t> figurasPorBarra;
        std::size_t figurasQueSeVan;
        float divisor;
        FigurasQuitables figuras;
        float vidaBola;
        std::string ruta;
    };
    // Codes 3 and -1 lie just outside 0 to 2, one on each side. They share the hard level's name,
    // divisor and route, but keep one figure on the last rod and a ball life of 8.
    const Caso casos[] = {
        {0,
         "Easy",
         {1, 2, 3, 1},
         1,
         1.4f,
         FigurasQuitables::Quitadas,
         8.0f,
         "/scores/display_easy.php"},
        {1,
         "Medium",
         {1, 2, 3, 1},
         1,
         1.4f,
         FigurasQuitables::Puestas,
         8.0f,
         "/scores/display_medium.php"},
        {2, "Hard", {1, 2, 3, 2}, 1, 1.0f, FigurasQuitables::Puestas, 6.0f, "/scores/display.php"},
        // Any other code: the scene's rods and balls untouched, and the hard level's table.
        {3,
         "Hard",
         {1, 2, 3, 1},
         1,
         1.0f,
         FigurasQuitables::ComoEstan,
         8.0f,
         "/scores/display.php"},
        {-1,
         "Hard",
         {1, 2, 3, 1},
         1,
         1.0f,
         FigurasQuitables::ComoEstan,
         8.0f,
         "/scores/display.php"},
    };
    // Entry i of these lists and of figurasPorBarra belongs to rod i, so a new rod needs an entry
    // in each.
    const std::vector<std::string> nombresBarras = {"Portero", "Defensa", "Medios", "Delanteros"};
    const std::vector<float> velocidades = {0.3f, -0.55f, 0.3f, -0.3f};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        const PerfilDificultad& perfil = perfilDificultad(caso.codigo);
        EXPECT_EQ(perfil.nombre, caso.nombre);
        // Must stop the case on a mismatch, because the loop uses i to index lists of four
        // entries.
        ASSERT_EQ(perfil.barras.size(), std::size(GeometriaMesa::kXBarras));
        // Counted over all the rods of a level. The total is 1 in all five rows, whatever
        // figurasQuitables holds, so the mark on a figure does not depend on that setting.
        std::size_t seVan = 0;
        for (std::size_t i = 0; i < perfil.barras.size(); ++i) {
            const DefinicionBarra& barra = perfil.barras[i];
            EXPECT_EQ(barra.nombre, nombresBarras[i]);
            EXPECT_FLOAT_EQ(barra.velocidad, velocidades[i]);
            EXPECT_EQ(barra.figuras.size(), caso.figurasPorBarra[i]) << barra.nombre;
            for (const FiguraBarra& figura : barra.figuras)
                seVan += figura.desaparece ? 1 : 0;
        }
        EXPECT_EQ(seVan, caso.figurasQueSeVan);
        EXPECT_FLOAT_EQ(perfil.divisorVelocidad, caso.divisor);
        EXPECT_EQ(perfil.figurasQuitables, caso.figuras);
        EXPECT_FLOAT_EQ(perfil.multiplicadorBarraCadaXs, 1.05f);
        EXPECT_EQ(perfil.segundosParaAumentarVelocidad, 5);
        EXPECT_FLOAT_EQ(perfil.multiplicadorMaximo, 2.5f);
        EXPECT_FLOAT_EQ(perfil.segundosVidaBola, caso.vidaBola);
        EXPECT_EQ(perfil.rutaTabla, caso.ruta);
    }
}

}  // namespace
}  // namespace volandra
