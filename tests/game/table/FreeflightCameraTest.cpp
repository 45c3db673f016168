// The free-flight camera: looking only with the secondary button, the pitch limit, the order
// of the moves in a frame, and moves that follow the frame's game time.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "game/core/EscenaPrueba.h"
#include "game/table/FreeflightCamera.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

/// The input of every frame: the secondary button, the mouse axes, the movement axes and
/// Left Shift, as set by the case.
struct Mandos {
    bool derecho = false;
    float ratonX = 0.0f, ratonY = 0.0f;
    float vertical = 0.0f, horizontal = 0.0f;
    bool mayusculas = false;
};

// One scene with a single object that carries the camera under test. A case sets mandos, and
// perhaps the camera's own fields, then calls e.frames; the input source reads mandos anew on
// every frame. The scene inside e owns the object and its component, so both pointers last only as
// long as e.
struct Vuelo {
    EscenaPrueba e;
    engine::GameObject* objeto = nullptr;
    FreeflightCamera* camara = nullptr;
    Mandos mandos;

    Vuelo() {
        objeto = &e.s().createObject("Camara");
        camara = &objeto->addComponent<FreeflightCamera>();
        // The lambda holds this, so a Vuelo must stay where it was built: it reads the mandos at
        // that address.
        e.s().system<engine::Input>().setSource(
            std::make_shared<prueba::EntradaFuncion>([this](engine::Input& input, engine::Scene&) {
                if (mandos.derecho)
                    input.pressSecondary();
                else
                    input.releaseSecondary();
                if (mandos.mayusculas)
                    input.pressKey(engine::Key::LeftShift);
                else
                    input.releaseKey(engine::Key::LeftShift);
                input.setAxis("Mouse X", mandos.ratonX);
                input.setAxis("Mouse Y", mandos.ratonY);
                input.setAxis("Vertical", mandos.vertical);
                input.setAxis("Horizontal", mandos.horizontal);
            }));
    }
    engine::Transform& t() { return objeto->transform(); }
};

void esperaCerca(engine::Vec3 real, engine::Vec3 esperado, float margen = 1e-4f) {
    EXPECT_NEAR(real.x, esperado.x, margen);
    EXPECT_NEAR(real.y, esperado.y, margen);
    EXPECT_NEAR(real.z, esperado.z, margen);
}

bool finito(const engine::Transform& t) {
    const engine::Vec3 p = t.localPosition();
    const engine::Quat q = t.localRotation();
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.w) &&
           std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

TEST(FreeflightCamera, TurnsOnlyWhileTheSecondaryButtonIsHeld) {
    Vuelo v;
    v.t().setLocalEulerAngles({30.0f, 40.0f, 0.0f});
    const engine::Quat antes = v.t().localRotation();
    v.mandos.ratonX = 50.0f;
    v.mandos.ratonY = -20.0f;
    v.e.frames(10, 0.02);
    // Compared exactly, with no margin: rewriting the rotation from its angles, even unchanged
    // ones, could round it differently.
    EXPECT_EQ(v.t().localRotation(), antes);
    EXPECT_EQ(v.camara->rotY, 0.0f);
    // Held: the yaw carries on from the object's own, the pitch starts from rotY = 0.
    v.mandos.derecho = true;
    v.mandos.ratonX = 2.0f;
    v.mandos.ratonY = 1.0f;
    v.e.frames(1, 0.02);
    // An axis unit is worth 5 degrees. Mouse X at 2 takes the yaw from 40 to 50; Mouse Y at 1
    // makes rotY 5, looking up, which reads back as an x angle of 355. The 30 degrees of pitch set
    // at the start are dropped.
    esperaCerca(v.t().localEulerAngles(), {360.0f - 5.0f, 50.0f, 0.0f}, 1e-3f);
}

