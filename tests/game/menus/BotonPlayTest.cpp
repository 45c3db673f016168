// Where the play button and the three difficulty buttons lead, by the two stored flags.

#include "game/menus/BotonPlay.h"

#include <gtest/gtest.h>

#include "game/menus/ControladorDificultad.h"
#include "game/menus/EscenasMenu.h"

namespace volandra {
namespace {

using prueba::EscenasMenu;

/// A stored "skip_help" of this value means the key was never written.
constexpr int kSinClave = -1;

// The stored flags are set before the menu loads, then one press shows the route. While dado_play
// is 0 the selector comes up whatever skip_help holds; once it is 1, skip_help picks between match
// and demo.
TEST(BotonPlay, LeadsToTheSelectorUntilADifficultyIsChosenThenToTheMatchOrTheDemo) {
    struct Caso {
        int dadoPlay;
        int skipHelp;
        const char* destino;
    } casos[] = {
        {0, 0, escenas::kSelectorDificultad},
        {0, 1, escenas::kSelectorDificultad},
        {1, 1, escenas::kJuego},
        {1, 0, escenas::kAyuda},
        {1, kSinClave, escenas::kAyuda},
        // Only exactly 1 skips the demo.
        {1, 2, escenas::kAyuda},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.dadoPlay) + " x " + std::to_string(c.skipHelp));
        EscenasMenu m;
        // With the consent question already answered the main menu stays up, so its play button
        // can be pressed.
        m.prefs.setInt("gdpr_respuesta", 1);
        m.prefs.setInt("dado_play", c.dadoPlay);
        // For kSinClave nothing is stored, not even -1, so the case exercises the default the game
        // uses for an absent key.
        if (c.skipHelp != kSinClave)
            m.prefs.setInt("skip_help", c.skipHelp);
        m.carga(escenas::kInicio);
        m.pulsa("BotonPlay");
        EXPECT_EQ(m.activa(), c.destino);
    }
}

TEST(ControladorDificultad, EachButtonStoresItsDifficultyAndThePlayFlagBeforeLeaving) {
    struct Caso {
        const char* boton;
        int dificultad;
        int skipHelp;
    } casos[] = {
        {"BotonEasy", 0, 1},         {"BotonMedium", 1, 1}, {"BotonHard", 2, 1},
        {"BotonEasy", 0, 0},         {"BotonMedium", 1, 0}, {"BotonHard", 2, 0},
        {"BotonEasy", 0, kSinClave}, {"BotonMedium", 1, 2}, {"BotonHard", 2, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.boton) + " skip_help " + std::to_string(c.skipHelp));
        EscenasMenu m;
        if (c.skipHelp != kSinClave)
            m.prefs.setInt("skip_help", c.skipHelp);
        m.carga(escenas::kSelectorDificultad);
        // Forgets the keys written by the set-up and the scene load, leaving only the click's own
        // writes for the comparison.
        m.prefs.escritas.clear();
        // Clicks directly instead of through pulsa, which would also run a frame and carry out the
        // load before the stored values and the still active selector could be checked.
        EXPECT_TRUE(m.llamado<engine::Button>(c.boton).click());
        // The whole list is compared, so a swapped order or an extra write fails too.
        EXPECT_EQ(m.prefs.escritas, (std::vector<std::string>{"dificultad_actual", "dado_play"}));
        EXPECT_EQ(PlayerPrefsController::GetDificultad(), c.dificultad);
        EXPECT_EQ(PlayerPrefsController::GetDadoPlay(), 1);
        EXPECT_EQ(m.activa(), escenas::kSelectorDificultad) << "the load waits for the frame's end";
        m.frame();
        // Only exactly 1 skips the demo: 0, 2 and a key never written all lead to it.
        EXPECT_EQ(m.activa(), c.skipHelp == 1 ? escenas::kJuego : escenas::kAyuda);
    }
}

TEST(BotonPlay, AfterADifficultyHasBeenChosenPlayNeverShowsTheSelectorAgain) {
    EscenasMenu m;
    m.prefs.setInt("gdpr_respuesta", 1);
    m.prefs.setInt("skip_help", 1);
    m.carga(escenas::kInicio);
    m.pulsa("BotonPlay");
    ASSERT_EQ(m.activa(), escenas::kSelectorDificultad);
    // This press is what stores dado_play; the test never sets it by hand.
    m.pulsa("BotonHard");
    ASSERT_EQ(m.activa(), escenas::kJuego);
    m.atras();
    // atras has already run the frame with the key down; this further one lets the load of the
    // main menu take place.
    m.frame();
    ASSERT_EQ(m.activa(), escenas::kInicio);
    // The same button now takes the other route, because the preferences belong to the fixture and
    // outlast the scene loads.
    m.pulsa("BotonPlay");
    EXPECT_EQ(m.activa(), escenas::kJuego);
}

}  // namespace
}  // namespace volandra
