// The match's pause as a player meets it: the button in a top corner, clear of the score, the
// clock and the field on every shape of screen; while paused no game time, sound or routine goes
// on and no touch reaches the table; Resume gives it all back; Main menu and the back key leave
// the match the back key's way; and a press under way when the pause opens or the focus goes is
// dropped, not shot.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/LabelLayouts.h"
#include "engine/ui/Button.h"
#include "engine/ui/LabelPlacement.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Pausa.h"
#include "game/core/Puntuacion.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {
namespace {

/// "Juego" through the registry on a screen of `ancho` x `alto`, past the whistle, the pointer
/// driven frame by frame.
struct PartidaPausable : prueba::EscenaPrueba {
    // Input for one frame only: the source empties it as it runs it, so a press is not repeated on
    // later frames.
    std::function<void(engine::Input&)> entrada;

    explicit PartidaPausable(int ancho = 540, int alto = 960) {
        // The size is set before the scene is loaded, so whatever the scene lays out on loading
        // already sees it.
        scene->screen().width = ancho;
        scene->screen().height = alto;
        // The source captures `this`, so a PartidaPausable must stay where it was built: a copied
        // or moved one would still be driven through the old object.
        scene->system<engine::Input>().setSource(
            std::make_shared<prueba::EntradaFuncion>([this](engine::Input& in, engine::Scene&) {
                // The exchange leaves `entrada` empty before the call is made, so frames run
                // through frames() afterwards get no input.
                if (entrada)
                    std::exchange(entrada, {})(in);
            }));
        scene->system<engine::UiSystem>();
        // The scenes must be registered before loadScene can find "Juego" by name.
        registerGameScenes(scene->sceneManager());
        scene->sceneManager().loadScene("Juego");
        // 110 frames of 0.02 s are 2.2 s.
        frames(110, 0.02);  // past the whistle
    }
    // With no argument the frame runs without new input. A pointer already pressed stays down,
    // because nothing releases it.
    void frame(std::function<void(engine::Input&)> f = {}) {
        entrada = std::move(f);
        scene->runFrame(0.02);
    }
    // A button's size is in its own units and is scaled to pixels before being halved: a corner at
    // (400, 900), a size of 80 x 40 and a scale of 0.5 give (420, 910). The button must be
    // showing, since a hidden one is not found by name and the result is used unchecked.
    engine::Vec2 centro(const char* nombre) {
        auto* boton = scene->find(nombre)->getComponent<engine::Button>();
        return boton->bottomLeft() + boton->size * boton->transform().lossyScale().x * 0.5f;
    }
    // Press and release fall on separate frames, as a real tap does. The centre is worked out
    // once, beforehand, because the tap may hide the button.
    void toca(const char* nombre) {
        const engine::Vec2 p = centro(nombre);
        frame([p](engine::Input& in) { in.pressPointer(p); });
        frame([p](engine::Input& in) { in.releasePointer(); });
    }
    /// A point of the table in the player's area, on screen, below the pause panel's buttons.
    engine::Vec2 enLaMesa() {
        const engine::Vec3 p = engine::Camera::main(*scene)->worldToScreenPoint(
            {0.35f, GeometriaMesa::kAlturaMesa, 0.0f},
            {static_cast<float>(scene->screen().width),
             static_cast<float>(scene->screen().height)});
        return {p.x, p.y};
    }
    // Returns a copy, so a text kept from before can be compared with the label later on.
    std::string texto(const char* nombre) {
        return scene->find(nombre)->getComponent<engine::Text>()->text;
    }
    int eventosSonido(const std::string& cual) const {
        int n = 0;
        // The comparison adds 1 on a match and 0 otherwise; an event without the field counts as
        // having an empty name.
        for (const auto& evento : trace.eventsOf("sound"))
            n += evento.value("event", "") == cual;
        return n;
    }
};

// Takes a snapshot of the texts and the game time during the pause, holds a touch on the table for
// five seconds, and compares. After Resume the same texts must have moved on, which shows that
// they were held and not merely idle.
TEST(Pause, TimeSoundAndTouchesStopUntilResume) {
    PartidaPausable p;
    auto* motor = p.scene->findObjectOfType<MotorJuegos>();
    auto* generador = p.scene->findObjectOfType<GeneradorAtacantes>();
    p.toca("BotonPausa");
    auto* pausa = p.scene->findObjectOfType<Pausa>();
    ASSERT_TRUE(pausa->EnPausa());
    EXPECT_EQ(p.scene->time().timeScale, 0.0);
    EXPECT_EQ(p.eventosSonido("pause"), 1);
    EXPECT_EQ(p.scene->find("BotonPausa"), nullptr) << "the button hides under its panel";

    const std::string reloj = p.texto("TextoCuentaAtras");
    const std::string puntos = p.texto("TextoPuntuacion");
    const double reloj0 = p.scene->time().time;
    const engine::Vec2 mesa = p.enLaMesa();
    // The finger goes down where it would normally aim, so both the press and its later release
    // have a chance to leak through.
    p.frame([mesa](engine::Input& in) { in.pressPointer(mesa); });
    p.frames(250, 0.02);  // five seconds of real time
    p.frame([](engine::Input& in) { in.releasePointer(); });
    EXPECT_EQ(p.texto("TextoCuentaAtras"), reloj);
    EXPECT_EQ(p.texto("TextoPuntuacion"), puntos);
    // Compared exactly: with a time scale of 0 not even one step may be added.
    EXPECT_EQ(p.scene->time().time, reloj0);
    EXPECT_FALSE(generador->haHechoClickPrimero) << "a touch on the panel reached the table";
    // The list may be empty, so that is tested before back() is read.
    EXPECT_TRUE(p.sonidos().empty() || p.sonidos().back() != "chut");

    p.toca("BotonReanudar");
    EXPECT_FALSE(pausa->EnPausa());
    // Resume returns to the match's own game speed, which need not be 1.
    EXPECT_EQ(p.scene->time().timeScale, motor->velocidadJuego);
    EXPECT_EQ(p.eventosSonido("resume"), 1);
    EXPECT_FALSE(p.audio.held());
    EXPECT_NE(p.scene->find("BotonPausa"), nullptr);
    // 60 frames give the clock and the awards 1.2 s of real time to change their texts.
    p.frames(60, 0.02);
    EXPECT_NE(p.texto("TextoPuntuacion"), puntos) << "the awards go on";
    EXPECT_NE(p.texto("TextoCuentaAtras"), reloj) << "the clock goes on";
}

TEST(Pause, MainMenuAndTheBackKeyLeaveTheMatchAtOnce) {
    // Each way out gets a fresh match, since leaving ends the one it is used on.
    const std::vector<std::function<void(PartidaPausable&)>> salidas = {
        [](PartidaPausable& p) { p.toca("BotonMenuPrincipal"); },
        [](PartidaPausable& p) {
            p.frame([](engine::Input& in) { in.pressKey(engine::Key::Escape); });
        },
    };
    for (std::size_t i = 0; i < salidas.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "Main menu" : "the back key");
        PartidaPausable p;
        p.toca("BotonPausa");
        ASSERT_TRUE(p.scene->findObjectOfType<Pausa>()->EnPausa());
        salidas[i](p);
        // One more frame, so that the change of scene is complete when it is checked.
        p.frame();
        EXPECT_EQ(p.scene->sceneManager().activeSceneName(), "Inicio");
        // A scale left at 0 by the pause would carry over and freeze the menu.
        EXPECT_EQ(p.scene->time().timeScale, 1.0);
        EXPECT_FALSE(p.audio.held());
        EXPECT_EQ(p.log.count("Debería para el banner"), 1) << "the banner goes first";
    }
}

