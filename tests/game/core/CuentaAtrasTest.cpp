/*
 * Drives the countdown clock through frames of exact length and checks what a player sees and
 * hears, and how the match ends. creaReloj puts the clock and its label on one object beside a
 * disabled controller; a first frame runs, then IniciaJuego sets time going. From there one
 * gathered second takes one off segundosRestantes, and the tick settles text, colour and sound.
 * Once no time is left the clock ends the match on the controller and its object leaves the scene,
 * so the final text is read from the label trace.
 */
#include <gtest/gtest.h>

#include "engine/ui/LabelTrace.h"
#include "game/assets/SoundBank.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/MotorJuegos.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

const engine::Vec4 kRojo{1.0f, 0.0f, 0.0f, 1.0f};
const engine::Vec4 kBlanco{1.0f, 1.0f, 1.0f, 1.0f};

// Borrowed pointers into the scene. The clock's object is removed when the match ends, so objeto,
// cuenta and texto are dead after that frame; motor sits on another object and can still be read.
struct Reloj {
    engine::GameObject* objeto;
    CuentaAtras* cuenta;
    engine::Text* texto;
    MotorJuegos* motor;  // disabled: it only receives FinPartida
};

Reloj creaReloj(EscenaPrueba& e, int segundos) {
    auto& motor = e.s().createObject("Motor").addComponent<MotorJuegos>();
    motor.setEnabled(false);
    engine::GameObject& objeto = e.s().createObject("Reloj");
    auto& cuenta = objeto.addComponent<CuentaAtras>();
    cuenta.sonidoTiempoAcabando = assets::clip(assets::Sonido::TiempoAcabando);
    cuenta.sonidoGameOver = assets::clip(assets::Sonido::GameOver);
    auto& texto = objeto.addComponent<engine::Text>();
    cuenta.PonSegundosInicio(segundos);
    return {&objeto, &cuenta, &texto, &motor};
}

TEST(CuentaAtras, WaitsShowingTheStartingSecondsUntilStarted) {
    EscenaPrueba e;
    Reloj r = creaReloj(e, 8);
    e.frames(20, 0.25);
    EXPECT_EQ(r.texto->text, "8");
    EXPECT_EQ(r.cuenta->segundosRestantes, 8);
}

// Counting down from 8 in frames of 0.25 s: a tick every fourth frame.
TEST(CuentaAtras, CountsDownFrom8WithRedWarningsAndEndsTheMatchAtZero) {
    struct Tick {
        const char* texto;
        engine::Vec4 color;
        const char* sonido;  // the one-shot of that tick, or ""
    };
    const Tick ticks[] = {
        {"7", kBlanco, ""},
        {"6", kBlanco, ""},
        {"5", kRojo, "tiempoacabando"},
        {"4", kRojo, "tiempoacabando"},
        {"3", kRojo, "tiempoacabando"},
        {"2", kRojo, "tiempoacabando"},
        {"1", kRojo, "tiempoacabando"},
        {"0", kBlanco, "gameover"},
    };
    EscenaPrueba e;
    e.s().system<engine::LabelTrace>();
    Reloj r = creaReloj(e, 8);
    // A quarter second passes before the start and must not count: if it did, the first tick would
    // come on the third frame below instead of the fourth.
    e.frames(1, 0.25);
    r.cuenta->IniciaJuego();
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.texto);
        const auto antes = e.sonidos().size();
        e.frames(3, 0.25);
        EXPECT_EQ(r.texto->text, std::to_string(std::stoi(t.texto) + 1)) << "no tick before 1 s";
        ASSERT_FALSE(r.motor->nivelAcabado);
        e.s().runFrame(0.25);
        if (std::string(t.texto) == "0") {
            // The last tick's frame also plays the game-over sound, ends the match and removes
            // the clock at its end: the label is gone with it.
            EXPECT_TRUE(r.motor->nivelAcabado);
            EXPECT_TRUE(e.s().find("Reloj") == nullptr);
            EXPECT_EQ(e.sonidos().back(), "gameover");
            const auto etiquetas = e.trace.eventsOf("label");
            ASSERT_FALSE(etiquetas.empty());
            EXPECT_EQ(etiquetas.back()["text"], "0");
            EXPECT_EQ(etiquetas.back()["color"], nlohmann::json({1.0, 1.0, 1.0, 1.0}));
            break;
        }
        EXPECT_EQ(r.texto->text, t.texto);
        EXPECT_EQ(r.texto->color, t.color);
        const auto sonidos = e.sonidos();
        // A red tick adds one sound and a white one adds none, so counting from antes catches a
        // warning that is missing or played twice.
        ASSERT_EQ(sonidos.size(), antes + (*t.sonido ? 1u : 0u));
        if (*t.sonido) {
            EXPECT_EQ(sonidos.back(), t.sonido);
        }
    }
}

TEST(CuentaAtras, GatheredTimeAtTicksIsDroppedNotCarried) {
    struct Caso {
        double dt;
        int frames;
        int esperados;  // seconds left from 100 after that many frames
    };
    // Only the row with five frames of 0.7 s tells dropping from carrying. After four, 2.8 s have
    // passed and both give 98; after five, 3.5 s would make a third tick if the rest were carried,
    // but here the fifth frame has just 0.7 s gathered.
    const Caso casos[] = {
        {1.0, 3, 97},  // exactly one second gathered ticks
        {0.7, 4, 98},  // ticks every second frame: each shown second lasts 1.4 s
        {0.7, 5, 98},
        {0.5, 6, 97},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.dt << " s x " << c.frames);
        EscenaPrueba e;
        Reloj r = creaReloj(e, 100);
        e.frames(1, 0.0);
        r.cuenta->IniciaJuego();
        e.frames(c.frames, c.dt);
        EXPECT_EQ(r.cuenta->segundosRestantes, c.esperados);
        EXPECT_EQ(r.texto->text, std::to_string(c.esperados));
    }
}

