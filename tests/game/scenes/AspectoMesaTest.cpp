/*
 * Checks the dressed table against the pieces it plays with, using the EscenaMesa fixture. The
 * tests count the scene's colliders against those of the table's own parts, compare the reach that
 * recorridoBarra computes with the travel each rod shows over simulated frames, and follow the
 * veil of a goal's fireworks as it fades. Each test builds its own scene, so none depends on what
 * another left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/scenes/AspectoMesa.h"
#include "game/table/Ball.h"
#include "game/table/EscenaMesa.h"

namespace volandra {
namespace {

using prueba::EscenaMesa;

TEST(AspectoMesa, TheDressingOnlyDrawsAndTheGoalIsDrawnByIt) {
    EscenaMesa m;
    // Every collider in the scene is one the table plays with: the top, the walls, the goal, the
    // lid, the catch surface and the rods' figures and end stops.
    std::size_t figuras = 0;
    for (engine::GameObject* barra : m.mesa.barras)
        figuras += barra->getComponentsInChildren<engine::BoxCollider>(true).size();
    EXPECT_EQ(m.s().findObjectsOfType<engine::Collider>().size(),
              1 + m.mesa.paredes.size() + 1 + 2 + figuras);
    EXPECT_EQ(m.mesa.porteria->getComponent<engine::MeshRenderer>(), nullptr)
        << "the goal's box would hide its mouth";
    // A floor on the number of renderers, so that a table with no dressing at all cannot pass
    // merely by adding no colliders.
    EXPECT_GE(m.s().findObjectsOfType<engine::MeshRenderer>().size(), 40u);
}

TEST(AspectoMesa, EachRodsReachIsWhatItTravelsAndItsBarSpansBothWallsThroughout) {
    EscenaMesa m;
    m.mesa.objetoGenerador->setActive(false);
    // The largest z of the walls stands for both sides: its negative is used for the opposite
    // wall, which relies on the table being symmetric about z = 0.
    float zExterior = 0.0f;
    for (engine::GameObject* pared : m.mesa.paredes)
        zExterior =
            std::max(zExterior, pared->getComponent<engine::BoxCollider>()->bounds().max().z);
    // operator[] starts a rod at 0, so each entry ends as the greatest distance from the centre,
    // on either side.
    std::map<engine::GameObject*, float> masLejos;
    // Long enough for every rod to reach both walls at its starting speed.
    for (int i = 0; i < 250; ++i) {
        m.frames(1, 0.02);
        for (engine::GameObject* barra : m.mesa.barras) {
            const float z = barra->transform().position().z;
            masLejos[barra] = std::max(masLejos[barra], std::fabs(z));
            const auto* eje = barra->findChild("Eje")->getComponent<engine::MeshRenderer>();
            const float centro = eje->transform().position().z;
            // Half the y scale is half the bar's length for a mesh one unit long in y.
            const float mitad = eje->meshScale.y / 2.0f;
            EXPECT_LT(centro - mitad, -zExterior) << barra->name() << " at " << z;
            EXPECT_GT(centro + mitad, zExterior) << barra->name() << " at " << z;
        }
    }
    for (engine::GameObject* barra : m.mesa.barras) {
        const float recorrido = recorridoBarra(*barra, GeometriaMesa::kMitadAncho);
        // Without this, a rod that never moved and a computed reach of 0 would agree in the
        // comparison below.
        EXPECT_GT(recorrido, 0.05f) << barra->name();
        // A rod turns back within a frame's step of touching the wall.
        EXPECT_NEAR(masLejos[barra], recorrido, 0.012f) << barra->name();
    }
}

TEST(AspectoMesa, AGoalsFireworksFlashTheScreenForAMoment) {
    EscenaMesa m;
    engine::GameObject& fuego = m.s().instantiate(
        *m.mesa.fuegoArtificial, {GeometriaMesa::kXPorteria, Ball::kAlturaFuegoArtificial, 0.0f},
        engine::identityRotation());
    EXPECT_GT(Ball::kAlturaFuegoArtificial, GeometriaMesa::kAlturaMesa);
    EXPECT_LT(Ball::kAlturaFuegoArtificial, GeometriaMesa::kAlturaMesa + 0.1f) << "in the mouth";
    auto* velo = fuego.getComponentInChildren<engine::Image>();
    ASSERT_NE(velo, nullptr);
    EXPECT_FALSE(velo->raycastTarget) << "touches go through it";
    m.frames(1, 0.05);
    EXPECT_GT(velo->color.a, 0.3f);
    m.frames(6, 0.05);
    // The comparison is exact, so the fade has to end at zero and not just approach it.
    EXPECT_EQ(velo->color.a, 0.0f) << "gone within a third of a second";
}

TEST(AspectoMesa, ARodWhoseFiguresFillTheWidthHasNoReach) {
    EscenaMesa m;
    engine::GameObject& barra = *m.mesa.barras.front();
    // A half width of 0.01 leaves no room to travel, and the reach must then be 0 and not
    // negative.
    EXPECT_FLOAT_EQ(recorridoBarra(barra, 0.01f), 0.0f);
}

}  // namespace
}  // namespace volandra
