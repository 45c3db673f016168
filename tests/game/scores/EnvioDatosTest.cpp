// The score client: the three request addresses, the check values, the reading of table
// answers into the labels, the own row, and the log lines of failures.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Marcadores.h"
#include "common/Md5.h"
#include "engine/core/GameObject.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/LoopbackHttpServer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/scores/EnvioDatos.h"

namespace volandra {
namespace {

using prueba::Alta;
using prueba::kBase;
using prueba::kClave;
using prueba::Marcadores;

// Difficulty 7 stands for a value outside the known levels: it falls back to the table and title
// of level 2.
TEST(EnvioDatos, TheTableAndTitleFollowTheStoredDifficulty) {
    struct Case {
        std::int32_t dificultad;
        const char* ruta;
        const char* titulo;
    } cases[] = {
        {0, "/scores/display_easy.php", "Top Difficulty Easy"},
        {1, "/scores/display_medium.php", "Top Difficulty Medium"},
        {2, "/scores/display.php", "Top Difficulty Hard"},
        {7, "/scores/display.php", "Top Difficulty Hard"},
    };
    for (const Case& c : cases) {
        Marcadores m(c.dificultad);
        // The table is requested during the first frame, with no call from the test.
        m.escena.frames(1);
        ASSERT_EQ(m.peticiones().size(), 1u) << c.dificultad;
        EXPECT_EQ(m.peticiones()[0], std::string(kBase) + c.ruta);
        EXPECT_EQ(m.titulo->text, c.titulo);
        EXPECT_FALSE(m.filaPropia->activeSelf()) << "the own row waits for a position answer";
    }
}

// The address carries the encoded name while the hash is taken over the raw one: "a b&c" travels
// as a+b%26c, but the hash covers "a b&c", then "1234", then the key. A space becomes a plus sign,
// and other bytes outside the plain set become lower-case hex, one UTF-8 byte at a time.
TEST(EnvioDatos, SendsTheNameEscapedAndHashesItAsTyped) {
    // One name is split into two literals because a hex escape takes in every hex digit that
    // follows: the letter after \xb1 would become part of the number.
    struct Case {
        std::string nombre;
        std::string escapado;
    } cases[] = {
        {"a b&c", "a+b%26c"},
        {"", ""},
        {"Pe\xc3\xb1"
         "a",
         "Pe%c3%b1a"},
        {"x\ty #1 \xf0\x9f\x98\x80", "x%09y+%231+%f0%9f%98%80"},
    };
    for (const Case& c : cases) {
        Marcadores m(1, 1234);
        m.escena.frames(1);
        // No frame runs before the check, so the routine has to send its request as soon as it is
        // started. Request 0 is the table from the first frame, which puts the add at index 1.
        m.envio->startRoutine(m.envio->PostScores(c.nombre, 1234));
        ASSERT_GE(m.peticiones().size(), 2u);
        EXPECT_EQ(m.peticiones()[1],
                  std::string(kBase) + "/scores/addscore.php?name=" + c.escapado +
                      "&score=1234&diff=1&hash=" + md5Hex(c.nombre + "1234" + kClave))
            << c.nombre;
    }
}

// The order of requests is fixed: the table on the first frame, then the add, the table again and
// the position. A 503 on the add does not break the chain, unlike the 400 of the refused add
// further down.
TEST(EnvioDatos, AfterAnAddTheTableAndTheOwnPositionAreFetched) {
    Marcadores m(0, -5);
    // Unlike the add, this hash covers only the score and the key, with no name in front.
    const std::string posicion =
        std::string(kBase) +
        "/scores/myposition.php?&score=-5&diff=0&hash=" + md5Hex(std::string("-5") + kClave);
    // The answers are set up before any frame runs, so each is in place when its request goes out.
    m.escena.http.answer(posicion, "3\n");
    m.escena.http.answerStatus(Alta("Ana", -5, 0), 503);
    m.escena.prefs.setString("user_name", "Ana");
    m.escena.frames(1);
    m.envio->startRoutine(m.envio->PostScores("Ana", -5));
    m.escena.frames(2);
    ASSERT_EQ(m.peticiones().size(), 4u);
    EXPECT_EQ(m.peticiones()[2], std::string(kBase) + "/scores/display_easy.php");
    EXPECT_EQ(m.peticiones()[3], posicion);
    // The add failed on the server's side, and the table and position still came.
    EXPECT_TRUE(m.escena.log.saw("Se inciia envio datos con dificultar 0"));
    EXPECT_TRUE(
        m.escena.log.saw("There was an error posting the high score: 503 Service Unavailable"));
    EXPECT_TRUE(m.escena.log.saw("Se inciia envio datos"));
    // Logged escaped, one line; shown as it came.
    EXPECT_TRUE(m.escena.log.saw("en teoria deberia haber mandado y respuesta 3\\n"));
    EXPECT_TRUE(m.filaPropia->activeSelf());
    // The label keeps the answer's newline, while the log line writes it as an escape.
    EXPECT_EQ(m.indicePropio->text, "3\n");
    EXPECT_EQ(m.nombrePropio->text, "Ana");
    EXPECT_EQ(m.puntuacionPropia->text, "-5");
}

TEST(EnvioDatos, AnsweredAddIsLoggedByTheHandleNotTheBody) {
    Marcadores m(2, 10);
    // The answer is tied to the exact address, so the hash of "z10" plus the key must match for
    // the add to succeed.
    m.escena.http.answer(std::string(kBase) + "/scores/addscore.php?name=z&score=10&diff=2&hash=" +
                             md5Hex(std::string("z10") + kClave),
                         "secret body");
    m.escena.frames(1);
    m.envio->startRoutine(m.envio->PostScores("z", 10));
    m.escena.frames(1);
    EXPECT_TRUE(m.escena.log.saw("en teoria deberia haber mandado engine::HttpRequest"));
    // Goes through every captured line, not only the add's own, since a leak could come from any
    // step.
    for (const engine::LogLine& line : m.escena.log.captured()) {
        EXPECT_EQ(line.text.find(kClave), std::string::npos) << "the key is never logged";
        EXPECT_EQ(line.text.find("secret body"), std::string::npos);
    }
}

TEST(EnvioDatos, FailuresLogTheirTextAndKeepTheLabels) {
    Marcadores m(1, 7);
    m.escena.http.answerStatus(std::string(kBase) + "/scores/display_medium.php", 500);
    // Set before the first frame, so an answer that wrote to the label would show.
    m.nombres->text = "before";
    m.escena.frames(2);
    EXPECT_TRUE(
        m.escena.log.saw("There was an error getting the high score: 500 Internal Server Error"));
    EXPECT_EQ(m.nombres->text, "before");
    // No answer was set up for the position address, and the fake client reports that as 404.
    m.envio->startRoutine(m.envio->MyPosition(7));
    m.escena.frames(2);
    EXPECT_EQ(m.escena.log.count("There was an error posting the high score: 404 Not Found"), 1);
    EXPECT_FALSE(m.filaPropia->activeSelf());
}

TEST(EnvioDatos, ARefusedAddShowsNoOwnRowAndSaysTheScoreWasNotStored) {
    Marcadores m(1, 40);
    // The body carries an escape character on purpose: it ends up in the log line and has to be
    // written as \x1b there.
    m.escena.http.answerStatus(Alta("Eve", 40, 1), 400, "bad name\x1b[2J");
    m.escena.frames(1);
    m.envio->startRoutine(m.envio->PostScores("Eve", 40));
    // More frames than the chain needs, so a position request sent late would still be counted.
    m.escena.frames(3);
    EXPECT_TRUE(
        m.escena.log.saw("There was an error posting the high score: 400 Bad Request: "
                         "bad name\\x1b[2J; the score was not stored"));
    // The table again, and no position for a score the server did not keep.
    ASSERT_EQ(m.peticiones().size(), 3u);
    EXPECT_EQ(m.peticiones()[2], std::string(kBase) + "/scores/display_medium.php");
    EXPECT_FALSE(m.filaPropia->activeSelf());
    EXPECT_FALSE(m.escena.log.saw("Se inciia envio datos"));
}

TEST(EnvioDatos, WhatAReaderCannotSeeNeverReachesALabelOrTheLogRaw) {
    // ESC, BEL, a right-to-left override, a zero-width space, a C1 control and DEL.
    const std::string raro = "1\x1b[2J\x07\xe2\x80\xae\xe2\x80\x8b\xc2\x9b\x7f";
    // The UTF-8 bytes of the replacement character U+FFFD.
    const std::string fffd = "\xef\xbf\xbd";
    Marcadores m(0, 8);
    const std::string posicion =
        std::string(kBase) +
        "/scores/myposition.php?&score=8&diff=0&hash=" + md5Hex(std::string("8") + kClave);
    m.escena.http.answer(std::string(kBase) + "/scores/display_easy.php",
                         "ana" + raro + "\t9" + raro + "\n");
    m.escena.http.answer(Alta("Ana", 8, 0), "");
    m.escena.http.answer(posicion, "12 of 3000, the whole answer as it came " + raro + "\n");
    m.escena.frames(2);
    // One replacement for each unseen character, not for each byte: the three bytes of the
    // override become a single mark. The "[2J" after ESC is printable and stays. The tab and
    // newline around it are the table's separators.
    const std::string limpio = "1" + fffd + "[2J" + fffd + fffd + fffd + fffd + fffd;
    EXPECT_EQ(m.nombres->text, "ana" + limpio + "\n");
    EXPECT_EQ(m.puntuaciones->text, "9" + limpio + "\n");

    m.envio->startRoutine(m.envio->PostScores("Ana", 8));
    m.escena.frames(3);
    EXPECT_EQ(m.indicePropio->text, "12 of 3000, the whole answer as it came " + limpio + "\n");
    EXPECT_TRUE(
        m.escena.log.saw("en teoria deberia haber mandado y respuesta 12 of 3000, the "
                         "whole answer as it came 1\\x1b[2J\\x07\\u202e\\u200b"
                         "\\x9b\\x7f\\n"));
    for (const engine::LogLine& line : m.escena.log.captured())
        EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;

    // A failure's text is the server's too (its reason phrase).
    m.escena.http.fail(std::string(kBase) + "/scores/display_easy.php", "bad\x1b[2Jreason");
    m.envio->startRoutine(m.envio->GetScores());
    m.escena.frames(2);
    EXPECT_TRUE(m.escena.log.saw("There was an error getting the high score: bad\\x1b[2Jreason"));
}

TEST(EnvioDatos, OverLoopbackAServerThatStallsTricklesOrSendsElsewhereEndsInTheFailureLine) {
    // The real client against servers that never answer, answer a byte every 50 ms, or redirect
    // to another port: the screen's wait ends in the Part's line with the reason, and the
    // table keeps what it showed.
    enginetest::LoopbackHttpServer elsewhere({{"/t", {"200 OK", "mallory\t1\n", "", false, 0}}});
    const std::string port = elsewhere.base().substr(elsewhere.base().rfind(':') + 1);
    enginetest::LoopbackHttpServer server({
        {"/silent", {"200 OK", "", "", true, 0}},
        {"/trickle", {"200 OK", "ana\t1\n", "", false, 50}},
        {"/away", {"302 Found", "", "Location: " + elsewhere.base() + "/t\r\n", false, 0}},
    });
    // Each limit short in its own case, the other out of the way.
    const struct {
        const char* path;
        double deadline, stall;
        std::string line;
    } cases[] = {
        {"/silent", 30.0, 0.3,
         "There was an error getting the high score: the server sent nothing for 0.3 s"},
        {"/trickle", 0.6, 30.0,
         "There was an error getting the high score: no complete answer within 0.6 s"},
        {"/away", 30.0, 30.0,
         "There was an error getting the high score: redirected to another server "
         "(http://127.0.0.1:" +
             port + "), not followed"},
    };
    for (const auto& c : cases) {
        engine::CurlHttpOptions options;
        options.requestTimeoutSeconds = c.deadline;
        options.stallTimeoutSeconds = c.stall;
        engine::CurlHttpClient curl(options);
        Marcadores m(1);
        // The client is declared before the fixture, so it is destroyed after it and outlives any
        // request still under way. It is put in place before the first frame, which sends the
        // request.
        m.escena.services.http = &curl;
        // The fixture runs at difficulty 1, so this is the address its table is read from.
        m.envio->highscoreURLMedium = server.base() + c.path;
        m.nombres->text = "before";
        // At most 300 rounds of 10 ms, about 3 s of real time against limits of 0.3 s and 0.6 s.
        // The loop ends as soon as the line is logged.
        for (int i = 0; i < 300 && !m.escena.log.saw(c.line); ++i) {
            m.escena.frames(1);
            // Frames advance game time only, while the client's limits run on the real clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(m.escena.log.saw(c.line)) << c.path;
        EXPECT_EQ(m.nombres->text, "before") << c.path;
    }
    // Logging the refusal is not enough: the other server must not have been contacted at all.
    EXPECT_EQ(elsewhere.requestsSeen(), 0);
}

// Only a line ended by a newline becomes a row, so an answer cut off in "luis\t90" shows ana
// alone. A line splits at its last tab: "a\tb\t5" gives the name "a\tb" and the score 5. With no
// tab the whole line is the name and the score is empty. Rows are numbered from 1.
TEST(EnvioDatos, TableAnswersFillTheThreeColumns) {
    struct Case {
        const char* caso;
        std::string cuerpo;
        std::string indices, nombres, puntuaciones;
    } cases[] = {
        {"two lines", "ana\t120\nluis\t90\n", "1\n2\n", "ana\nluis\n", "120\n90\n"},
        {"last line without newline", "ana\t120\nluis\t90", "1\n", "ana\n", "120\n"},
        {"empty body", "", "", "", ""},
        {"a name holding a tab", "a\tb\t5\n", "1\n", "a\tb\n", "5\n"},
        {"carriage return kept", "ana\t120\r\n", "1\n", "ana\n", "120\r\n"},
        {"a line with no tab", "solo\nana\t3\n", "1\n2\n", "solo\nana\n", "\n3\n"},
        {"NUL and bytes that are not UTF-8", std::string("a\0\xff\t1\n", 6), "1\n",
         "a\xef\xbf\xbd\xef\xbf\xbd\n", "1\n"},
    };
    for (const Case& c : cases) {
        Marcadores m(0);
        m.escena.http.answer(std::string(kBase) + "/scores/display_easy.php", c.cuerpo);
        // Old text in the labels shows that an empty answer clears them, where a failed one leaves
        // them as they were.
        m.indices->text = m.nombres->text = m.puntuaciones->text = "old";
        m.escena.frames(2);
        EXPECT_EQ(m.indices->text, c.indices) << c.caso;
        EXPECT_EQ(m.nombres->text, c.nombres) << c.caso;
        EXPECT_EQ(m.puntuaciones->text, c.puntuaciones) << c.caso;
    }
}

// Calls the parser directly, with no scene. Names of 200 letters and scores of 40 digits go in, so
// each limit has something to cut.
TEST(EnvioDatos, AHugeAnswerIsCutToWhatTheScreenHolds) {
    std::string cuerpo;
    for (int i = 0; i < 5000; ++i)
        cuerpo += std::string(200, 'n') + "\t" + std::string(40, '9') + "\n";
    const EnvioDatos::Columnas columnas = EnvioDatos::LeeTabla(cuerpo);
    // Each row ends in a newline, so counting newlines counts rows.
    EXPECT_EQ(std::count(columnas.indices.begin(), columnas.indices.end(), '\n'),
              static_cast<long>(EnvioDatos::kFilasMostradas));
    // The position of the first newline is the length of the first entry, here after the cut.
    EXPECT_EQ(columnas.nombres.find('\n'), EnvioDatos::kNombreMaximo);
    EXPECT_EQ(columnas.puntuaciones.find('\n'), EnvioDatos::kPuntuacionMaxima);
}

}  // namespace
}  // namespace volandra
