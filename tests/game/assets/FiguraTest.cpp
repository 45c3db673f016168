#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/assets/Figura.h"
#include "game/core/EscenaPrueba.h"
#include "game/table/EscenaMesa.h"

namespace volandra::assets {
namespace {

using engine::Vec3;

struct Caja {
    Vec3 min{1e30f}, max{-1e30f};
    void incluye(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

/// World box round a part's unit mesh (every unit shape fits the unit cube).
Caja cajaDe(const engine::MeshRenderer& r) {
    const engine::Mat4 m = r.transform().localToWorld() *
                           glm::translate(engine::Mat4(1.0f), r.meshOffset) *
                           glm::scale(engine::Mat4(1.0f), r.meshScale);
    Caja c;
    for (int i = 0; i < 8; ++i)
        c.incluye(Vec3(m * engine::Vec4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                        (i & 4) ? 0.5f : -0.5f, 1.0f)));
    return c;
}

Caja cajaDePartes(const engine::GameObject& figura) {
    Caja c;
    for (const engine::MeshRenderer* parte :
         figura.getComponentsInChildren<engine::MeshRenderer>(true)) {
        const Caja p = cajaDe(*parte);
        c.incluye(p.min);
        c.incluye(p.max);
    }
    return c;
}

TEST(Figura, TheMatchsFiguresStandInsideTheirCollidersWithTheRodThroughTheChest) {
    prueba::EscenaMesa m;
    int figuras = 0;
    for (engine::GameObject* barra : m.mesa.barras) {
        const float yEje = barra->transform().position().y;
        for (engine::BoxCollider* colisionador :
             barra->getComponentsInChildren<engine::BoxCollider>()) {
            engine::GameObject& figura = colisionador->gameObject();
            if (m.s().layers().name(figura.layer()) != "Barras")
                continue;  // a rod's end stop, which only the walls feel, draws nothing
            const engine::Bounds b = colisionador->bounds();
            const Caja partes = cajaDePartes(figura);
            // From its feet to the top of its head, no wider than its collider.
            EXPECT_NEAR(partes.min.y, b.min().y, 0.01f * b.size().y);
            EXPECT_NEAR(partes.max.y, b.max().y, 0.01f * b.size().y);
            EXPECT_GE(partes.min.z, b.min().z - 1e-4f);
            EXPECT_LE(partes.max.z, b.max().z + 1e-4f);
            // The parts only draw: the figure's one collider is its own.
            EXPECT_EQ(figura.getComponentsInChildren<engine::Collider>().size(), 1u);
            // The rod passes through the body, between the shorts and the head.
            const Caja cuerpo =
                cajaDe(*figura.findChild("Cuerpo")->getComponent<engine::MeshRenderer>());
            EXPECT_GT(yEje, cuerpo.min.y + 0.5f * (cuerpo.max.y - cuerpo.min.y));
            EXPECT_LT(yEje, cuerpo.max.y);
            ++figuras;
        }
    }
    EXPECT_GE(figuras, 7);
}

TEST(Figura, PartsFollowTheFiguresSize) {
    // A figure of other measurements (a balance change, a different table) keeps its
    // proportions: its parts fill its height and never leave its width.
    prueba::EscenaPrueba e;
    engine::Scene& s = e.s();
    for (const Vec3 tamano :
         {Vec3(0.024f, 0.12f, 0.05f), Vec3(0.05f, 0.24f, 0.1f), Vec3(0.03f, 0.09f, 0.07f)}) {
        engine::GameObject& figura = s.createObject("Figura");
        figura.transform().setPosition({1.0f, 2.0f, 3.0f});
        EXPECT_EQ(vistefigura(s, figura, tamano, equipacionDefensas(), true), 10);
        const Caja partes = cajaDePartes(figura);
        EXPECT_NEAR(partes.max.y - partes.min.y, tamano.y, 0.01f * tamano.y);
        EXPECT_NEAR(partes.min.y, 2.0f - tamano.y / 2.0f, 0.01f * tamano.y);
        EXPECT_LE(partes.max.z - partes.min.z, tamano.z + 1e-5f);
        EXPECT_GT(partes.max.z - partes.min.z, 0.8f * tamano.z);
        s.destroyNow(figura);
    }
}

TEST(Figura, TheStrikerWearsItsOwnKitAndStandsOnItsFeet) {
    prueba::EscenaMesa m;
    const engine::GameObject& raiz = m.mesa.atacante->root();
    const Caja partes = cajaDePartes(raiz);
    EXPECT_NEAR(partes.min.y, raiz.transform().position().y, 1e-3f);
    const auto* camiseta =
        raiz.findChild("Dibujo")->findChild("Cuerpo")->getComponent<engine::MeshRenderer>();
    const auto* defensa = m.mesa.barras[0]
                              ->getComponentInChildren<engine::BoxCollider>()
                              ->gameObject()
                              .findChild("Cuerpo")
                              ->getComponent<engine::MeshRenderer>();
    EXPECT_NE(camiseta->material.color, defensa->material.color);
}

}  // namespace
}  // namespace volandra::assets
