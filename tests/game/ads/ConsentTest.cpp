// The consent gate, the two answers and the region check, on the game's "Inicio" and "GDPR".

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/ads/GDPRScript.h"
#include "game/menus/EscenasMenu.h"

namespace volandra {
namespace {

using prueba::EscenasMenu;

// Drives the game's menu scenes through EscenasMenu and checks how the stored answer,
// "gdpr_respuesta" in the preferences, steers them. The start scene gives way to the consent
// screen while the answer is missing or 0; a button pressed there stores 1 or 2 and brings the
// start scene back. The last test reads the log written as the consent scene loads, where the
// system's region is compared with 28 names. Each test sets the preferences or system values it
// needs before carga, because the scenes react to them from then on.
TEST(ComprobarGDPR, OnlyAMissingAnswerSendsThePlayerToTheConsentScreen) {
    struct Caso {
        std::optional<int> guardada;  // nullopt: never stored
        const char* destino;
    } casos[] = {{std::nullopt, escenas::kGDPR},
                 {0, escenas::kGDPR},
                 {1, escenas::kInicio},
                 {2, escenas::kInicio},
                 {5, escenas::kInicio},
                 // Any stored value but 0 lets the menu go on, a negative one too.
                 {-1, escenas::kInicio}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.guardada ? std::to_string(*c.guardada) : "never stored");
        EscenasMenu m;
        if (c.guardada)
            m.prefs.setInt("gdpr_respuesta", *c.guardada);
        m.carga(escenas::kInicio);
        m.frame();
        EXPECT_EQ(m.activa(), c.destino);
    }
}

TEST(ContestacionGDPR, EachAnswerIsStoredLoggedAndLetsTheMenuThrough) {
    struct Caso {
        const char* boton;
        int respuesta;
    } casos[] = {{"BotonPersonalizados", 1}, {"BotonNoPersonalizados", 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        EscenasMenu m;
        m.carga(escenas::kInicio);
        m.frame();
        ASSERT_EQ(m.activa(), escenas::kGDPR);
        // Any scale other than 1 will do: the 1.0 expected below then has to come from what the
        // press sets off, not from the starting value.
        m.s().time().timeScale = 0.5;
        m.pulsa(c.boton);
        EXPECT_EQ(PlayerPrefsController::GetGDPR(), c.respuesta);
        EXPECT_TRUE(m.e.log.saw(std::to_string(c.respuesta)));
        EXPECT_DOUBLE_EQ(m.s().time().timeScale, 1.0);
        // Thirty frames leave the gate time to act again. A start scene that did not accept the
        // new answer would have gone back to the consent screen by then.
        for (int i = 0; i < 30; ++i)
            m.frame();
        EXPECT_EQ(m.activa(), escenas::kInicio);
    }
}

TEST(ContestacionGDPR, TheAnswerCanBeChangedFromTheSettings) {
    EscenasMenu m;
    // Starting from 1 shows that the press replaces an answer already given, not only a missing
    // one.
    m.prefs.setInt("gdpr_respuesta", 1);
    m.carga(escenas::kSettings);
    m.pulsa("BotonPrivacidad");
    ASSERT_EQ(m.activa(), escenas::kGDPR);
    m.pulsa("BotonNoPersonalizados");
    EXPECT_EQ(PlayerPrefsController::GetGDPR(), 2);
    EXPECT_EQ(m.activa(), escenas::kInicio);
}

/// The log lines of the region check, from "Pais encontrado" on.
std::vector<std::string> lineasRegion(const engine::Log& log) {
    std::vector<std::string> lineas;
    bool dentro = false;
    for (const engine::LogLine& line : log.captured()) {
        // rfind with position 0 matches at the start of the line only. Once set, dentro stays set,
        // so later lines are kept whatever they say.
        dentro = dentro || line.text.rfind("Pais encontrado ", 0) == 0;
        if (dentro)
            lineas.push_back(line.text);
    }
    return lineas;
}

TEST(GDPRScript, ComparesTheRegionWithAllTwentyEightNamesInOrder) {
    struct Caso {
        const char* region;
        bool alcanzable;
        // Comparing goes on after a match: "Spain" gives 25 "otro pais" lines, the one match, then
        // 2 more. Names are matched exactly, so "spain" gives 28 misses.
        int posicion;  // of "miembro de la union europea" among the 28, or -1
    } casos[] = {{"Spain", true, 25},  {"Austria", false, 0}, {"United Kingdom", true, 27},
                 {"Narnia", true, -1}, {"spain", true, -1},   {"", false, -1},
                 {"Czechia", true, -1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.region);
        EscenasMenu m;
        m.os.region = c.region;
        m.os.language = "Spanish";
        m.os.reachable = c.alcanzable;
        m.carga(escenas::kGDPR);

        // The whole list is compared, so an extra line fails too: 2 opening lines, 28 comparisons
        // and 2 closing lines make 32.
        std::vector<std::string> esperadas = {std::string("Pais encontrado ") + c.region,
                                              "This system is in Spanish"};
        for (int i = 0; i < 28; ++i)
            esperadas.push_back(i == c.posicion ? "miembro de la union europea" : "otro pais");
        esperadas.push_back(c.region);
        esperadas.push_back(c.alcanzable ? "Network available!" : "Network unavailable!");
        EXPECT_EQ(lineasRegion(m.e.log), esperadas);
        EXPECT_EQ(m.s().findObjectOfType<GDPRScript>()->EsMiembroUE(), c.posicion >= 0);
    }
}

}  // namespace
}  // namespace volandra
