// The score client and replays: what it sends to a plain server, to one that accepts replays and
// to one that requires them (each learnt from the field its answers carry), how it reads the
// replay's answers, and the mark of a verified score.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Marcadores.h"
#include "common/Md5.h"
#include "engine/services/LastMatchReplay.h"

namespace volandra {
namespace {

using prueba::Alta;
using prueba::kBase;
using prueba::kClave;
using prueba::Marcadores;

const std::string kRepeticion = std::string("VRPL\x01\x00\xff", 7) + std::string(300, '\x07');

std::string Tabla(std::int32_t dificultad) {
    const char* rutas[] = {"/scores/display_easy.php", "/scores/display_medium.php",
                           "/scores/display.php"};
    return std::string(kBase) + rutas[dificultad];
}

std::string Posicion(std::int32_t puntos, std::int32_t dificultad) {
    const std::string texto = std::to_string(puntos);
    return std::string(kBase) + "/scores/myposition.php?&score=" + texto +
           "&diff=" + std::to_string(dificultad) + "&hash=" + md5Hex(texto + kClave);
}

std::string Repeticion(const std::string& nombre, std::int32_t puntos, std::int32_t dificultad) {
    const std::string alta = Alta(nombre, puntos, dificultad);
    return std::string(kBase) + "/scores/replay.php" + alta.substr(alta.find('?'));
}

/// The screen after a match of 120 points on medium whose replay the program kept, over a
/// server whose answers carry `campo` as their Volandra-Replays field (none when empty).
struct Envio {
    Marcadores m{1, 120};
    engine::LastMatchReplay repeticiones;