TEST(Pause, APressUnderWayIsDroppedWhenThePauseOpensOrTheFocusGoes) {
    // The pause is opened by a call and not by a tap, because the only pointer is already held
    // down on the table.
    const std::vector<std::function<void(PartidaPausable&)>> cortes = {
        [](PartidaPausable& p) { p.scene->findObjectOfType<Pausa>()->Pausar(); },
        [](PartidaPausable& p) { p.scene->setApplicationFocus(false); },
    };
    for (std::size_t i = 0; i < cortes.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "the pause" : "the focus");
        PartidaPausable p;
        auto* generador = p.scene->findObjectOfType<GeneradorAtacantes>();
        const engine::Vec2 mesa = p.enLaMesa();
        p.frame([mesa](engine::Input& in) { in.pressPointer(mesa); });
        // Dragging 60 pixels to the right gives the press a direction, so there is an aim to undo.
        p.frame([mesa](engine::Input& in) { in.movePointer(mesa + engine::Vec2(60.0f, 0.0f)); });
        p.frames(30, 0.02);
        // These three make sure that a press really is under way. Without one, the checks after
        // the cut would pass for nothing.
        ASSERT_TRUE(generador->haHechoClickPrimero);
        ASSERT_GT(generador->tiempoDesdeCreacion, 0.0f);
        ASSERT_TRUE(generador->cloneFlecha->activeSelf());

        cortes[i](p);
        p.frame();
        EXPECT_FALSE(generador->haHechoClickPrimero);
        EXPECT_EQ(generador->tiempoDesdeCreacion, 0.0f);
        EXPECT_FALSE(generador->cloneFlecha->activeSelf());
        // The striker's heading is compared with the generator's own, the direction it has when
        // nobody is aiming.
        EXPECT_FLOAT_EQ(generador->cloneAtacante->transform().eulerAngles().y,
                        generador->transform().eulerAngles().y)
            << "the striker turns back";

        // Back in the match, the release that comes at last shoots nothing.
        if (i == 0)
            p.scene->findObjectOfType<Pausa>()->Reanudar();
        else
            p.scene->setApplicationFocus(true);
        // The finger is still down during these frames: a pointer held since before the cut must
        // not start a new press.
        p.frames(20, 0.02);
        p.frame([](engine::Input& in) { in.releasePointer(); });
        p.frames(20, 0.02);
        EXPECT_TRUE(generador->bolaPegadoCuerpo) << "the dropped press was shot";
        // A fresh press aims and shoots as ever.
        p.frame([mesa](engine::Input& in) { in.pressPointer(mesa); });
        // A hold of 0.2 s before the release; the ball must have left the body by the end of the
        // release frame.
        p.frames(10, 0.02);
        p.frame([](engine::Input& in) { in.releasePointer(); });
        EXPECT_FALSE(generador->bolaPegadoCuerpo);
    }
}

