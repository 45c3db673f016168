// The touch pads and their spawner: following the pointer over their rectangle, the push they
// give a ball, and the spawner's pads, counter and frozen poses.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "game/core/EscenaPrueba.h"
#include "game/table/EscenaMesa.h"
#include "game/table/GeneradorPads.h"
#include "game/table/PadMouseClickCrece.h"
#include "game/table/PadSigueMouse.h"

namespace volandra {
namespace {

using prueba::EscenaMesa;
using prueba::EscenaPrueba;

bool finito(engine::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// A screen point whose ray meets nothing.
engine::Vec2 cielo(engine::Scene& s) {
    // Well above the top of the screen: a ray above the horizon, past even the catch surface
    // around the table.
    return {static_cast<float>(s.screen().width) / 2.0f,
            4.0f * static_cast<float>(s.screen().height)};
}

TEST(PadSigueMouse, FollowsThePointerWithNothingPressedClampedToItsRectangle) {
    EscenaMesa m;
    // No collider of its own, so that the pointer's ray finds the table under it.
    engine::GameObject& objeto = m.s().createObject("Pad");
    objeto.transform().setPosition({0.0f, 0.8f, 0.0f});
    objeto.addComponent<PadSigueMouse>();
    engine::Vec2 puntero{0.0f};
    m.entrada = [&](engine::Input& input, engine::Scene&) { input.movePointer(puntero); };

    struct Caso {
        const char* nombre;
        float x, z;
        engine::Vec3 esperado;
    };
    const Caso casos[] = {
        {"inside", 0.2f, 0.1f, {0.2f, 0.8f, 0.1f}},
        {"beyond the far x bound", 0.44f, 0.0f, {0.39f, 0.8f, 0.0f}},
        {"beyond the z bound", 0.1f, 0.315f, {0.1f, 0.8f, 0.29f}},
        {"beyond both, at the other corner", -0.4f, -0.31f, {-0.1f, 0.8f, -0.29f}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        puntero = m.pantalla(caso.x, caso.z);
        m.frames(1, 1.0 / 60.0);
        const engine::Vec3 p = objeto.transform().position();
        EXPECT_NEAR(p.x, caso.esperado.x, 2e-3f);
        EXPECT_FLOAT_EQ(p.y, caso.esperado.y);
        EXPECT_NEAR(p.z, caso.esperado.z, 2e-3f);
    }

    // A ray that meets nothing leaves the pad where it was, and so does a pointer far outside
    // the window.
    const engine::Vec3 antes = objeto.transform().position();
    puntero = cielo(m.s());
    ASSERT_FALSE(engine::Physics::raycast(m.s(), m.camara->screenPointToRay(puntero)));
    m.frames(3, 1.0 / 60.0);
    EXPECT_EQ(objeto.transform().position(), antes);
    for (engine::Vec2 fuera : {engine::Vec2(-1e30f, 1e30f), engine::Vec2(3e38f, -3e38f)}) {
        puntero = fuera;
        m.frames(1, 1.0 / 60.0);
        EXPECT_TRUE(finito(objeto.transform().position()));
    }
}

/// A flat pad (static box) on layer 9 and a ball just above it, sliding along z, on a layer of
/// the case's choosing.
struct Contacto {
    EscenaPrueba e;
    engine::GameObject* pad = nullptr;
    engine::Rigidbody* bola = nullptr;

    explicit Contacto(const char* capaBola) {
        engine::Scene& s = e.s();
        s.layers().define(8, "Mesa");
        s.layers().define(9, "Pads");
        s.layers().define(12, "Bola");
        pad = &s.createObject("Pad");
        pad->setLayer(9);
        pad->addComponent<engine::BoxCollider>().setSize({0.2f, 0.02f, 0.2f});
        engine::GameObject& b = s.createObject("Bola");
        b.setLayer(s.layers().index(capaBola));
        // 0.001 above the pad's top: touching, with no speed toward it, so the solver adds
        // nothing and the push is all the change.
        b.transform().setPosition({0.0f, 0.01f + 0.02f + 0.001f, 0.0f});
        bola = &b.addComponent<engine::Rigidbody>();
        bola->setUseGravity(false);
        bola->setMass(0.03f);
        bola->setVelocity({0.0f, 0.0f, 0.1f});
        b.addComponent<engine::SphereCollider>().setRadius(0.02f);
    }
};

TEST(TouchPads, ABallGainsTheirPushOnXOncePerContactAndOtherLayersNothing) {
    struct Caso {
        const char* nombre;
        const char* capa;
        int tiempoMaximo;  // 0: a pad; else the spawner with that cap
        bool sigue;        // which pad
        float aumento;
        bool salida;  // whether the end of the contact is logged
    };
    const Caso casos[] = {
        {"following pad, ball", "Bola", 0, true, 0.4f, true},
        {"growing pad, ball", "Bola", 0, false, 0.4f, true},
        {"spawner, cap 1", "Bola", 1, false, 0.4f, false},
        {"spawner, cap 3", "Bola", 3, false, 1.2f, false},
        {"following pad, other layer", "Mesa", 0, true, 0.0f, false},
        {"growing pad, other layer", "Mesa", 0, false, 0.0f, false},
        {"spawner, other layer", "Mesa", 3, false, 0.0f, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Contacto c(caso.capa);
        if (caso.tiempoMaximo > 0) {
            engine::Template& plantilla = c.e.s().createTemplate("PadCrece");
            plantilla.root().addComponent<PadMouseClickCrece>();
            auto& generador = c.pad->addComponent<GeneradorPads>();
            generador.pad = &plantilla;
            generador.tiempoMaximoCrecimiento = caso.tiempoMaximo;
        } else if (caso.sigue) {
            c.pad->addComponent<PadSigueMouse>();
        } else {
            c.pad->addComponent<PadMouseClickCrece>();
        }
        c.e.frames(3, 0.02);
        engine::Vec3 v = c.bola->velocity();
        EXPECT_NEAR(v.x, caso.aumento, 1e-6f);
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
        EXPECT_NEAR(v.z, 0.1f, 1e-6f);
        EXPECT_EQ(c.e.log.count("entramos de colision"), caso.aumento > 0.0f ? 1 : 0);
        // Off the pad's edge (or along z for a ball that got no push): leaving changes nothing.
        c.e.frames(60, 0.02);
        v = c.bola->velocity();
        EXPECT_NEAR(v.x, caso.aumento, 1e-6f);
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
        EXPECT_NEAR(v.z, 0.1f, 1e-6f);
        EXPECT_EQ(c.e.log.count("entramos de colision"), caso.aumento > 0.0f ? 1 : 0);
        EXPECT_EQ(c.e.log.count("salimos de colision"), caso.salida ? 1 : 0);
        EXPECT_TRUE(c.e.log.captured().empty() || caso.aumento > 0.0f)
            << "a contact with another layer writes nothing";
    }
}

TEST(PadMouseClickCrece, EveryPadGrowsOnEachHeldFrameAndStopsOnTheFrameThePointerLifts) {
    EscenaMesa m;
    engine::Animator* animadores[2] = {};
    for (engine::Animator*& animador : animadores) {
        engine::GameObject& pad = m.s().createObject("PadCrece");
        pad.addComponent<PadMouseClickCrece>();
        animador = &pad.addComponent<engine::Animator>();
        animador->controller = std::make_shared<engine::AnimatorController>();
    }
    enum class Puntero { Nada, Pulsa, Mantiene, Suelta };
    Puntero paso = Puntero::Nada;
    m.entrada = [&](engine::Input& input, engine::Scene&) {
        if (paso == Puntero::Pulsa)
            input.pressPointer(m.pantalla(0.2f, 0.0f));
        else if (paso == Puntero::Suelta)
            input.releasePointer();
    };
    auto frame = [&](Puntero p) {
        paso = p;
        m.frames(1, 1.0 / 60.0);
    };
    auto ambos = [&](bool esperado, const char* cuando) {
        for (engine::Animator* animador : animadores)
            EXPECT_EQ(animador->getBool(PadMouseClickCrece::kParametroCreciendo), esperado)
                << cuando;
    };

    frame(Puntero::Nada);
    ambos(false, "nothing pressed yet");
    frame(Puntero::Pulsa);
    ambos(true, "the press frame is a held frame");
    // Each held frame sets the flag again, not only the first one.
    for (engine::Animator* animador : animadores)
        animador->setBool(PadMouseClickCrece::kParametroCreciendo, false);
    frame(Puntero::Mantiene);
    ambos(true, "a later held frame");
    frame(Puntero::Suelta);
    ambos(false, "the frame the pointer lifts");
    // Between touches the flag is left as it is: only a held frame or a lift writes it.
    for (engine::Animator* animador : animadores)
        animador->setBool(PadMouseClickCrece::kParametroCreciendo, true);
    frame(Puntero::Nada);
    ambos(true, "a frame with nothing held");
}

/// The table with a pad spawner at the origin and a pad template whose animator grows the
/// pad's scale while "padCreciendo" holds.
struct Generador {
    EscenaMesa m;
    GeneradorPads* g = nullptr;
    engine::GameObject* objeto = nullptr;
    /// What the pointer does on the next frame.
    std::function<void(engine::Input&)> accion;

    Generador() {
        engine::Template& plantilla = m.s().createTemplate("PadCrece");
        plantilla.root().addComponent<PadMouseClickCrece>();
        auto controlador = std::make_shared<engine::AnimatorController>();
        engine::AnimationClip crece;
        crece.length = 1.0f;
        crece.pose = [](engine::GameObject& o, float t) {
            o.transform().setLocalScale(engine::Vec3(0.5f + t));
        };
        controlador->states = {{"Quieto", {}}, {"Creciendo", crece}};
        controlador->transitions = {{"", "Creciendo", "padCreciendo", true},
                                    {"", "Quieto", "padCreciendo", false}};
        plantilla.root().addComponent<engine::Animator>().controller = controlador;
        objeto = &m.s().createObject("GeneradorPads");
        objeto->transform().setEulerAngles({0.0f, 30.0f, 0.0f});
        g = &objeto->addComponent<GeneradorPads>();
        g->pad = &plantilla;
        m.entrada = [this](engine::Input& input, engine::Scene&) {
            if (accion)
                accion(input);
            accion = nullptr;
        };
    }
    void frame(std::function<void(engine::Input&)> a = nullptr) {
        accion = std::move(a);
        m.frames(1, 1.0 / 60.0);
    }
    void pulsa(engine::Vec2 p) {
        frame([p](engine::Input& input) { input.pressPointer(p); });
    }
    void suelta() {
        frame([](engine::Input& input) { input.releasePointer(); });
    }
    engine::Animator& animador() { return *g->newPad->getComponent<engine::Animator>(); }
};

TEST(GeneradorPads, EachPressOnTheTableReplacesThePadAndAMissKeepsItFrozen) {
    Generador t;
    t.pulsa(t.m.pantalla(0.2f, 0.1f));
    ASSERT_NE(t.g->newPad, nullptr);
    engine::GameObject& primero = t.g->newPad->gameObject();
    EXPECT_EQ(primero.transform().parent(), &t.objeto->transform());
    const engine::Vec3 p = primero.transform().position();
    EXPECT_NEAR(p.x, 0.2f, 2e-3f);
    EXPECT_FLOAT_EQ(p.y, GeometriaMesa::kAlturaMesa);
    EXPECT_NEAR(p.z, 0.1f, 2e-3f);
    EXPECT_NEAR(primero.transform().eulerAngles().y, 30.0f, 1e-3f);
    EXPECT_TRUE(t.animador().getBool("padCreciendo"));
    for (int i = 0; i < 20; ++i)
        t.frame();
    t.suelta();
    EXPECT_FALSE(t.animador().enabled());

    // A second press replaces it, clamped to the rectangle.
    t.pulsa(t.m.pantalla(0.44f, -0.32f));
    GeneradorPads* g = t.g;
    ASSERT_NE(&g->newPad->gameObject(), &primero);
    EXPECT_EQ(t.objeto->transform().childCount(), 1u) << "the first pad went at the frame's end";
    const engine::Vec3 q = g->newPad->gameObject().transform().position();
    EXPECT_NEAR(q.x, 0.39f, 1e-4f);
    EXPECT_NEAR(q.z, -0.29f, 1e-4f);
    for (int i = 0; i < 30; ++i)
        t.frame();
    t.suelta();
    const std::string estado = t.animador().currentState();
    const float instante = t.animador().stateTime();
    const engine::Vec3 escala = g->newPad->gameObject().transform().localScale();

    // A press that meets nothing keeps that pad, frozen in the pose it grew to, held or not.
    PadMouseClickCrece* conservado = g->newPad;
    t.pulsa(cielo(t.m.s()));
    for (int i = 0; i < 30; ++i)
        t.frame();
    EXPECT_EQ(g->newPad, conservado);
    EXPECT_EQ(t.objeto->transform().childCount(), 1u);
    EXPECT_EQ(t.animador().currentState(), estado);
    EXPECT_EQ(t.animador().stateTime(), instante);
    EXPECT_EQ(g->newPad->gameObject().transform().localScale(), escala);
    t.suelta();
    EXPECT_EQ(g->contadorTiempo, 0.0f);
}

TEST(GeneradorPads, HeldTimeCountsUpToItsCapAndReleaseSetsZero) {
    for (int maximo : {1, 2}) {
        SCOPED_TRACE("cap " + std::to_string(maximo));
        Generador t;
        t.g->tiempoMaximoCrecimiento = maximo;
        t.pulsa(t.m.pantalla(0.2f, 0.1f));
        EXPECT_FLOAT_EQ(t.g->contadorTiempo, 1.0f / 60.0f) << "the press frame is held too";
        EXPECT_TRUE(t.m.e.log.saw("0.01666667"));
        for (int i = 0; i < 60 * maximo + 30; ++i)
            t.frame();
        EXPECT_EQ(t.g->contadorTiempo, static_cast<float>(maximo));
        // Logged on every frame that added time, up to the one that reached the cap.
        const int antes = static_cast<int>(t.m.e.log.captured().size());
        t.frame();
        EXPECT_EQ(static_cast<int>(t.m.e.log.captured().size()), antes)
            << "a capped counter logs nothing";
        t.suelta();
        EXPECT_EQ(t.g->contadorTiempo, 0.0f);
    }
}

TEST(GeneradorPads, WithoutATemplateSaysSoOnceAndMakesNothing) {
    EscenaMesa m;
    engine::GameObject& objeto = m.s().createObject("GeneradorPads");
    auto& g = objeto.addComponent<GeneradorPads>();
    int frame = 0;
    m.entrada = [&](engine::Input& input, engine::Scene&) {
        if (++frame % 10 == 1)
            input.pressPointer(m.pantalla(0.2f, 0.0f));
        else if (frame % 10 == 5)
            input.releasePointer();
    };
    m.frames(40, 1.0 / 60.0);
    EXPECT_EQ(objeto.transform().childCount(), 0u);
    EXPECT_EQ(g.newPad, nullptr);
    EXPECT_EQ(
        m.e.log.count("GeneradorPads on 'GeneradorPads' has no pad template: it makes no pads"), 1);
}

}  // namespace
}  // namespace volandra
