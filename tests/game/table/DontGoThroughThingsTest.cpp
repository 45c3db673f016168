// The anti-tunnelling guard in a real physics world: boxes found by the physics only where
// they stand after each step (discrete detection), fast enough to pass a thin wall in one step.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/table/DontGoThroughThings.h"

namespace volandra {
namespace {

constexpr int kCapaCaja = 8;
constexpr int kCapaMuro = 9;

/// Where its body stands at each physics step, read after the guard's own look back.
class Posiciones : public engine::Component {
  public:
    std::vector<engine::Vec3> vistas;
    void fixedUpdate() override { vistas.push_back(getComponent<engine::Rigidbody>()->position()); }
};

/// Counts the trigger notifications its object gets and who entered.
class Receptor : public engine::Component {
  public:
    std::vector<std::string> entradas;
    bool handlesTriggerEnter() const override { return true; }
    void onTriggerEnter(engine::Collider& otro) override {
        entradas.push_back(otro.gameObject().name());
    }
};

struct Pista {
    engine::Log log;
    engine::Services services;
    engine::Scene scene{log, services};

    Pista() {
        log.startCapture();
        scene.layers().define(kCapaCaja, "Caja");
        scene.layers().define(kCapaMuro, "Muro");
        scene.system<engine::PhysicsWorld>().setGravity(engine::Vec3(0.0f));
    }

    /// A static box; a trigger when asked.
    engine::GameObject& muro(const char* nombre, engine::Vec3 centro, engine::Vec3 tamano,
                             bool trigger = false) {
        engine::GameObject& objeto = scene.createObject(nombre);
        objeto.setLayer(kCapaMuro);
        objeto.transform().setPosition(centro);
        auto& caja = objeto.addComponent<engine::BoxCollider>();
        caja.setSize(tamano);
        caja.setTrigger(trigger);
        return objeto;
    }