TEST(Pause, NotOnceTheMatchIsOver) {
    PartidaPausable p;
    // Set by hand to end the match without playing it out; the next frame is where the button
    // reacts.
    p.scene->findObjectOfType<MotorJuegos>()->nivelAcabado = true;
    p.frame();
    EXPECT_EQ(p.scene->find("BotonPausa"), nullptr);
    auto* pausa = p.scene->findObjectOfType<Pausa>();
    // Calling Pausar directly goes round the hidden button, so the refusal has to come from Pausa
    // itself.
    pausa->Pausar();
    EXPECT_FALSE(pausa->EnPausa());
    EXPECT_NE(p.scene->time().timeScale, 0.0);
}

TEST(Pause, TheButtonKeepsClearOfTheScoreTheClockAndTheFieldOnEveryShapeOfScreen) {
    engine::FontLibrary fuentes;
    engine::LabelLayouts maquetas(fuentes);
    struct Pantalla {
        int ancho, alto;
    } pantallas[] = {{540, 960}, {1080, 1920}, {720, 1600}, {1280, 720}, {1024, 768}, {1080, 2400}};
    for (const Pantalla& t : pantallas) {
        SCOPED_TRACE(std::to_string(t.ancho) + "x" + std::to_string(t.alto));
        PartidaPausable p(t.ancho, t.alto);
        auto* boton = p.scene->find("BotonPausa")->getComponent<engine::Button>();
        // Widget sizes are multiplied by this scale to compare them with screen pixels.
        const float escala = boton->transform().lossyScale().x;
        const engine::Vec2 b0 = boton->bottomLeft(), b1 = b0 + boton->size * escala;
        EXPECT_GE(b0.x, 0.0f);
        EXPECT_LE(b1.x, static_cast<float>(t.ancho));
        EXPECT_LE(b1.y, static_cast<float>(t.alto));
        for (const char* nombre : {"TextoCuentaAtras", "TextoPuntuacion"}) {
            engine::Text& etiqueta = *p.scene->find(nombre)->getComponent<engine::Text>();
            // No frame runs after this, so the match cannot write its own text back before the
            // label is measured.
            etiqueta.text = "188";  // the widest the clock or an early score reads
            const auto sitio = engine::placeLabel(maquetas, etiqueta);
            const engine::Vec2 t0 = sitio.bottomLeft, t1 = t0 + sitio.size;
            // Two rectangles are apart when one lies wholly to the left, right, below or above the
            // other. Touching edges pass: a label ending at x = 60 is clear of a button starting
            // at 60.
            EXPECT_TRUE(t1.x <= b0.x || t0.x >= b1.x || t1.y <= b0.y || t0.y >= b1.y) << nombre;
        }
        // Above the field: every corner of the playing surface lies below the button.
        const engine::Camera* camara = engine::Camera::main(*p.scene);
        for (float x : {GeometriaMesa::kXPorteria, GeometriaMesa::kXFondo})
            for (float z : {-GeometriaMesa::kMitadAncho, GeometriaMesa::kMitadAncho}) {
                const engine::Vec3 esquina = camara->worldToScreenPoint(
                    {x, GeometriaMesa::kAlturaMesa, z},
                    {static_cast<float>(t.ancho), static_cast<float>(t.alto)});
                // There is no upper limit on y, so a corner that projects above the button, within
                // its width, fails too.
                EXPECT_FALSE(esquina.x >= b0.x && esquina.x <= b1.x && esquina.y >= b0.y)
                    << "the field's corner (" << x << ", " << z << ") is under the button";
            }
    }
}