TEST(FreeflightCamera, PitchStopsShortOfStraightUpOrDownWhileYawGoesRound) {
    Vuelo v;
    v.mandos.derecho = true;
    v.mandos.ratonY = 7.0f;  // 35 degrees a frame
    v.e.frames(5, 0.02);
    // At 35 a frame the third one would reach 105, so the last three frames all end on the limit.
    EXPECT_EQ(v.camara->rotY, 89.5f);
    // The sine of 89.5 degrees is about 0.99996, so a margin of 1e-5 still tells the limit from
    // straight up.
    EXPECT_NEAR(v.t().forward().y, std::sin(89.5f * engine::kDegToRad), 1e-5f);
    v.mandos.ratonY = -100.0f;
    v.e.frames(1, 0.02);
    EXPECT_EQ(v.camara->rotY, -89.5f);
    EXPECT_NEAR(v.t().forward().y, -std::sin(89.5f * engine::kDegToRad), 1e-5f);

    Vuelo giro;
    giro.mandos.derecho = true;
    giro.mandos.ratonX = 30.0f;  // 150 degrees a frame: 750 after five
    giro.e.frames(5, 0.02);
    // 750 less two full turns is 30. Comparing directions keeps the check independent of how the
    // angle is wrapped.
    esperaCerca(giro.t().forward(),
                {std::sin(30.0f * engine::kDegToRad), 0.0f, std::cos(30.0f * engine::kDegToRad)});
    EXPECT_NEAR(giro.t().localEulerAngles().z, 0.0f, 1e-3f) << "no roll";
}

TEST(FreeflightCamera, ForwardThenSidewaysEachWithTheRotationOfThatMoment) {
    Vuelo v;
    v.camara->speedNormal = 10.0f;
    // This frame's look (a quarter turn to the right) comes first: forward is then +x and
    // right is -z.
    v.mandos.derecho = true;
    v.mandos.ratonX = 18.0f;
    v.mandos.vertical = 1.0f;
    v.mandos.horizontal = 1.0f;
    v.e.frames(1, 0.1);
    // 18 units at 5 degrees make the quarter turn, and speed 10 for 0.1 seconds makes each move 1
    // long. Moving before the look would end at (1, 0, 1).
    esperaCerca(v.t().localPosition(), {1.0f, 0.0f, -1.0f});
}

TEST(FreeflightCamera, MovesByTheFrameTimeUnderTheTimeScaleAndFasterWithShift) {
    struct Caso {
        const char* nombre;
        double dt, escala;
        float vertical, horizontal;
        bool mayusculas;
        engine::Vec3 esperado;
    };
    // With the button up the object keeps its starting rotation: forward is +z and right is +x.
    // Each expected component is axis times speed times dt times escala, so the second row gives
    // -1 * 10 * 0.1 * 0.5 = -0.5 and Left Shift gives 1 * 50 * 0.1 = 5.
    const Caso casos[] = {
        {"forward", 0.1, 1.0, 1.0f, 0.0f, false, {0.0f, 0.0f, 1.0f}},
        {"back and left at half speed", 0.1, 0.5, -1.0f, -1.0f, false, {-0.5f, 0.0f, -0.5f}},
        {"Left Shift", 0.1, 1.0, 1.0f, 0.0f, true, {0.0f, 0.0f, 5.0f}},
        {"a frame of no time", 0.0, 1.0, 1.0f, 1.0f, true, {0.0f, 0.0f, 0.0f}},
        {"time stopped", 0.1, 0.0, 1.0f, 1.0f, false, {0.0f, 0.0f, 0.0f}},
        {"both axes at zero", 0.1, 1.0, 0.0f, 0.0f, true, {0.0f, 0.0f, 0.0f}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Vuelo v;
        v.camara->speedNormal = 10.0f;
        v.camara->speedFast = 50.0f;
        v.e.s().time().timeScale = caso.escala;
        v.mandos = {false, 0.0f, 0.0f, caso.vertical, caso.horizontal, caso.mayusculas};
        v.e.frames(1, caso.dt);
        esperaCerca(v.t().localPosition(), caso.esperado);
    }
}

TEST(FreeflightCamera, HugeMouseDeltasLeaveAFiniteTransformAndABodyNeverTurns) {
    Vuelo v;
    auto& cuerpo = v.objeto->addComponent<engine::Rigidbody>();
    cuerpo.setUseGravity(false);
    // 3e38 is close to the largest float, about 3.4e38, so scaling it by 5 degrees a unit leaves
    // the float range.
    v.mandos = {true, 3e38f, -3e38f, 1.0f, 1.0f, true};
    v.e.frames(3, 0.02);
    EXPECT_TRUE(finito(v.t()));
    EXPECT_EQ(v.camara->rotY, -89.5f);
    EXPECT_TRUE(cuerpo.freezeRotation());
    // An axis that is itself infinite can turn into NaN, as infinity times zero does; finito
    // rejects NaN as well.
    v.mandos.ratonX = std::numeric_limits<float>::infinity();
    v.e.frames(2, 0.0);
    EXPECT_TRUE(finito(v.t()));
}

}  // namespace
}  // namespace volandra