TEST(CuentaAtras, AddedSecondsShowInTheOldColourUntilTheNextTick) {
    EscenaPrueba e;
    Reloj r = creaReloj(e, 4);
    e.frames(1, 0.0);
    r.cuenta->IniciaJuego();
    e.frames(1, 1.0);
    ASSERT_EQ(r.texto->text, "3");
    ASSERT_EQ(r.texto->color, kRojo);
    r.cuenta->agregaSegundos(10);
    EXPECT_EQ(r.texto->text, "3") << "adding does not refresh the label";
    // Half a second redraws the text, 3 + 10 = 13, but completes no second. The colour is chosen
    // at a tick, so it stays red until the next frame brings 12.
    e.frames(1, 0.5);
    EXPECT_EQ(r.texto->text, "13");
    EXPECT_EQ(r.texto->color, kRojo);
    e.frames(1, 0.5);
    EXPECT_EQ(r.texto->text, "12");
    EXPECT_EQ(r.texto->color, kBlanco);
}

TEST(CuentaAtras, EachOfTheLastFiveSecondsBeatsAndSettlesBackToTheLabelsSize) {
    EscenaPrueba e;
    Reloj r = creaReloj(e, 7);
    r.texto->fontSize = 96.0f;
    e.frames(1, 0.0);
    r.cuenta->IniciaJuego();
    // Frames of 0.25 s: the label's size just after each tick and three quarters into it.
    struct Paso {
        const char* texto;
        bool late;
    };
    const Paso pasos[] = {{"6", false}, {"5", true}, {"4", true}, {"2", true}};
    for (const Paso& paso : pasos) {
        // Stops on the frame of the tick itself, where the beat shows. There is no frame limit:
        // pasos must go down and name numbers the clock still has ahead.
        while (r.texto->text != paso.texto)
            e.frames(1, 0.25);
        SCOPED_TRACE(paso.texto);
        if (paso.late)
            EXPECT_GT(r.texto->fontSize, 96.0f * 1.3f) << "large at its tick";
        else
            EXPECT_EQ(r.texto->fontSize, 96.0f);
        e.frames(3, 0.25);
        EXPECT_EQ(r.texto->fontSize, 96.0f) << "back to size within its second";
    }
    // Seconds added in the last five take the beat away from the next tick on.
    r.cuenta->agregaSegundos(10);
    // The three frames since the tick to 2 count, so this fourth one ticks 12 down to 11, above
    // five and without a beat.
    e.frames(1, 0.25);
    ASSERT_EQ(r.texto->text, "11");
    EXPECT_EQ(r.texto->fontSize, 96.0f);
}

TEST(CuentaAtras, EndsOnTheFirstRunningFrameWhenTimeIsAlreadyGone) {
    struct Caso {
        const char* nombre;
        int inicio;
        int resta;
        const char* mostrado;
    };
    const Caso casos[] = {
        {"started at zero", 0, 0, "0"},
        {"taken below zero", 3, 5, "-2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EscenaPrueba e;
        e.s().system<engine::LabelTrace>();  // the label is gone with the clock by the end
        Reloj r = creaReloj(e, c.inicio);
        e.frames(1, 0.1);
        r.cuenta->IniciaJuego();
        // Taken before any running frame: 3 - 5 leaves -2, which is kept and shown, not held at
        // zero.
        r.cuenta->restaSegundos(c.resta);
        EXPECT_EQ(r.cuenta->segundosRestantes, c.inicio - c.resta);
        // One frame of 0.1 s is far short of a tick, so the end does not wait for a full second,
        // and the label shows -2 rather than -3.
        e.s().runFrame(0.1);
        const auto etiquetas = e.trace.eventsOf("label");
        ASSERT_FALSE(etiquetas.empty());
        EXPECT_EQ(etiquetas.back()["text"], c.mostrado);
        EXPECT_TRUE(r.motor->nivelAcabado);
        EXPECT_EQ(e.s().find("Reloj"), nullptr);
        EXPECT_EQ(e.sonidos(), std::vector<std::string>{"gameover"});
        e.frames(5, 0.1);
        EXPECT_EQ(e.sonidos().size(), 1u) << "the match ends once";
    }
}

TEST(CuentaAtras, SilentClipsAndNoLabelStillEndTheMatch) {
    EscenaPrueba e;
    auto& motor = e.s().createObject("Motor").addComponent<MotorJuegos>();
    motor.setEnabled(false);
    auto& cuenta = e.s().createObject("Reloj").addComponent<CuentaAtras>();
    // This clock has neither clips nor a Text beside it; two frames of 1 s still take it from 2 to
    // 0.
    cuenta.PonSegundosInicio(2);
    e.frames(1, 0.0);
    cuenta.IniciaJuego();
    e.frames(2, 1.0);
    EXPECT_TRUE(motor.nivelAcabado);
    EXPECT_TRUE(e.sonidos().empty());
}

}  // namespace
}  // namespace volandra
