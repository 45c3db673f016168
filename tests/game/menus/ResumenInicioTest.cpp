// What the menus show beside their controls: the main menu's best score and last match, and
// the settings' volumes with their values as the sliders move.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EscenasMenu.h"
#include "game/menus/ResumenInicio.h"
#include "game/menus/ValorSlider.h"

namespace volandra {
namespace {

TEST(ResumenInicio, ShowsTheBestScoreAndTheLastMatchOfThisRunWhenThereAreAny) {
    struct Caso {
        int mejor, ultima;
        const char* texto;
    } casos[] = {
        {0, 0, ""},  // a new player
        {1188, 0, "Best score 1188"},
        {1188, 640, "Best score 1188    Last match 640"},
        {0, 35, "Last match 35"},  // a best of 0 is not stored
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ResumenInicio::Texto(c.mejor, c.ultima), c.texto) << c.mejor << " " << c.ultima;

    // In the menu: from the stored best and the match that ended in this run.
    prueba::EscenasMenu m;
    m.prefs.setInt("gdpr_respuesta", 1);
    m.prefs.setInt("score_max", 900);
    ClaseEstatica::Puntuacion(412);
    m.carga(escenas::kInicio);
    EXPECT_EQ(m.llamado<engine::Text>("TextoResumen").text, "Best score 900    Last match 412");
}

TEST(ValorSlider, TheVolumesShowTheirValuesAsTheSlidersMove) {
    EXPECT_EQ(ValorSlider::Texto("Music", 0.0f), "Music 0%");
    EXPECT_EQ(ValorSlider::Texto("Music", 0.705f), "Music 71%");
    EXPECT_EQ(ValorSlider::Texto("Music", 1.0f), "Music 100%");
    EXPECT_EQ(ValorSlider::Texto("Music", std::numeric_limits<float>::quiet_NaN()), "Music 0%");

    prueba::EscenasMenu m;
    m.prefs.setFloat("music_volume", 0.7f);
    m.prefs.setFloat("fx_volume", 0.25f);
    m.carga(escenas::kSettings);
    m.frame();
    EXPECT_EQ(m.llamado<engine::Text>("EtiquetaMusica").text, "Music 70%");
    EXPECT_EQ(m.llamado<engine::Text>("EtiquetaEfectos").text, "Effects 25%");
    m.llamado<engine::Slider>("SliderEfectos").setValue(0.9f);
    m.frame();
    EXPECT_EQ(m.llamado<engine::Text>("EtiquetaEfectos").text, "Effects 90%");
    // The difficulty's steps are named under the slider.
    EXPECT_EQ(m.llamado<engine::Text>("PasoEasy").text, "Easy");
    EXPECT_EQ(m.llamado<engine::Text>("PasoMedium").text, "Medium");
    EXPECT_EQ(m.llamado<engine::Text>("PasoHard").text, "Hard");
}

}  // namespace
}  // namespace volandra