TEST(Pause, PopUpLabelsKeepClearOfTheButtonAndTheCornersPlatesOnEveryShapeOfScreen) {
    engine::FontLibrary fuentes;
    engine::LabelLayouts maquetas(fuentes);
    struct Pantalla {
        int ancho, alto;
    } pantallas[] = {{540, 960},  {1080, 1920}, {720, 1600}, {1080, 2400},
                     {1280, 720}, {1024, 768},  {1600, 720}};
    for (const Pantalla& t : pantallas) {
        SCOPED_TRACE(std::to_string(t.ancho) + "x" + std::to_string(t.alto));
        PartidaPausable p(t.ancho, t.alto);
        // A goal and a box at once: two points labels and a seconds one, as the match makes them.
        p.scene->findObjectOfType<Puntuacion>()->SumaPuntuacion(100, true);
        p.scene->findObjectOfType<Puntuacion>()->SumaPuntuacion(50, true);
        // The labels are measured with no frame in between, so they are checked where they first
        // appear.
        p.scene->findObjectOfType<CuentaAtras>()->agregaSegundos(3);
        struct Caja {
            std::string nombre;
            engine::Vec2 min, max;
        };
        std::vector<Caja> controles;
        for (const char* nombre : {"BotonPausa", "Puntuacion", "CuentaAtras"}) {
            // Read as Widget, the common ground of the button and the two corner plates, so one
            // formula gives all three boxes.
            const auto* w = p.scene->find(nombre)->getComponent<engine::Widget>();
            const engine::Vec2 esquina = w->bottomLeft();
            controles.push_back(
                {nombre, esquina, esquina + w->size * w->transform().lossyScale().x});
        }
        // Clear by a visible gap, not only apart: at least a hundredth of the shorter side.
        const float holgura = 0.01f * static_cast<float>(std::min(t.ancho, t.alto));
        int etiquetas = 0;
        for (const char* plantilla : {"EtiquetaPuntos", "EtiquetaSegundos"})
            for (engine::GameObject* objeto : p.llamados(plantilla)) {
                ++etiquetas;
                const auto sitio =
                    engine::placeLabel(maquetas, *objeto->getComponent<engine::Text>());
                const engine::Vec2 t0 = sitio.bottomLeft, t1 = t0 + sitio.size;
                EXPECT_GE(t0.y, 0.0f);
                EXPECT_LE(t1.y, static_cast<float>(t.alto));
                for (const Caja& c : controles)
                    EXPECT_TRUE(t1.x + holgura <= c.min.x || t0.x >= c.max.x + holgura ||
                                t1.y + holgura <= c.min.y || t0.y >= c.max.y + holgura)
                        << plantilla << " at (" << t0.x << ", " << t0.y << ")-(" << t1.x << ", "
                        << t1.y << ") against " << c.nombre << " (" << c.min.x << ", " << c.min.y
                        << ")-(" << c.max.x << ", " << c.max.y << ")";
            }
        // Two points labels and one seconds label. The count also keeps the loops from passing
        // when no label is found.
        EXPECT_EQ(etiquetas, 3);
    }
}

}  // namespace
}  // namespace volandra
