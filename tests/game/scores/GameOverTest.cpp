// The game-over screen as the game builds it: the best score, the name field, sending once per
// visit, reset, restart and the back key, leaving with requests outstanding, and sharing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "EscenaMarcadores.h"
#include "common/Md5.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/ShareLink.h"
#include "game/scenes/GameScenes.h"
#include "game/scores/EnvioDatos.h"

namespace volandra {
namespace {

/// Preferences that count their writes, so that "stores nothing" can be seen.
class PrefsContadas : public engine::MemoryPrefsStore {
  public:
    void setInt(const std::string& key, std::int32_t value) override {
        // The count goes up on the call itself, even when the value is the one already stored, and
        // the base class still does the write so that reads see it.
        ++escrituras[key];
        MemoryPrefsStore::setInt(key, value);
    }
    void setString(const std::string& key, const std::string& value) override {
        ++escrituras[key];
        MemoryPrefsStore::setString(key, value);
    }
    // Keyed by preference name. Looking up a key that was never written inserts a 0, which lets
    // the tests compare against zero writes directly.
    std::map<std::string, int> escrituras;
};

/// Presses Escape on the frames asked for.
class TeclaAtras : public engine::InputSource {
  public:
    // A request for one press: a test sets it and the next poll consumes it.
    bool pulsar = false;
    void poll(engine::Input& input, engine::Scene&) override {
        if (pulsar)
            input.pressKey(engine::Key::Escape);
        else
            input.releaseKey(engine::Key::Escape);
        // Dropping the request here limits the press to a single poll. The following poll takes
        // the release branch, so the key is not held across the frames a test steps.
        pulsar = false;
    }
};

/// The screen loaded through the scene manager, as the match loads it.
struct PantallaFin {
    prueba::EscenaMarcadores e;
    PrefsContadas prefs;
    PlayerPrefsController::ScopedStore prefsEnUso{prefs};
    // Shared with the input system, because tests set pulsar long after the source was handed
    // over.
    std::shared_ptr<TeclaAtras> tecla = std::make_shared<TeclaAtras>();