    explicit Envio(const std::string& campo) {
        if (!campo.empty())
            m.escena.http.answerEveryTimeWith("Volandra-Replays", campo);
        repeticiones.keep({kRepeticion, 120});
        m.escena.services.replays = &repeticiones;
        m.escena.http.answer(Posicion(120, 1), "12\n");
        m.escena.http.answer(Alta("Ana", 120, 1), "");
        m.escena.frames(2);  // the table of the opening, which tells what the server is
    }
    void envia() {
        m.envio->startRoutine(m.envio->PostScores("Ana", 120));
        m.escena.frames(4);
    }
    std::vector<std::string> peticiones() const { return m.peticiones(); }
    bool vio(const std::string& linea) const { return m.escena.log.saw(linea); }
};

TEST(EnvioRepeticion, EachKindOfServerGetsWhatItTakes) {
    const struct Case {
        const char* campo;
        std::vector<std::string> peticiones;
    } cases[] = {
        // A plain server: the add alone, exactly as ever.
        {"", {Tabla(1), Alta("Ana", 120, 1), Tabla(1), Posicion(120, 1)}},
        {"accepted",
         {Tabla(1), Alta("Ana", 120, 1), Repeticion("Ana", 120, 1), Tabla(1), Posicion(120, 1)}},
        {"required", {Tabla(1), Repeticion("Ana", 120, 1), Tabla(1), Posicion(120, 1)}},
        // A value it does not know is no promise of replays.
        {"maybe", {Tabla(1), Alta("Ana", 120, 1), Tabla(1), Posicion(120, 1)}},
    };
    for (const Case& c : cases) {
        Envio e(c.campo);
        e.m.escena.http.answer(Repeticion("Ana", 120, 1), "120\n");
        e.envia();
        EXPECT_EQ(e.peticiones(), c.peticiones) << c.campo;
        const bool conRepeticion =
            c.peticiones.size() == 5 || c.peticiones[1].find("replay") != std::string::npos;
        for (const auto& enviada : e.m.escena.http.sent()) {
            const bool post = enviada.method.verb == engine::HttpMethod::Verb::Post;
            EXPECT_EQ(post, enviada.address == Repeticion("Ana", 120, 1)) << c.campo;
            if (post) {
                EXPECT_EQ(enviada.method.contentType, "application/octet-stream");
                EXPECT_EQ(enviada.method.body, kRepeticion);
            }
        }
        EXPECT_TRUE(e.vio("Se inciia envio datos con dificultar 1")) << c.campo;
        EXPECT_EQ(e.vio("en teoria deberia haber mandado engine::HttpRequest"),
                  std::string(c.campo) != "required")
            << c.campo;
        // The own row: the position came, and a verified score carries its mark.
        EXPECT_TRUE(e.m.filaPropia->activeSelf()) << c.campo;
        EXPECT_EQ(e.m.indicePropio->text, "12\n") << c.campo;
        EXPECT_EQ(e.m.puntuacionPropia->text, conRepeticion ? "\u2713 120" : "120") << c.campo;
        EXPECT_EQ(e.vio("The replay was played again and verified the score 120"), conRepeticion)
            << c.campo;
    }
}

TEST(EnvioRepeticion, AReplayThatDoesNotVerifyLeavesTheScoreUnmarked) {
    const struct Case {
        const char* campo;
        int estado;
        const char* cuerpo;
        const char* linea;
        bool posicion;  // whether the own position is still asked for
    } cases[] = {
        {"required", 409, "95\n",
         "The replay was played again to another score: 95\\n; the score is not verified", false},
        {"required", 400, "the match is not over when the replay ends",
         "There was an error posting the replay: 400 Bad Request: the match is not over when the "
         "replay ends; the score is not verified",
         false},
        // Nothing refused: the queue was full, and the position is asked as after any failure.
        {"required", 503, "",
         "There was an error posting the replay: 503 Service Unavailable; the score is not "
         "verified",
         true},
        // Beside a stored add, a refused replay only leaves the row unmarked.
        {"accepted", 409, "95\n",
         "The replay was played again to another score: 95\\n; the score is not verified", true},
        // A 200 that does not give the score sent is no verification.
        {"required", 200, "121\n", "The replay's answer is no verified score: 121\\n", true},
    };
    for (const Case& c : cases) {
        Envio e(c.campo);
        e.m.escena.http.answerStatus(Repeticion("Ana", 120, 1), c.estado, c.cuerpo);
        e.envia();
        EXPECT_TRUE(e.vio(c.linea)) << c.estado << " " << c.cuerpo;
        const std::vector<std::string> p = e.peticiones();
        EXPECT_EQ(p.back() == Posicion(120, 1), c.posicion) << c.estado;
        EXPECT_EQ(p.back() == Tabla(1), !c.posicion) << c.estado;
        EXPECT_EQ(e.m.puntuacionPropia->text, c.posicion ? "120" : "") << c.estado;
        EXPECT_EQ(e.m.puntuaciones->text.find("\u2713"), std::string::npos) << c.estado;
    }
}

TEST(EnvioRepeticion, WithNoReplayOfThisMatchARequiringServerStoresNothing) {
    // No replay kept, and one of another match (another score): neither is sent.
    for (const bool otra : {false, true}) {
        Envio e("required");
        if (otra)
            e.repeticiones.keep({kRepeticion, 119});
        else
            e.repeticiones.forget();
        e.envia();
        EXPECT_EQ(e.peticiones(), (std::vector<std::string>{Tabla(1), Tabla(1)})) << otra;
        EXPECT_TRUE(
            e.vio("No replay of this match to send: the server keeps verified scores "
                  "only, so the score was not stored"))
            << otra;
    }
    // Beside the add, the score is stored unverified.
    Envio e("accepted");
    e.repeticiones.forget();
    e.envia();
    EXPECT_EQ(e.peticiones(), (std::vector<std::string>{Tabla(1), Alta("Ana", 120, 1), Tabla(1),
                                                        Posicion(120, 1)}));
    EXPECT_TRUE(e.vio("No replay of this match to send: the score stays unverified"));
}

TEST(EnvioRepeticion, AVerifiedScoreStandingInTheTableIsMarkedThere) {
    Envio e("required");
    e.m.escena.http.answer(Repeticion("Ana", 120, 1), "120\n");
    e.m.escena.http.answer(Tabla(1), "Luis\t300\nAna\t120\nEva\t80\n");
    e.m.escena.http.answer(Posicion(120, 1), "2\n");
    e.envia();
    // The own row is in the table, so it stays hidden and the table's row carries the mark.
    EXPECT_FALSE(e.m.filaPropia->activeSelf());
    EXPECT_EQ(e.m.puntuaciones->text, "300\n\u2713 120\n80\n");
    EXPECT_EQ(e.m.nombres->text, "Luis\nAna\nEva\n");
}

TEST(EnvioRepeticion, AnErrorAnswerTellsWhatTheServerIsToo) {
    // The opening's table failed, but its answer came from the server and carried the field.
    Marcadores m(1, 120);
    engine::LastMatchReplay repeticiones;
    repeticiones.keep({kRepeticion, 120});
    m.escena.services.replays = &repeticiones;
    m.escena.http.answerStatus(Tabla(1), 500, "", {{"Volandra-Replays", "required"}});
    m.escena.http.answer(Repeticion("Ana", 120, 1), "120\n");
    m.escena.frames(2);
    EXPECT_EQ(m.envio->servidor, EnvioDatos::Repeticiones::Obligatorias);
    m.envio->startRoutine(m.envio->PostScores("Ana", 120));
    m.escena.frames(4);
    EXPECT_EQ(m.peticiones(), (std::vector<std::string>{Tabla(1), Repeticion("Ana", 120, 1),
                                                        Tabla(1), Posicion(120, 1)}));
}

}  // namespace
}  // namespace volandra
