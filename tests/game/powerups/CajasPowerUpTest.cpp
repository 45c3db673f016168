/*
 * Plays the power-up boxes on the match's table and compares what the match holds before and after
 * a box goes: score, clock, sounds, pop-ups, log and the spawner's children. A case builds its own
 * EscenaCajas, places boxes, and runs one frame so that they start before it notes the counters.
 * It then sends a ball, hands over a contact or lets time pass, and steps frame by frame. Objects
 * that may be destroyed on the way are followed by name and count, not by reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/Collision.h"
#include "engine/render/TextMesh.h"
#include "game/powerups/EscenaPowerUps.h"
#include "game/powerups/PowerUpPuntos.h"
#include "game/powerups/PowerUpSegundos.h"
#include "game/striker/GeneradorAtacantes.h"

namespace volandra {
namespace {

using prueba::EscenaCajas;

/// Frames until `caja` is gone from the world, at most `segundos`; false if it stayed.
bool hastaQueSeVaya(EscenaCajas& c, const std::string& nombre, double segundos = 2.0) {
    // With frames of 0.02 s the default 2 s allows about 100 steps, ample for a ball starting 0.15
    // or 0.2 from its box.
    for (int i = 0; i < static_cast<int>(segundos / EscenaCajas::kDt); ++i) {
        c.frames(1);
        // The count covers every object of that name, so with two boxes called alike this is true
        // only when both have gone.
        if (c.vivos(nombre) == 0)
            return true;
    }
    return false;
}

int cuenta(const std::vector<std::string>& v, const std::string& x) {
    return static_cast<int>(std::count(v.begin(), v.end(), x));
}

TEST(CajasPowerUp, ABallHittingEachKindGivesExactlyItsRewardAndGoesWithTheBox) {
    struct Caso {
        const char* caja;
        // The points box draws its value at start, so -1 is replaced below once the value is
        // known.
        int puntos;  // -1: the points box's drawn value
        int segundos;
        const char* sonido;
        // Extra balls become children of the spawner and carry the same name as the shot ball, so
        // this number enters both counts below.
        int bolasExtra;
        bool giro;
    };
    const Caso casos[] = {
        {"CajaPuntos", -1, 0, "cajapuntos", 0, false},
        {"CajaSegundos", 50, powerups::kSegundosCaja, "cajasegundos", 0, false},
        {"CajaBolas", 50, 0, "cajabolas", 3, false},
        {"CajaGiro", 50, 0, "cajagiro", 0, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.caja);
        // A fresh scene for each kind keeps sounds, log and trace of one box out of the exact
        // counts of the next.
        EscenaCajas c;
        engine::GameObject& caja = c.caja(caso.caja);
        c.frames(1);  // the box starts: the points box draws its value and writes its label
        int puntos = caso.puntos;
        // Read while the box still exists; the other kinds have no such component and keep the 50
        // of their row.
        if (auto* p = caja.getComponent<PowerUpPuntos>()) {
            puntos = p->puntosAgregar;
            EXPECT_NE(std::find(std::begin(powerups::kValoresPuntos),
                                std::end(powerups::kValoresPuntos), puntos),
                      std::end(powerups::kValoresPuntos));
        }
        const int puntuacion = c.puntuacion->puntuacion;
        const int segundos = c.reloj->segundosRestantes;
        // A shot down the table at the box's z, from the player's side of the strip (the
        // striker's own ball, at its feet, has the same name).
        const int bolasAntes = c.vivos("Bola");
        engine::GameObject& bola = c.bola(-0.1f, 0.0f, {-1.0f, 0.0f, 0.0f});
        // Copied now, because the ball is destroyed together with the box and its reference must
        // not be used after the hit.
        const std::string nombreBola = bola.name();
        ASSERT_TRUE(hastaQueSeVaya(c, caso.caja));

        EXPECT_EQ(c.puntuacion->puntuacion - puntuacion, puntos);
        EXPECT_EQ(c.reloj->segundosRestantes - segundos, caso.segundos);
        EXPECT_EQ(c.vivos("EtiquetaPuntos"), 1) << "the score's pop-up";
        EXPECT_EQ(c.vivos("EtiquetaSegundos"), caso.segundos ? 1 : 0) << "the clock's pop-up";
        EXPECT_EQ(cuenta(c.m.e.sonidos(), caso.sonido), 1);
        // The shot adds one ball and the hit removes it, so only extras remain on top: with one
        // ball before, the ball box leaves 1 + 3 = 4.
        EXPECT_EQ(c.vivos(nombreBola), bolasAntes + caso.bolasExtra)
            << "the ball went with the box";
        // The box was a child too, so this also shows that it has left the spawner.
        EXPECT_EQ(c.g->transform().childCount(), static_cast<std::size_t>(caso.bolasExtra));
        EXPECT_EQ(c.m.mesa.generadorAtacantes->bolasMaximas, caso.bolasExtra ? 10 : 1);
        EXPECT_EQ(c.g->powerUpJugadoresRotadosActivo, caso.giro);
        const std::string explosion = std::string("Explosion") + caso.caja;
        EXPECT_EQ(c.vivos(explosion), 1);
        // 45 frames bring the explosion to 0.9 s; the next step is int(7.5) = 7 frames, which ends
        // at 1.04 s, just past its one second.
        c.frames(static_cast<int>(0.9 / EscenaCajas::kDt));
        EXPECT_EQ(c.vivos(explosion), 1);
        c.frames(static_cast<int>(0.15 / EscenaCajas::kDt));
        EXPECT_EQ(c.vivos(explosion), 0) << "gone 1 s after the hit";
        EXPECT_FALSE(c.m.e.log.saw(CajaPowerUp::kMensajeMuere));
        const auto golpes = c.m.e.trace.eventsOf("powerup");
        ASSERT_FALSE(golpes.empty());
        // Other events may share the "powerup" channel, so only those named "hit" are counted.
        EXPECT_EQ(std::count_if(golpes.begin(), golpes.end(),
                                [](const auto& s) { return s["event"] == "hit"; }),
                  1);
    }
}

TEST(CajasPowerUp, LabelsShowWhatTheirBoxGives) {
    EscenaCajas c;
    engine::GameObject& puntos = c.caja("CajaPuntos", -0.25f, -0.15f);
    engine::GameObject& segundos = c.caja("CajaSegundos", -0.25f, 0.15f);
    c.frames(1);
    const auto* p = puntos.getComponent<PowerUpPuntos>();
    ASSERT_NE(p->textoComponente, nullptr);
    EXPECT_EQ(p->textoComponente->text, "+" + std::to_string(p->puntosAgregar));
    const auto* s = segundos.getComponent<PowerUpSegundos>();
    ASSERT_NE(s->textoComponente, nullptr);
    EXPECT_EQ(s->textoComponente->text, "+" + std::to_string(powerups::kSegundosCaja) + "''");
    EXPECT_TRUE(c.m.e.log.saw("si hay componente texto"));
    int indice = -1;
    // The prefix is 8 characters long, so substr(8) starts at the number and stoi stops at the
    // blank after it: "indiice 2  y tamano es4" gives 2.
    for (const engine::LogLine& linea : c.m.e.log.captured())
        if (linea.text.rfind("indiice ", 0) == 0)
            indice = std::stoi(linea.text.substr(8));
    // Must stop the case here, since -1 would index before the start of the value list.
    ASSERT_GE(indice, 0);
    EXPECT_TRUE(c.m.e.log.saw("indiice " + std::to_string(indice) + "  y tamano es4"));
    EXPECT_EQ(p->puntosAgregar, powerups::kValoresPuntos[indice]);
}

TEST(CajasPowerUp, PointsBoxesWithOneValueOrNoneAndBoxesWithoutALabel) {
    EscenaCajas c;
    auto& plantillaPuntos = *c.s().findTemplate("CajaPuntos")->root().getComponent<PowerUpPuntos>();
    // The template is edited between the two instantiations, and each box keeps the list it was
    // made with: the first can only draw 70, the second has nothing to draw from.
    plantillaPuntos.puntosPowerUp = {70};
    engine::GameObject& uno = c.caja("CajaPuntos", -0.25f, -0.15f);
    plantillaPuntos.puntosPowerUp.clear();
    engine::GameObject& vacia = c.caja("CajaPuntos", -0.25f, 0.15f);
    // A seconds box whose label was taken off.
    engine::GameObject& sinEtiqueta = c.caja("CajaSegundos", -0.25f, 0.0f);
    // Switched off before the first frame, because the box looks for its label when it starts.
    sinEtiqueta.transform().child(0).gameObject().setActive(false);
    c.frames(1);
    EXPECT_EQ(uno.getComponent<PowerUpPuntos>()->puntosAgregar, 70);
    EXPECT_TRUE(c.m.e.log.saw("indiice 0  y tamano es1"));
    EXPECT_EQ(vacia.getComponent<PowerUpPuntos>()->puntosAgregar, 0);
    EXPECT_EQ(vacia.getComponent<PowerUpPuntos>()->textoComponente->text, "+0");
    EXPECT_TRUE(c.m.e.log.saw("PowerUpPuntos: la lista puntosPowerUp esta vacia; la caja vale 0"));
    EXPECT_EQ(sinEtiqueta.getComponent<PowerUpSegundos>()->textoComponente, nullptr);
    EXPECT_TRUE(c.m.e.log.saw("No hay componente texto"));

    const int antes = c.puntuacion->puntuacion;
    c.bola(-0.1f, 0.15f, {-1.0f, 0.0f, 0.0f});
    // Two boxes share this name and one ball takes only one, so the wait runs its full second and
    // the right-hand test then accepts the one left over.
    ASSERT_TRUE(hastaQueSeVaya(c, "CajaPuntos", 1.0) || c.vivos("CajaPuntos") == 1);
    EXPECT_EQ(c.vivos("CajaPuntos"), 1) << "the empty box was hit";
    EXPECT_EQ(c.puntuacion->puntuacion, antes) << "and gave 0";
}

TEST(CajasPowerUp, ABodyOnAnotherLayerChangesNothingAndAnUnhitBoxExpiresAfterTenSeconds) {
    EscenaCajas c;
    c.caja("CajaSegundos");
    c.frames(1);
    const double inicio = c.s().time().time;
    const int puntuacion = c.puntuacion->puntuacion;
    const int bolasAntes = c.vivos("Bola");
    // The same shot that wins a reward in the first case; only the layer differs, so the layer
    // alone decides that nothing happens.
    engine::GameObject& otra = c.bola(-0.1f, 0.0f, {-1.0f, 0.0f, 0.0f}, capas::kReboteMesa);
    const std::string nombreOtra = otra.name();
    c.frames(static_cast<int>(1.0 / EscenaCajas::kDt));
    EXPECT_EQ(c.vivos("CajaSegundos"), 1);
    EXPECT_EQ(c.vivos(nombreOtra), bolasAntes + 1);
    EXPECT_EQ(c.puntuacion->puntuacion, puntuacion);
    EXPECT_EQ(cuenta(c.m.e.sonidos(), "cajasegundos"), 0);

    double antes = c.s().time().time - inicio;
    // The 12 s limit ends the loop if the box never expires, and the bounds below then fail.
    while (c.vivos("CajaSegundos") == 1 && c.s().time().time - inicio < 12.0) {
        EXPECT_FALSE(c.m.e.log.saw(CajaPowerUp::kMensajeMuere));
        antes = c.s().time().time - inicio;
        c.frames(1);
    }
    // The box started on the frame before `inicio`: its lifetime is counted from then.
    const double vida = c.s().time().time - inicio + EscenaCajas::kDt;
    // The two bounds pin the expiry to a single frame: the age is at least 10 s on the frame the
    // box goes and still under 10 s one frame earlier. The 1e-9 absorbs rounding in the summed
    // time.
    EXPECT_GE(vida, 10.0 - 1e-9);
    EXPECT_LT(antes + EscenaCajas::kDt, 10.0);
    EXPECT_EQ(c.m.e.log.count(CajaPowerUp::kMensajeMuere), 1);
    EXPECT_EQ(c.puntuacion->puntuacion, puntuacion);
    EXPECT_EQ(c.g->transform().childCount(), 0u);
}

TEST(CajasPowerUp, TwoBallsInOneStepTakeTheBoxOnce) {
    EscenaCajas c;
    c.caja("CajaSegundos", -0.25f, 0.0f);
    c.frames(1);
    const int puntuacion = c.puntuacion->puntuacion;
    const int segundos = c.reloj->segundosRestantes;
    const int bolasAntes = c.vivos("Bola");
    // Mirror images about the box, at the same speed: they touch it in the same step.
    engine::GameObject& a = c.bola(-0.25f, 0.2f, {0.0f, 0.0f, -1.0f});
    engine::GameObject& b = c.bola(-0.25f, -0.2f, {0.0f, 0.0f, 1.0f});
    const std::string nombreA = a.name();
    // Which ball goes with the box does not matter: as both are called the same, one count covers
    // either outcome.
    ASSERT_EQ(nombreA, b.name());
    ASSERT_TRUE(hastaQueSeVaya(c, "CajaSegundos"));
    // A second reward would show here as 100 instead of 50.
    EXPECT_EQ(c.puntuacion->puntuacion - puntuacion, 50);
    EXPECT_EQ(c.reloj->segundosRestantes - segundos, powerups::kSegundosCaja);
    EXPECT_EQ(cuenta(c.m.e.sonidos(), "cajasegundos"), 1);
    EXPECT_EQ(c.vivos("ExplosionCajaSegundos"), 1);
    EXPECT_EQ(c.vivos(nombreA), bolasAntes + 1) << "one ball went with the box, the other rolls on";
}

TEST(CajasPowerUp, AHitOnTheFrameItsLifetimeEndsIsAHitAndNoExpiry) {
    EscenaCajas c;
    engine::GameObject& caja = c.caja("CajaPuntos");
    auto* puntos = caja.getComponent<PowerUpPuntos>();
    // Set before the first frame, so that the box starts with the short lifetime.
    puntos->tiempoVidaCajaPantalla = 1.0f;
    // At rest and well away from the box, so the only contacts are those delivered by hand.
    engine::GameObject& bola = c.bola(0.3f, 0.2f, {0.0f, 0.0f, 0.0f});
    c.frames(1);
    const double inicio = c.s().time().time;
    const int valor = puntos->puntosAgregar;
    const int antes = c.puntuacion->puntuacion;
    // On the frame whose routines end its lifetime, a ball's contact reaches it first (input,
    // then physics, come before routines): delivered here by hand, twice.
    bool golpeada = false;
    c.m.entrada = [&](engine::Input&, engine::Scene& escena) {
        // The flag limits this to one frame, and both calls come within it: the second finds a box
        // already taken but still there.
        if (golpeada || escena.time().time - inicio < 1.0)
            return;
        golpeada = true;
        engine::Collision golpe;
        golpe.gameObject = &bola;
        golpe.layerName = "Bola";
        puntos->onCollisionEnter(golpe);
        puntos->onCollisionEnter(golpe);
    };
    c.frames(static_cast<int>(1.2 / EscenaCajas::kDt));
    // The callback holds references to locals of this case, so it is detached once it has done its
    // work.
    c.m.entrada = nullptr;
    ASSERT_TRUE(golpeada);
    EXPECT_EQ(c.vivos("CajaPuntos"), 0);
    EXPECT_EQ(c.puntuacion->puntuacion - antes, valor);
    EXPECT_FALSE(c.m.e.log.saw(CajaPowerUp::kMensajeMuere));
    EXPECT_EQ(cuenta(c.m.e.sonidos(), "cajapuntos"), 1);
    EXPECT_EQ(c.vivos("ExplosionCajaPuntos"), 1);
}

}  // namespace
}  // namespace volandra
