// The table behind the main menu: it only draws (nothing on it takes part in physics), yet it
// lives: the camera circles it and the rods slide, each within its reach across the field.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EscenasMenu.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/menus/MesaGiratoria.h"
#include "game/scenes/AspectoMesa.h"
#include "game/table/Barra.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {
namespace {

TEST(MesaGiratoria, TheMenusTableTurnsAndItsRodsSlideWithinReachWithNothingInPhysics) {
    prueba::EscenasMenu m;
    m.prefs.setInt("gdpr_respuesta", 1);  // the menu stays: no consent question
    m.carga(escenas::kInicio);
    engine::Scene& s = m.s();

    for (engine::Collider* colisionador : s.findObjectsOfType<engine::Collider>(true))
        EXPECT_FALSE(colisionador->enabled()) << colisionador->gameObject().name();
    for (engine::Rigidbody* cuerpo : s.findObjectsOfType<engine::Rigidbody>(true))
        EXPECT_FALSE(cuerpo->enabled()) << cuerpo->gameObject().name();

    auto* giro = s.findObjectOfType<MesaGiratoria>();
    ASSERT_NE(giro, nullptr);
    std::vector<engine::GameObject*> barras;
    for (Barra* barra : s.findObjectsOfType<Barra>(true))
        barras.push_back(&barra->gameObject());
    ASSERT_FALSE(barras.empty());
    // Dressed once: one handle a rod (a second dressing drew every part twice over).
    int mangos = 0;
    for (const engine::MeshRenderer* parte : s.findObjectsOfType<engine::MeshRenderer>(true))
        mangos += parte->gameObject().name() == "Mango" ? 1 : 0;
    EXPECT_EQ(mangos, static_cast<int>(barras.size()));
    std::vector<float> zInicial;
    for (engine::GameObject* barra : barras)
        zInicial.push_back(barra->transform().localPosition().z);
    const engine::Vec3 camaraInicial = giro->transform().position();

    m.hasta(2.0);
    ASSERT_EQ(m.activa(), escenas::kInicio);
    const engine::Vec3 camara = giro->transform().position();
    EXPECT_GT(std::hypot(camara.x - camaraInicial.x, camara.z - camaraInicial.z), 0.05f);
    EXPECT_NEAR(std::hypot(camara.x - giro->centro.x, camara.z - giro->centro.z), giro->radio,
                1e-3f);
    int movidas = 0;
    for (std::size_t i = 0; i < barras.size(); ++i) {
        const float z = barras[i]->transform().localPosition().z;
        if (std::abs(z - zInicial[i]) > 1e-3f)
            ++movidas;
        // Never further than the reach its handle and bumpers are laid out for.
        EXPECT_LE(std::abs(z), recorridoBarra(*barras[i], GeometriaMesa::kMitadAncho) + 1e-4f)
            << barras[i]->name();
    }
    EXPECT_EQ(movidas, static_cast<int>(barras.size()));
}

}  // namespace
}  // namespace volandra
