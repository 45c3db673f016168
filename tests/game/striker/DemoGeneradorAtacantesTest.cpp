// The guided demo in the help scene "Ayuda" as its builder makes it, loaded through the scene
// registry and stepped in frames of exactly 0.02 s. Times are game seconds since the scene's
// load (the load frame is 0 s); each step is checked a frame before and a frame after its
// moment, so that a wait landing on either side of an exact sum of frames does not matter.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/Puntuacion.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/DemoGeneradorAtacantes.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/striker/MarcaDedo.h"
#include "game/table/Ball.h"
#include "game/table/Barra.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {
namespace {

constexpr double kDt = 0.02;
using Demo = DemoGeneradorAtacantes;

/// The help scene loaded through the registry, with a pointer and keys driven by a function of
/// the frame (called as the frame's input is read, with that frame's times already set).
struct EscenaAyuda : prueba::EscenaPrueba {
    std::function<void(engine::Input&, engine::Scene&)> entrada;
    std::vector<std::string> leyendas;

    explicit EscenaAyuda(const char* escena = "Ayuda") {
        scene->system<engine::Input>().setSource(std::make_shared<prueba::EntradaFuncion>(
            [this](engine::Input& input, engine::Scene& s) {
                if (entrada)
                    entrada(input, s);
            }));
        registerGameScenes(scene->sceneManager());
        scene->sceneManager().registerScene("AyudaConGenerador", [](engine::Scene& s) {
            construyeAyuda(s);
            s.createObject("GeneradorAtacantes").addComponent<GeneradorAtacantes>();
        });
        scene->sceneManager().loadScene(escena);
        frame();
    }

