/*
 * Tests a running score, the child label that shows it, and the short-lived pop-up texts made for
 * awards of points and seconds. The score tests put the counter in a fresh scene, run one frame so
 * that it starts, then award points and read back the total, the label, the objects found by name
 * and the log. A pop-up needs both an overlay canvas and a template, so tests that expect one set
 * up the two before the award. Game time moves only through e.frames, which is how label lifetimes
 * are measured.
 */
#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/Puntuacion.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

struct Marcador {
    engine::GameObject* objeto;
    Puntuacion* puntuacion;
    engine::Text* texto;
};

// Builds the counter with its label as a child object, but leaves puntuacionTexto unset so that
// the component has to find the label itself. The pointers refer to objects of the scene in `e`
// and must not outlive it. A null `plantilla` gives a counter that has nothing to make pop-ups
// from.
Marcador creaMarcador(EscenaPrueba& e, const engine::Template* plantilla) {
    engine::GameObject& objeto = e.s().createObject("Marcador");
    auto& puntuacion = objeto.addComponent<Puntuacion>();
    puntuacion.puntuacionPantalla = plantilla;
    engine::GameObject& etiqueta = e.s().createObject("Texto", &objeto.transform());
    auto& texto = etiqueta.addComponent<engine::Text>();
    // Starts as a text that no score could produce, so a later "0" must have been written by the
    // component.
    texto.text = "sin empezar";
    return {&objeto, &puntuacion, &texto};
}

TEST(Puntuacion, ShowsZeroInItsChildLabelAtStart) {
    EscenaPrueba e;
    Marcador m = creaMarcador(e, nullptr);
    e.frames(1, 0.02);
    EXPECT_EQ(m.puntuacion->puntuacionTexto, m.texto);
    EXPECT_EQ(m.texto->text, "0");
}

