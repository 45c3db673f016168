// The match camera's pose by the screen's shape: the scene's own pose, to the bit, at 9:16 and
// wider; on taller screens a climb round the point looked at, growing to its whole at 9:20.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/FieldOfViewFit.h"
#include "game/core/EscenaPrueba.h"
#include "game/table/EncuadreMesa.h"

namespace volandra {
namespace {

// Degrees above the horizontal, taken in the x-y plane only, so it holds while the arm has no z.
// The arm (1.03, 1.15, 0) used below gives about 48 degrees.
float elevacion(engine::Vec3 brazo) {
    return std::atan2(brazo.y, brazo.x) / engine::kDegToRad;
}

TEST(EncuadreMesa, TheScenesPoseUpToNineBySixteenAndAClimbOnTallerScreens) {
    prueba::EscenaPrueba e;
    auto& encuadre = e.s().createObject("Main Camera").addComponent<EncuadreMesa>();
    encuadre.posicion = {0.95f, 1.9f, 0.0f};
    encuadre.mira = {-0.08f, 0.75f, 0.0f};
    const engine::Vec3 brazo = encuadre.posicion - encuadre.mira;
    // Compared exactly: from 0.5625 up the pose must come back untouched, since even a turn by
    // zero degrees could round it.
    for (float aspecto : {9.0f / 16.0f, 0.75f, 16.0f / 9.0f, 3.0f})
        EXPECT_EQ(encuadre.posicionPara(aspecto), encuadre.posicion) << aspecto;

    float antes = elevacion(brazo);
    // Shapes run from wider to narrower, each compared with the one before; after the loop `antes`
    // holds the elevation at 9:20, where the whole extra climb is due.
    for (float aspecto : {0.52f, 0.48f, 9.0f / 20.0f}) {
        const engine::Vec3 p = encuadre.posicionPara(aspecto) - encuadre.mira;
        EXPECT_NEAR(glm::length(p), glm::length(brazo), 1e-5f) << "keeps its distance";
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_GT(elevacion(p), antes) << aspecto;
        antes = elevacion(p);
    }
    EXPECT_NEAR(antes, elevacion(brazo) + encuadre.elevacionExtra, 1e-3f);
    // 0.3 is narrower than 0.45, so the climb must be clamped there rather than extrapolated.
    EXPECT_EQ(encuadre.posicionPara(0.3f), encuadre.posicionPara(9.0f / 20.0f)) << "no further";
}

TEST(EncuadreMesa, ANewShapeOfScreenPlacesTheCameraAndItsFramingAnew) {
    prueba::EscenaPrueba e;
    e.s().screen().width = 1080;
    // 1080 / 1920 is exactly 0.5625, the last shape that keeps the scene's pose.
    e.s().screen().height = 1920;
    engine::GameObject& camara = e.s().createObject("Main Camera");
    camara.addComponent<engine::Camera>();
    auto& encuadre = camara.addComponent<EncuadreMesa>();
    encuadre.posicion = {0.95f, 1.9f, 0.0f};
    encuadre.mira = {-0.08f, 0.75f, 0.0f};
    auto& ajuste = camara.addComponent<engine::FieldOfViewFit>();
    // The corners mirror each other in z, so framing them gives no reason to turn sideways.
    ajuste.points = {
        {-0.8f, 0.75f, -0.4f}, {-0.8f, 0.75f, 0.4f}, {0.5f, 0.75f, -0.4f}, {0.5f, 0.75f, 0.4f}};
    e.frames(1, 0.02);
    EXPECT_EQ(camara.transform().position(), encuadre.posicion);

    e.s().screen().width = 720;
    // 720 / 1600 is 0.45. Only the screen changes between the frames, so the component itself has
    // to notice it.
    e.s().screen().height = 1600;
    e.frames(1, 0.02);
    EXPECT_EQ(camara.transform().position(), encuadre.posicionPara(720.0f / 1600.0f));
    EXPECT_EQ(encuadre.posicionEncuadre(), camara.transform().position());
    // The framing frames from the new pose: the camera looks at the table's middle line.
    const engine::Vec3 delante = camara.transform().rotation() * engine::Vec3(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(delante.z, 0.0f, 1e-5f);
    // Strictly below the cap, so the angle is not one cut off at the maximum.
    EXPECT_LT(ajuste.fieldOfViewFor(e.s().screen()), ajuste.maxFieldOfView);
}

}  // namespace
}  // namespace volandra