    /// A cube of side `lado` at the origin flying along +x at `velocidad`, with or without the
    /// guard, and a recorder of its positions after the guard.
    engine::GameObject& caja(float lado, float velocidad, bool guardada) {
        engine::GameObject& objeto = scene.createObject("Caja");
        objeto.setLayer(kCapaCaja);
        auto& cuerpo = objeto.addComponent<engine::Rigidbody>();
        cuerpo.setUseGravity(false);
        cuerpo.setCollisionDetection(engine::CollisionDetection::Discrete);
        cuerpo.setVelocity({velocidad, 0.0f, 0.0f});
        objeto.addComponent<engine::BoxCollider>().setSize(engine::Vec3(lado));
        if (guardada)
            objeto.addComponent<DontGoThroughThings>();
        objeto.addComponent<Posiciones>();
        return objeto;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.runFrame(0.02);
    }
};

/// A wall 0.01 thick whose near face is at x = 0.495; a cube of side 0.1 at 10 units per
/// second stands at 0.2, 0.4 and 0.6 after its first steps, so it never touches the wall at
/// the end of a step.
constexpr float kCaraMuro = 0.495f;

TEST(DontGoThroughThings, PutsABodyThatCrossedAThinWallPartialExtentShortOfIt) {
    for (bool guardada : {false, true}) {
        SCOPED_TRACE(guardada ? "guarded" : "unguarded");
        Pista p;
        p.muro("Muro", {0.5f, 0.0f, 0.0f}, {0.01f, 0.5f, 0.5f});
        engine::GameObject& caja = p.caja(0.1f, 10.0f, guardada);
        p.frames(10);
        const float x = caja.transform().position().x;
        if (!guardada) {
            EXPECT_GT(x, 1.5f) << "without the guard the wall is passed";
            continue;
        }
        auto* guardia = caja.getComponent<DontGoThroughThings>();
        EXPECT_FLOAT_EQ(guardia->minimumExtent, 0.05f);
        EXPECT_FLOAT_EQ(guardia->partialExtent, 0.045f);
        EXPECT_FLOAT_EQ(guardia->sqrMinimumExtent, 0.0025f);
        // Put back on the look back after the crossing step, then stopped by the wall.
        const auto& vistas = caja.getComponent<Posiciones>()->vistas;
        ASSERT_GE(vistas.size(), 4u);
        EXPECT_NEAR(vistas[3].x, kCaraMuro - 0.045f, 1e-5f);
        EXPECT_EQ(vistas[3].y, 0.0f);
        EXPECT_EQ(vistas[3].z, 0.0f);
        EXPECT_LT(x, kCaraMuro);
        EXPECT_GT(x, kCaraMuro - 0.1f);
    }
}

// The guard looks back after each step, before anything else hears of it: no update, no contact
// handler and no later step ever finds the body beyond the wall, with one step a frame or two.
TEST(DontGoThroughThings, TheBodyIsNeverSeenPastTheWallAfterAStep) {
    /// Where its body stands whenever the frame or a contact reaches it.
    class Vigia : public engine::Component {
      public:
        std::vector<float> xs;
        void update() override { xs.push_back(transform().position().x); }
        void onCollisionEnter(const engine::Collision&) override {
            xs.push_back(transform().position().x);
        }
        void fixedUpdate() override { xs.push_back(transform().position().x); }
    };
    for (double dt : {0.02, 0.04}) {
        SCOPED_TRACE(dt);
        Pista p;
        p.muro("Muro", {0.5f, 0.0f, 0.0f}, {0.01f, 0.5f, 0.5f});
        engine::GameObject& caja = p.caja(0.1f, 10.0f, true);
        const Vigia& vigia = caja.addComponent<Vigia>();
        for (int i = 0; i < 10; ++i)
            p.scene.runFrame(dt);
        ASSERT_GT(vigia.xs.size(), 10u);
        for (std::size_t i = 0; i < vigia.xs.size(); ++i)
            EXPECT_LT(vigia.xs[i], kCaraMuro) << "seen #" << i;
        EXPECT_GT(vigia.xs.back(), kCaraMuro - 0.1f) << "it came up to the wall";
    }
}

TEST(DontGoThroughThings, AStepNoLongerThanTheSmallestHalfSizeIsNotExamined) {
    // A kinematic cube of side 0.5 (half-size 0.25, exact in binary) placed by hand, each step
    // across a thin wall at x = 0.125.
    struct Caso {
        float paso;
        bool corregido;
    };
    for (const Caso caso : {Caso{0.25f, false}, Caso{0.25f + 1.0f / 256.0f, true}}) {
        SCOPED_TRACE("step " + std::to_string(caso.paso));
        Pista p;
        p.muro("Muro", {0.125f, 0.0f, 0.0f}, {0.005f, 1.0f, 1.0f});
        engine::GameObject& caja = p.caja(0.5f, 0.0f, true);
        caja.getComponent<engine::Rigidbody>()->setKinematic(true);
        p.frames(1);
        caja.transform().setPosition({caso.paso, 0.0f, 0.0f});
        p.frames(1);
        const auto* guardia = caja.getComponent<DontGoThroughThings>();
        EXPECT_EQ(guardia->sqrMinimumExtent, 0.0625f);
        const float esperado = caso.corregido ? 0.1225f - 0.225f : caso.paso;
        EXPECT_NEAR(caja.transform().position().x, esperado, 1e-6f);
        EXPECT_NEAR(guardia->previousPosition.x, esperado, 1e-6f)
            << "the previous position follows the body, after any correction";
    }
}

TEST(DontGoThroughThings, ATriggerOnThePathIsToldAndTheBodyGoesOn) {
    for (bool receptor : {true, false}) {
        SCOPED_TRACE(receptor ? "a receiver" : "no receiver");
        Pista p;
        engine::GameObject& puerta =
            p.muro("Puerta", {0.3f, 0.0f, 0.0f}, {0.01f, 0.5f, 0.5f}, true);
        Receptor* r = receptor ? &puerta.addComponent<Receptor>() : nullptr;
        engine::GameObject& caja = p.caja(0.1f, 10.0f, true);
        p.frames(6);
        // The box never overlaps the thin trigger at the end of a step, so only the guard's
        // look back tells it.
        if (r) {
            EXPECT_EQ(r->entradas, std::vector<std::string>{"Caja"});
        }
        EXPECT_EQ(p.log.count("SendMessage OnTriggerEnter has no receiver!"), receptor ? 0 : 1);
        EXPECT_NEAR(caja.transform().position().x, 1.2f, 1e-4f) << "not moved";
    }
}

TEST(DontGoThroughThings, OnlyWhatTheCentresPathCrossesOnMaskedLayersIsFound) {
    struct Caso {
        const char* nombre;
        engine::Vec3 centroMuro, tamanoMuro;
        bool sinMuroEnMascara;
    };
    const Caso casos[] = {
        {"the wall's layer taken out of the mask", {0.5f, 0.0f, 0.0f}, {0.01f, 0.5f, 0.5f}, true},
        // The box's side (z up to 0.05) would have swept through it; its centre (z = 0) misses.
        {"a wall only the box's side would touch", {0.5f, 0.0f, 0.17f}, {0.01f, 0.5f, 0.3f}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Pista p;
        p.muro("Muro", caso.centroMuro, caso.tamanoMuro);
        engine::GameObject& caja = p.caja(0.1f, 10.0f, true);
        if (caso.sinMuroEnMascara)
            caja.getComponent<DontGoThroughThings>()->layerMask =
                engine::kAllLayers & ~engine::Layers::bit(kCapaMuro);
        p.frames(10);
        EXPECT_GT(caja.transform().position().x, 1.5f);
    }
}

TEST(DontGoThroughThings, WithoutABodyOrABoxItSaysSoOnceAndAZeroBoxStaysFinite) {
    {
        Pista p;
        engine::GameObject& sinCuerpo = p.scene.createObject("SinCuerpo");
        sinCuerpo.addComponent<engine::BoxCollider>();
        sinCuerpo.addComponent<DontGoThroughThings>();
        engine::GameObject& sinCaja = p.scene.createObject("SinCaja");
        sinCaja.addComponent<engine::Rigidbody>().setUseGravity(false);
        sinCaja.addComponent<DontGoThroughThings>();
        p.frames(5);
        EXPECT_EQ(p.log.count("DontGoThroughThings on 'SinCuerpo' has no Rigidbody: it guards "
                              "nothing"),
                  1);
        EXPECT_EQ(p.log.count("DontGoThroughThings on 'SinCaja' has no box collider: it guards "
                              "nothing"),
                  1);
    }
    {
        Pista p;
        p.muro("Muro", {0.5f, 0.0f, 0.0f}, {0.01f, 0.5f, 0.5f});
        // A box of size 0 is given the smallest size a shape may have: its half-size, and with
        // it the distance it is put back by, are next to nothing.
        engine::GameObject& caja = p.caja(0.0f, 10.0f, true);
        p.frames(10);
        EXPECT_LT(caja.getComponent<DontGoThroughThings>()->minimumExtent, 1e-4f);
        const engine::Vec3 x = caja.transform().position();
        EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z));
        // Too thin for the wall to stop it, it is put back in front of the wall on every look
        // back.
        const auto& vistas = caja.getComponent<Posiciones>()->vistas;
        ASSERT_EQ(vistas.size(), 10u);
        for (const engine::Vec3& v : vistas) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            EXPECT_LE(v.x, kCaraMuro);
        }
        EXPECT_NEAR(vistas.back().x, kCaraMuro, 1e-4f);
    }
}

}  // namespace
}  // namespace volandra