    double t() const { return scene->time().timeSinceLevelLoad; }
    /// One frame; records the caption whenever it changes.
    void frame() {
        scene->runFrame(kDt);
        if (Demo* d = demo();
            d && d->textoObject && (leyendas.empty() || leyendas.back() != d->textoObject->text))
            leyendas.push_back(d->textoObject->text);
    }
    /// Frames until the time since the load reaches `segundos` (to within half a frame).
    void hasta(double segundos) {
        while (t() < segundos - kDt / 2)
            frame();
    }
    Demo* demo() const { return scene->findObjectOfType<Demo>(); }
    std::string leyenda() const { return demo()->textoObject->text; }
    /// The striker's turn about y, degrees in (−180°, 180°], from where it takes (0, 0, 1).
    float giro() const {
        const engine::Vec3 f =
            demo()->cloneAtacante->transform().rotation() * engine::Vec3{0.0f, 0.0f, 1.0f};
        return std::atan2(f.x, f.z) * 180.0f / static_cast<float>(M_PI);
    }
    const std::string& escenaActiva() const { return scene->sceneManager().activeSceneName(); }
};

TEST(DemoGeneradorAtacantes, TheLessonPlaysItsScriptAtItsTimes) {
    EscenaAyuda e;
    Demo& d = *e.demo();
    EXPECT_EQ(e.leyenda(), Demo::Texto0);
    EXPECT_EQ(d.cloneAtacante, nullptr);
    EXPECT_FLOAT_EQ(d.posicionZclick, 0.096f);

    e.hasta(0.98);
    EXPECT_EQ(d.cloneAtacante, nullptr);
    e.hasta(1.02);
    ASSERT_NE(d.cloneAtacante, nullptr);
    const engine::Vec3 s = d.cloneAtacante->transform().position();
    EXPECT_NEAR(s.x, 0.33f, 1e-5f) << "a step in from the near rail, on the field";
    EXPECT_NEAR(s.y, 0.83f, 1e-5f);
    EXPECT_NEAR(s.z, -0.15f, 1e-5f);
    const engine::Vec3 b = d.cloneBall->transform().position();
    EXPECT_NEAR(b.x, 0.28f, 1e-5f);
    EXPECT_LT(b.x + GeometriaMesa::kRadioBola, GeometriaMesa::kXFondo) << "the ball wholly on it";
    EXPECT_NEAR(b.y, 0.792f, 1e-5f);

    // Until the press the striker stands still, the arrow hidden, nothing charged.
    for (double momento : {1.02, 2.5, 3.98}) {
        e.hasta(momento);
        EXPECT_FALSE(d.cloneFlecha->activeSelf()) << momento;
        EXPECT_EQ(d.tiempoDesdeCreacion, 0.0f) << momento;
        EXPECT_NEAR(d.cloneAtacante->transform().position().x, 0.33f, 1e-5f) << momento;
        EXPECT_EQ(e.leyenda(), Demo::Texto0) << momento;
    }

    e.hasta(4.02);
    EXPECT_EQ(e.leyenda(), Demo::Texto1);
    EXPECT_TRUE(d.cloneFlecha->activeSelf());
    EXPECT_GT(d.tiempoDesdeCreacion, 0.0f);
    EXPECT_NEAR(e.giro(), -90.0f, 0.01f) << "pressed with no slide: facing −x";

    e.hasta(4.96);
    EXPECT_LT(d.tiempoDesdeCreacion, 1.0f);
    e.hasta(5.02);
    EXPECT_EQ(d.tiempoDesdeCreacion, 1.0f) << "full charge at 5 s";
    engine::SpriteRenderer* sprite =
        d.cloneFlecha->getComponentInChildren<engine::SpriteRenderer>();
    EXPECT_EQ(sprite->color, Demo::kColorCargaCompleta);
    EXPECT_NEAR(e.giro(), -90.0f, 0.01f);

    e.hasta(5.98);
    EXPECT_EQ(e.leyenda(), Demo::Texto1);
    e.hasta(6.02);
    EXPECT_EQ(e.leyenda(), Demo::Texto2);

    e.hasta(8.0);
    EXPECT_NEAR(e.giro(), -65.45f, 0.15f) << "0.03 × 2 s towards +z";
    EXPECT_NEAR(e.giro(), -90.0f + 0.06f / 0.22f * 90.0f, 0.15f);

    e.hasta(9.88);
    EXPECT_EQ(e.leyenda(), Demo::Texto2);
    EXPECT_NE(d.cloneAtacante, nullptr);
    e.hasta(9.9);
    EXPECT_EQ(e.leyenda(), Demo::Texto3);
    ASSERT_NE(d.cloneAtacante, nullptr) << "the shot comes on the frame after the caption";
    EXPECT_NEAR(e.giro(), -81.0f, 0.15f) << "back 0.02 × 1.9 s towards −z";
    Ball* bola = d.cloneBall->getComponent<Ball>();
    engine::GameObject* objetoBola = d.cloneBall;

    e.frame();  // the first frame after 9.9 s: the shot
    EXPECT_TRUE(d.noHagasNada);
    EXPECT_FALSE(d.bolaPegadoCuerpo);
    EXPECT_EQ(d.cloneAtacante, nullptr) << "the striker goes at once";
    EXPECT_EQ(d.cloneFlecha, nullptr);
    EXPECT_TRUE(e.llamados("Atacante").empty());
    EXPECT_TRUE(e.llamados("Flecha").empty());
    const float r = -81.0f * static_cast<float>(M_PI) / 180.0f;
    const engine::Vec3 v = objetoBola->getComponent<engine::Rigidbody>()->velocity();
    EXPECT_NEAR(v.x / bola->ballSpeed, std::sin(r), 3e-3f) << "full strength";
    EXPECT_NEAR(v.z / bola->ballSpeed, std::cos(r), 3e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(d.posicionDisparo.x, -std::sin(r), 3e-3f);
    EXPECT_TRUE(e.log.saw("posicionDisparo (0.988, 0.000, -0.156)"));

    // From the shot on nothing of the script moves: no new striker, the touch stays put.
    const float zToque = d.vectorClick.z;
    e.hasta(11.88);
    EXPECT_EQ(e.leyenda(), Demo::Texto3);
    EXPECT_EQ(d.vectorClick.z, zToque);
    EXPECT_EQ(d.cloneAtacante, nullptr);
    e.hasta(11.96);
    EXPECT_EQ(e.leyenda(), Demo::Texto5) << "about 2 s after the shot";

    // Texto4 reads as Texto3: the captions' sequence shows it never came.
    EXPECT_EQ(e.leyendas, (std::vector<std::string>{Demo::Texto0, Demo::Texto1, Demo::Texto2,
                                                    Demo::Texto3, Demo::Texto5}));

    const std::uint64_t cargas = e.scene->sceneManager().loadCount();
    e.hasta(14.98);
    EXPECT_FALSE(e.scene->sceneManager().loadPending());
    e.hasta(15.02);
    e.frame();
    EXPECT_EQ(e.scene->sceneManager().loadCount(), cargas + 1) << "reloaded after 15 s";
    EXPECT_EQ(e.escenaActiva(), "Ayuda");
    EXPECT_LT(e.t(), 0.05);
    ASSERT_NE(e.demo(), nullptr);
    EXPECT_EQ(e.leyenda(), Demo::Texto0);
    EXPECT_EQ(e.demo()->cloneAtacante, nullptr);
    e.hasta(1.02);
    ASSERT_NE(e.demo()->cloneAtacante, nullptr) << "the lesson starts again";
    EXPECT_NEAR(e.demo()->cloneAtacante->transform().position().x, 0.33f, 1e-5f);
}

TEST(DemoGeneradorAtacantes, TheArrowsColourAddsEachHeldFrameUntilFullChargeSetsItRed) {
    EscenaAyuda e;
    Demo& d = *e.demo();
    e.hasta(3.98);
    engine::SpriteRenderer* sprite =
        d.cloneFlecha->getComponentInChildren<engine::SpriteRenderer>(true);
    ASSERT_NE(sprite, nullptr);
    // Each of the four channels adds: red by 1000 × frame time, alpha by 1 a frame, however
    // far past 1 that takes them; green and blue by nothing.
    const engine::Vec4 aumento{1000.0f * static_cast<float>(kDt), 0.0f, 0.0f, 1.0f};
    int sumados = 0;
    while (e.t() < 6.0 - kDt / 2) {
        const engine::Vec4 antes = sprite->color;
        // The press comes from a routine, after the frame's updates: the next frame is held.
        const bool sostenido = d.empezamosMovimiento;
        e.frame();
        if (!sostenido) {
            EXPECT_EQ(sprite->color, antes) << "no colour change before the press, t " << e.t();
        } else if (d.tiempoDesdeCreacion < d.tiempoCrecimientoFlecha) {
            ++sumados;
            for (int canal = 0; canal < 4; ++canal)
                EXPECT_NEAR(sprite->color[canal], antes[canal] + aumento[canal], 1e-3f)
                    << "channel " << canal << ", t " << e.t();
        } else {
            EXPECT_EQ(sprite->color, Demo::kColorCargaCompleta) << "at full charge, t " << e.t();
        }
    }
    // A charge of 1 s in frames of 0.02 s: some fifty frames below full charge.
    EXPECT_GE(sumados, 48);
    EXPECT_LE(sumados, 51);
}

TEST(DemoGeneradorAtacantes, ThePlayersTouchesChangeNothing) {
    // A touch pressed, slid and lifted at every step of the lesson, against none at all.
    struct Resultado {
        std::vector<std::string> leyendas;
        engine::Vec3 disparo;
        engine::Vec3 velocidad;
    };
    auto juega = [](bool conToques) {
        EscenaAyuda e;
        if (conToques)
            e.entrada = [](engine::Input& input, engine::Scene& s) {
                const auto k = s.time().frameCount;
                const float x = static_cast<float>(k % 7) * 150.0f;
                const float y = 400.0f + static_cast<float>(k % 11) * 120.0f;
                if (k % 40 == 3)
                    input.pressPointer({x, y});
                else if (k % 40 == 30)
                    input.releasePointer();
                else
                    input.movePointer({x, y});
            };
        Resultado r;
        e.hasta(9.9);
        engine::GameObject* bola = e.demo()->cloneBall;
        e.frame();
        r.velocidad = bola->getComponent<engine::Rigidbody>()->velocity();
        r.disparo = e.demo()->posicionDisparo;
        e.hasta(12.0);
        r.leyendas = e.leyendas;
        return r;
    };
    const Resultado quieto = juega(false);
    const Resultado tocado = juega(true);
    EXPECT_EQ(tocado.leyendas, quieto.leyendas);
    EXPECT_EQ(tocado.disparo, quieto.disparo);
    EXPECT_EQ(tocado.velocidad, quieto.velocidad);
}

// The rods stand where the help scene puts them, clear of the scripted shot, whatever the
// difficulty's rods and figures.
TEST(DemoGeneradorAtacantes, TheLessonsShotScoresAGoalThatAddsSecondsButNoPoints) {
    for (const int dificultad : {0, 1, 2}) {
        EscenaAyuda e;
        e.prefs.setInt("dificultad_actual", dificultad);
        e.scene->sceneManager().loadScene("Ayuda");
        e.frame();
        Puntuacion& marcador = *e.scene->findObjectOfType<Puntuacion>();
        CuentaAtras& reloj = *e.scene->findObjectOfType<CuentaAtras>();
        int segundosAntes = 0;
        bool gol = false;
        while (e.t() < 14.9 && !gol) {
            segundosAntes = reloj.segundosRestantes;
            e.frame();
            gol = !e.llamados("FuegoArtificial").empty();
        }
        ASSERT_TRUE(gol) << "difficulty " << dificultad;
        EXPECT_GT(e.t(), 9.9) << "the scripted shot's goal";
        EXPECT_EQ(reloj.segundosRestantes, segundosAntes + 10);
        EXPECT_EQ(marcador.DamePuntuacion(), 0) << "neither the goal nor the half seconds count";
        EXPECT_TRUE(e.llamados("EtiquetaPuntos").empty());
    }
}

TEST(DemoGeneradorAtacantes, TheFingerMarkShowsThePressTheSlideAndTheRelease) {
    EscenaAyuda e;
    MarcaDedo* dedo = e.scene->findObjectOfType<MarcaDedo>();
    ASSERT_NE(dedo, nullptr);
    engine::Image& imagen = *dedo->imagen;
    const auto x = [&] { return dedo->transform().position().x; };
    e.hasta(3.98);
    EXPECT_EQ(dedo->fase(), MarcaDedo::Fase::Oculta);
    EXPECT_EQ(imagen.color.w, 0.0f) << "nothing before the press";
    e.hasta(4.02);
    EXPECT_EQ(dedo->fase(), MarcaDedo::Fase::Pulsada);
    EXPECT_GT(imagen.color.w, 0.5f);
    EXPECT_GT(imagen.size.x, dedo->diametro) << "pressed in from wider";
    e.hasta(5.9);
    EXPECT_FLOAT_EQ(imagen.size.x, dedo->diametro);
    const float quieto = x();
    // The slide towards +z moves it across the screen, and the slide back brings it part way.
    e.hasta(8.0);
    const float ida = x();
    EXPECT_GT(std::fabs(ida - quieto), 10.0f);
    e.hasta(9.88);
    EXPECT_LT(std::fabs(x() - quieto), std::fabs(ida - quieto));
    EXPECT_GT(std::fabs(x() - quieto), 0.0f);
    e.hasta(9.96);
    EXPECT_EQ(dedo->fase(), MarcaDedo::Fase::Levantada);
    e.hasta(10.2);
    EXPECT_GT(imagen.size.x, dedo->diametro) << "lifted: it grows as it fades";
    EXPECT_LT(imagen.color.w, 0.8f);
    e.hasta(10.6);
    EXPECT_EQ(imagen.color.w, 0.0f);
}

TEST(DemoGeneradorAtacantes, UprightTheCaptionStandsOnADarkPlateWhileItHasWords) {
    struct Pantalla {
        int ancho, alto;
        bool placa;
    } pantallas[] = {{540, 960, true}, {720, 1600, true}, {1280, 720, false}};
    for (const Pantalla& p : pantallas) {
        SCOPED_TRACE(std::to_string(p.ancho) + "x" + std::to_string(p.alto));
        EscenaAyuda e;
        e.scene->screen().width = p.ancho;
        e.scene->screen().height = p.alto;
        e.hasta(1.5);  // the first caption is up
        ASSERT_FALSE(e.leyenda().empty());
        const auto placas = e.llamados("PlacaAyuda");  // shown or hidden
        ASSERT_EQ(placas.size(), 1u);
        engine::GameObject* placa = placas.front();
        EXPECT_EQ(placa->activeSelf(), p.placa);
        if (!p.placa)
            continue;
        // It spans the caption's box, on the same place.
        const auto& fondo = *placa->getComponent<engine::Image>();
        const engine::Text& texto = *e.demo()->textoObject;
        const engine::Vec2 f0 = fondo.bottomLeft(), t0 = texto.bottomLeft();
        const float escala = texto.transform().lossyScale().x;
        EXPECT_LE(f0.x, t0.x);
        EXPECT_LE(f0.y, t0.y);
        EXPECT_GE(f0.x + fondo.size.x * escala, t0.x + texto.size.x * escala);
        EXPECT_GE(f0.y + fondo.size.y * escala, t0.y + texto.size.y * escala);
    }
}

TEST(DemoGeneradorAtacantes, NoStrikerSpawnerIsEverStarted) {
    {
        EscenaAyuda e;
        EXPECT_TRUE(e.scene->findObjectsOfType<GeneradorAtacantes>().empty());
    }
    // Even one placed in the scene stays out of play: the whistle passes it by.
    EscenaAyuda e("AyudaConGenerador");
    e.hasta(5.0);
    auto* generador = e.scene->findObjectOfType<GeneradorAtacantes>();
    ASSERT_NE(generador, nullptr);
    EXPECT_FALSE(generador->nivelComenzado);
}

TEST(DemoGeneradorAtacantes, TheBackKeyStartsAMatchAtAnyMoment) {
    // Down on the first frame at or after each moment (0: the frame after the load); 15.01 is
    // the frame of the lesson's own reload, where the back key wins.
    for (double momento : {0.0, 0.5, 1.02, 4.02, 7.0, 9.92, 12.0, 15.01}) {
        EscenaAyuda e;
        bool pulsada = false;
        e.entrada = [&](engine::Input& input, engine::Scene& s) {
            if (!pulsada && s.time().timeSinceLevelLoad >= momento) {
                input.pressKey(engine::Key::Escape);
                pulsada = true;
            }
        };
        while (!pulsada)
            e.frame();
        e.frame();  // the load asked for in the key's frame
        EXPECT_EQ(e.escenaActiva(), "Juego") << momento;
    }
}

}  // namespace
}  // namespace volandra