TEST(Puntuacion, AwardsAddToTheScoreAndShowPopUpsOnlyWhenAsked) {
    struct Caso {
        const char* nombre;
        bool demo;
        int puntos;
        bool seMuestra;
        int esperada;
        const char* etiqueta;  // text of the pop-up, or nullptr for none
    };
    const Caso casos[] = {
        {"silent half-second award", false, 3, false, 3, nullptr},
        {"goal with a label", false, 100, true, 100, "+100"},
        {"negative amount lowers the score", false, -7, false, -7, nullptr},
        {"demo mode ignores everything", true, 100, true, 0, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EscenaPrueba e;
        e.canvas();
        Marcador m = creaMarcador(e, &e.plantillaEtiqueta("EtiquetaPuntos"));
        e.frames(1, 0.02);
        // Demo mode goes on after the first frame, when the label already reads "0"; the award of
        // 100 must then leave both total and label as they were.
        if (c.demo)
            m.puntuacion->ModoDemo();
        m.puntuacion->SumaPuntuacion(c.puntos, c.seMuestra);
        EXPECT_EQ(m.puntuacion->DamePuntuacion(), c.esperada);
        EXPECT_EQ(m.texto->text, c.demo ? "0" : std::to_string(c.esperada));
        auto etiquetas = e.llamados("EtiquetaPuntos");
        // Stops this test on a wrong count, because etiquetas[0] is read next and would be out of
        // range on an empty list.
        ASSERT_EQ(etiquetas.size(), c.etiqueta ? 1u : 0u);
        if (c.etiqueta) {
            EXPECT_EQ(etiquetas[0]->getComponent<engine::Text>()->text, c.etiqueta);
        }
    }
}

TEST(Puntuacion, CountsWithoutALabel) {
    EscenaPrueba e;
    // There is neither a child text nor a template here, so 3 + 3 must reach 6 with nothing to
    // display it on.
    auto& puntuacion = e.s().createObject("Marcador").addComponent<Puntuacion>();
    e.frames(1, 0.02);
    puntuacion.SumaPuntuacion(3, false);
    puntuacion.SumaPuntuacion(3, false);
    EXPECT_EQ(puntuacion.DamePuntuacion(), 6);
}

// On a 1080 x 1920 screen a template at the overlay's centre (540, 960) lands at
// (540 - 0.81 * 540, 960 + 0.72 * 960) for points and (540 + 0.86 * 540, ...) for seconds.
TEST(EtiquetaEmergente, PointsGoUpperLeftAndSecondsUpperRightOfA1080x1920Screen) {
    EscenaPrueba e;
    e.canvas();
    Marcador m = creaMarcador(e, &e.plantillaEtiqueta("EtiquetaPuntos"));
    engine::GameObject& reloj = e.s().createObject("Reloj");
    auto& cuenta = reloj.addComponent<CuentaAtras>();
    cuenta.segundosPantalla = &e.plantillaEtiqueta("EtiquetaSegundos");
    e.frames(1, 0.02);

    // No frame runs between the awards and the checks: the labels must exist, placed and filled
    // in, as soon as the calls return.
    m.puntuacion->SumaPuntuacion(100, true);
    cuenta.agregaSegundos(10);

    auto puntos = e.llamados("EtiquetaPuntos");
    auto segundos = e.llamados("EtiquetaSegundos");
    ASSERT_EQ(puntos.size(), 1u);
    ASSERT_EQ(segundos.size(), 1u);
    const engine::Vec3 p = puntos[0]->transform().position();
    const engine::Vec3 s = segundos[0]->transform().position();
    // In numbers, points land at x = 540 - 437.4 = 102.6, seconds at x = 540 + 464.4 = 1004.4, and
    // both at y = 960 + 691.2 = 1651.2.
    EXPECT_NEAR(p.x, 540.0f - 0.81f * 540.0f, 1e-3f);
    EXPECT_NEAR(p.y, 960.0f + 0.72f * 960.0f, 1e-3f);
    EXPECT_NEAR(s.x, 540.0f + 0.86f * 540.0f, 1e-3f);
    EXPECT_NEAR(s.y, 960.0f + 0.72f * 960.0f, 1e-3f);
    EXPECT_EQ(puntos[0]->getComponent<engine::Text>()->text, "+100");
    EXPECT_EQ(segundos[0]->getComponent<engine::Text>()->text, "+10");
    EXPECT_EQ(&puntos[0]->transform().parent()->gameObject(), e.s().findWithTag("canvas"));
    EXPECT_TRUE(e.log.saw("posicion puntos(102.6, 1651.2, 0.0)"));
}

TEST(EtiquetaEmergente, ALabelThatWouldMeetOneStillShowingIsStackedBeneathIt) {
    EscenaPrueba e;
    e.canvas();
    Marcador m = creaMarcador(e, &e.plantillaEtiqueta("EtiquetaPuntos"));
    e.frames(1, 0.25);
    // A goal, a box, another box: three labels down the left, none over another.
    m.puntuacion->SumaPuntuacion(100, true);
    m.puntuacion->SumaPuntuacion(50, true);
    // Lets a quarter of a second pass, so the third label meets two that are older than itself but
    // still showing.
    e.frames(1, 0.25);
    m.puntuacion->SumaPuntuacion(50, true);
    const auto etiquetas = e.llamados("EtiquetaPuntos");
    ASSERT_EQ(etiquetas.size(), 3u);
    const float alto = etiquetas[0]->getComponent<engine::Text>()->size.y;
    for (std::size_t i = 0; i < etiquetas.size(); ++i) {
        const engine::Vec3 p = etiquetas[i]->transform().position();
        EXPECT_NEAR(p.x, 540.0f - 0.81f * 540.0f, 1e-3f);
        // Each label sits one text height below the one before: with the 60 units implied by the
        // logged positions, y runs 1651.2, 1591.2, 1531.2. This relies on llamados returning the
        // labels in creation order.
        EXPECT_NEAR(p.y, 960.0f + 0.72f * 960.0f - alto * static_cast<float>(i), 1e-3f) << i;
    }
    EXPECT_TRUE(e.log.saw("posicion puntos(102.6, 1651.2, 0.0)"));
    EXPECT_TRUE(e.log.saw("posicion puntos(102.6, 1591.2, 0.0)")) << "the log tells where it shows";

    // Once the first has gone, its place is free again; the others keep theirs.
    e.frames(7, 0.25);  // 2.0 s after the first two
    // The survivor is the third label, made a frame later and so only 1.75 s old. It stays in the
    // lowest place, which leaves the top one open.
    EXPECT_EQ(e.llamados("EtiquetaPuntos").size(), 1u);
    m.puntuacion->SumaPuntuacion(100, true);
    const auto despues = e.llamados("EtiquetaPuntos");
    ASSERT_EQ(despues.size(), 2u);
    EXPECT_NEAR(despues[1]->transform().position().y, 960.0f + 0.72f * 960.0f, 1e-3f);
}

TEST(EtiquetaEmergente, OddScreenSizesAreHalvedInWholePixels) {
    EscenaPrueba e;
    // Halves of 1081 and 1921 are taken as 540 and 960. Using 540.5 would give an x offset of
    // 464.83 instead of 464.4, far outside the 1e-3 tolerance.
    e.s().screen().width = 1081;
    e.s().screen().height = 1921;
    e.s().screen().dpi = 160.0f;
    e.canvas();
    // Offsets are measured from the overlay's own position, so the check does not depend on where
    // the centre of an odd-sized screen falls.
    const engine::Vec3 centro = e.s().findWithTag("canvas")->transform().position();
    engine::GameObject* etiqueta = CreaEtiquetaEmergente(e.s(), &e.plantillaEtiqueta("Etiqueta"),
                                                         kDesplazamientoSegundos, 5, false);
    ASSERT_NE(etiqueta, nullptr);
    const engine::Vec3 p = etiqueta->transform().position();
    EXPECT_NEAR(p.x - centro.x, 540.0f * 0.86f, 1e-3f);
    EXPECT_NEAR(p.y - centro.y, 960.0f * 0.72f, 1e-3f);
}

TEST(EtiquetaEmergente, LastsTwoSecondsOfGameTime) {
    EscenaPrueba e;
    e.canvas();
    Marcador m = creaMarcador(e, &e.plantillaEtiqueta("EtiquetaPuntos"));
    e.frames(1, 0.25);
    m.puntuacion->SumaPuntuacion(100, true);
    // Steps of 0.25 add up exactly in binary, so the eighth frame lands on 2.0 s with no rounding
    // to blur the limit.
    e.frames(7, 0.25);  // 1.75 s
    EXPECT_EQ(e.llamados("EtiquetaPuntos").size(), 1u);
    e.frames(1, 0.25);  // 2.0 s
    EXPECT_EQ(e.llamados("EtiquetaPuntos").size(), 0u);
}

TEST(EtiquetaEmergente, MissingOverlayOrTemplateStillCountsTheAward) {
    // Each pass takes away just one of the two things a pop-up needs: false leaves out the overlay
    // but keeps the template, true does the opposite.
    for (bool conCanvas : {false, true}) {
        SCOPED_TRACE(conCanvas ? "no template" : "no overlay");
        EscenaPrueba e;
        if (conCanvas)
            e.canvas();
        Marcador m = creaMarcador(e, conCanvas ? nullptr : &e.plantillaEtiqueta("EtiquetaPuntos"));
        e.frames(1, 0.02);
        // The pop-up is asked for, so its absence below comes from the missing piece and not from
        // a silent award.
        m.puntuacion->SumaPuntuacion(100, true);
        EXPECT_EQ(m.puntuacion->DamePuntuacion(), 100);
        EXPECT_TRUE(e.llamados("EtiquetaPuntos").empty());
    }
}

}  // namespace
}  // namespace volandra