    explicit PantallaFin(std::int32_t puntuacion, std::optional<std::int32_t> mejor = {},
                         std::string nombre = "Noname")
        : e(puntuacion) {
        e.services.prefs = &prefs;
        if (mejor)
            prefs.MemoryPrefsStore::setInt("score_max", *mejor);
        prefs.MemoryPrefsStore::setString("user_name", nombre);
        prefs.MemoryPrefsStore::setInt("dificultad_actual", 0);
        e.scene->system<engine::Input>().setSource(tecla);
        auto& escenas = e.scene->sceneManager();
        escenas.registerScene(escenas::kJuego, [](engine::Scene&) {});
        escenas.registerScene(escenas::kInicio, [](engine::Scene&) {});
        escenas.registerScene(escenas::kGameOver, construyeGameOver);
        escenas.loadScene(escenas::kGameOver);
        e.frames(2);
    }
    engine::Text& etiqueta(const char* nombre) {
        return *e.scene->find(nombre)->getComponent<engine::Text>();
    }
    engine::InputField& campo() { return *e.scene->findObjectOfType<engine::InputField>(); }
    void pulsa(const char* boton) {
        engine::GameObject* objeto = e.scene->find(boton);
        ASSERT_NE(objeto, nullptr) << boton;
        objeto->getComponent<engine::Button>()->click();
    }
    bool activo(const char* nombre) {
        for (engine::GameObject* o : e.scene->objects())
            if (o->name() == nombre)
                return o->activeSelf();
        return false;
    }
    std::string escena() { return e.scene->sceneManager().activeSceneName(); }
};

TEST(GameOver, TheBestScoreIsStoredOnlyWhenStrictlyGreater) {
    struct Case {
        std::optional<std::int32_t> mejor;
        std::int32_t ultima;
        int escrituras;
        const char* mostrado;
    } cases[] = {
        {{}, 0, 0, "Max Score: 0"},  // a first game scoring 0 stores nothing
        {{}, 120, 1, "Max Score: 120"},  {200, 200, 0, "Max Score: 200"},
        {200, 150, 0, "Max Score: 200"}, {200, 201, 1, "Max Score: 201"},
    };
    for (const Case& c : cases) {
        PantallaFin p(c.ultima, c.mejor);
        // The screen has already made its decision during construction. With 200 stored, a score
        // of 201 gives one write, while 200 and 150 give none.
        EXPECT_EQ(p.prefs.escrituras["score_max"], c.escrituras) << c.ultima;
        EXPECT_EQ(p.etiqueta("TextoPuntuacionMaxima").text, c.mostrado);
        EXPECT_EQ(p.etiqueta("TextoPuntuacionFinal").text, "Score: " + std::to_string(c.ultima));
    }
}

TEST(GameOver, OpensWithTheStoredNameAndTheOwnRowHidden) {
    PantallaFin p(50, {}, "Ana");
    EXPECT_EQ(p.campo().text(), "Ana");
    EXPECT_EQ(p.etiqueta("TextoCampoNombre").text, "Ana");
    EXPECT_EQ(p.campo().characterLimit, 32);
    EXPECT_FALSE(p.activo("FilaPosicion"));
    EXPECT_EQ(p.etiqueta("TituloMarcadores").text, "Top Difficulty Easy");
    // Comparing the whole list also proves that opening the screen sends nothing but the table
    // request.
    EXPECT_EQ(p.e.http.requests(),
              std::vector<std::string>{std::string(prueba::kBase) + "/scores/display_easy.php"});
}

// The field keeps the score server's rule for names: typed or stored, a control, bidi or
// zero-width character or a byte order mark never gets in, so it is never sent.
TEST(GameOver, TheNameFieldNeverTakesWhatTheServerRefusesInANames) {
    PantallaFin p(50, {}, "Ev\xe2\x80\xaeil\xef\xbb\xbf");  // a stored name from before the rule
    EXPECT_EQ(p.campo().text(), "Evil");
    p.campo().setText("");
    p.campo().type("A\x1b[2J\x07");
    p.campo().type(std::string("\0n", 2));
    p.campo().type("a\xe2\x80\x8b\xe2\x81\xa6\xd8\x9c\xc2\x85\t\xc3\xb1");
    EXPECT_EQ(p.campo().text(), "A[2Jna\xc3\xb1");
}

TEST(GameOver, SendingStoresAChangedNameBlanksThePlainLabelsAndHidesTheButtons) {
    PantallaFin p(50, {}, "Ana");
    p.e.http.answer(std::string(prueba::kBase) + "/scores/display_easy.php", "ana\t90\n");
    p.e.frames(1);
    p.campo().setText("Ana María & co");
    p.pulsa("BotonEnviar");
    EXPECT_EQ(p.prefs.getString("user_name"), "Ana María & co");
    // Request 0 is the table asked for on opening, so request 1 is the one the button sent.
    ASSERT_EQ(p.e.http.requests().size(), 2u);
    // Spaces become plus signs and í becomes its two UTF-8 bytes, %c3%ad, in lower-case hex. The
    // ampersand must be %26, or it would end the name parameter early.
    EXPECT_NE(p.e.http.requests()[1].find("name=Ana+Mar%c3%ada+%26+co&score=50"),
              std::string::npos);
    // The plain labels are blank, the rich ones keep their text; the value stays typed.
    EXPECT_EQ(p.etiqueta("TextoCampoNombre").text, "");
    EXPECT_EQ(p.campo().text(), "Ana María & co");
    EXPECT_EQ(p.etiqueta("TextoNombres").text, "");
    EXPECT_EQ(p.etiqueta("TextoPuntuacionFinal").text, "Score: 50");
    EXPECT_EQ(p.etiqueta("TituloMarcadores").text, "Top Difficulty Easy");
    EXPECT_EQ(p.etiqueta("BotonJugarTexto").text, "Play again");
    EXPECT_FALSE(p.activo("BotonReset"));
    EXPECT_FALSE(p.activo("BotonEnviar"));

    // Sending again with the name unchanged (a new visit) does not store it again.
    PantallaFin otra(60, {}, "Ana");
    otra.pulsa("BotonEnviar");
    EXPECT_EQ(otra.prefs.escrituras["user_name"], 0);
    EXPECT_NE(otra.e.http.requests()[1].find("name=Ana&score=60"), std::string::npos);
}

TEST(GameOver, ResetClearsTheFieldNotTheStoredName) {
    PantallaFin p(5, {}, "Ana");
    p.pulsa("BotonReset");
    EXPECT_EQ(p.campo().text(), "");
    EXPECT_EQ(p.etiqueta("TextoCampoNombre").text, "");
    EXPECT_EQ(p.prefs.getString("user_name"), "Ana");
    // Sending now sends an empty name and stores it.
    p.pulsa("BotonEnviar");
    EXPECT_NE(p.e.http.requests().back().find("addscore.php?name=&score=5"), std::string::npos);
    // The empty name differs from the stored Ana, so it counts as a change and replaces it.
    EXPECT_EQ(p.prefs.getString("user_name"), "");
}

TEST(GameOver, RestartTheMenuButtonAndTheBackKeyWorkBeforeAndAfterSending) {
    enum class Salida { Jugar, Menu, Atras };
    for (const bool enviado : {false, true}) {
        for (const Salida salida : {Salida::Jugar, Salida::Menu, Salida::Atras}) {
            PantallaFin p(5);
            if (enviado)
                p.pulsa("BotonEnviar");
            if (salida == Salida::Atras)
                p.tecla->pulsar = true;
            else
                p.pulsa(salida == Salida::Menu ? "BotonMenu" : "BotonJugar");
            p.e.frames(2);
            EXPECT_EQ(p.escena(), salida == Salida::Jugar ? escenas::kJuego : escenas::kInicio)
                << enviado << static_cast<int>(salida);
        }
    }
}

TEST(GameOver, ShowsTheRunsGoalsAndShotsAndPlaysItsOwnMusic) {
    PantallaFin p(420);
    // The match's hand-over, then the screen as the match's end loads it.
    ClaseEstatica::Goles(4);
    ClaseEstatica::Tiros(11);
    p.e.scene->sceneManager().loadScene(escenas::kGameOver);
    p.e.frames(2);
    EXPECT_EQ(p.etiqueta("TextoPuntuacionFinal").text, "Score: 420");
    EXPECT_EQ(p.etiqueta("TextoResumenPartida").text, "Goals: 4   Shots: 11");
    p.pulsa("BotonEnviar");  // rich text: sending keeps it
    EXPECT_EQ(p.etiqueta("TextoResumenPartida").text, "Goals: 4   Shots: 11");

    // The loop starts with the screen at the stored music volume and ends with it.
    const auto sonidos = p.e.trace.eventsOf("sound");
    ASSERT_FALSE(sonidos.empty());
    EXPECT_EQ(sonidos[0]["clip"], "musicagameover");
    EXPECT_EQ(sonidos[0]["event"], "start");
    EXPECT_EQ(sonidos[0]["loop"], true);
    p.pulsa("BotonMenu");
    p.e.frames(2);
    bool parada = false;
    for (const auto& suceso : p.e.trace.eventsOf("sound"))
        parada |= suceso["clip"] == "musicagameover" && suceso["event"] == "stop";
    EXPECT_TRUE(parada);
}

// The own row under the table is for a player the table does not show: one inside the rows
// shown would read twice.
TEST(GameOver, TheOwnRowShowsOnlyWhenThePositionFallsOutsideTheRowsShown) {
    struct Case {
        const char* filas;
        const char* posicion;
        bool fuera;
    } cases[] = {
        {"a\t9\nb\t8\nc\t7\n", "2\n", false},  // in the table
        {"a\t9\nb\t8\nc\t7\n", "3", false},    // its last row
        {"a\t9\nb\t8\nc\t7\n", "4\n", true},   // past it
        {"", "1\n", true},                     // no table came
        {"a\t9\n", "0", true},                 // no position a table has
        {"a\t9\n", "-", true},                 // an answer that is no position
        {"a\t9\n", "99999999999999999999", true},
    };
    for (const Case& c : cases) {
        PantallaFin p(5, {}, "Ana");
        const std::string tabla = std::string(prueba::kBase) + "/scores/display_easy.php";
        p.e.http.answer(tabla, c.filas);
        p.e.http.answer(std::string(prueba::kBase) +
                            "/scores/addscore.php?name=Ana&score=5&diff=0&hash=" +
                            md5Hex(std::string("Ana5") + prueba::kClave),
                        "");
        p.e.http.answer(std::string(prueba::kBase) +
                            "/scores/myposition.php?&score=5&diff=0&hash=" +
                            md5Hex(std::string("5") + prueba::kClave),
                        c.posicion);
        p.pulsa("BotonEnviar");
        p.e.frames(3);
        EXPECT_EQ(p.activo("FilaPosicion"), c.fuera) << c.filas << " / " << c.posicion;
        EXPECT_EQ(EnvioDatos::FilaPropiaFuera(
                      c.posicion, std::count(c.filas, c.filas + std::strlen(c.filas), '\n')),
                  c.fuera)
            << c.posicion;
    }
}

TEST(GameOver, LeavingWithRequestsOutstandingCancelsThem) {
    PantallaFin p(5);
    // Set after construction, so the opening table request is not held and just one request is
    // outstanding below.
    p.e.http.holdAnswers = true;
    p.pulsa("BotonEnviar");  // the add is held; the first table request was answered at once
    p.e.frames(1);
    EXPECT_EQ(p.e.http.outstanding(), 1u);
    p.tecla->pulsar = true;
    p.e.frames(2);
    EXPECT_EQ(p.escena(), escenas::kInicio);
    EXPECT_EQ(p.e.http.outstanding(), 0u);
    // Nothing outstanding could also mean answered; this count shows the request was cancelled.
    EXPECT_EQ(p.e.http.cancelledCount(), 1u);
    // Releasing now gives a request that escaped cancellation its chance to be answered.
    p.e.http.release();
    p.e.frames(2);  // nothing arrives for the screen that went
    EXPECT_FALSE(p.e.log.saw("Se inciia envio datos"));
}

TEST(GameOver, TwoQuickTapsShareOnceAndANewTapSharesAfterTheFocusReturns) {
    PantallaFin p(5);
    engine::Text& rotulo = p.etiqueta("BotonCompartirTexto");
    EXPECT_EQ(rotulo.text, "Share");
    p.pulsa("BotonCompartir");
    EXPECT_EQ(rotulo.text, "Sharing...");
    p.pulsa("BotonCompartir");
    // The ignored tap is answered on the button.
    EXPECT_EQ(rotulo.text, "Still sharing...");
    p.e.frames(3);
    p.pulsa("BotonCompartir");
    ASSERT_EQ(p.e.trace.eventsOf("share").size(), 1u);
    const auto share = p.e.trace.eventsOf("share")[0];
    EXPECT_EQ(share["chooser"], "Share your high score");
    EXPECT_EQ(share["subject"], "Enjoy Volandra");
    EXPECT_EQ(share["text"], "Download Volandra at \n\nhttps://store.test/volandra");

    // The sheet took the focus and gave it back: the share is over, and the button says so.
    p.e.scene->setApplicationFocus(false);
    p.e.frames(1);
    p.e.scene->setApplicationFocus(true);
    p.e.frames(1);
    EXPECT_EQ(rotulo.text, "Share");
    p.pulsa("BotonCompartir");
    EXPECT_EQ(p.e.trace.eventsOf("share").size(), 2u);
}

}  // namespace
}  // namespace volandra
