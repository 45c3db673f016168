#include "game/scenes/AspectoMesa.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/assets/TextureBank.h"
#include "game/scenes/Mesa.h"

namespace volandra {

namespace {

using engine::Vec3;
using engine::Vec4;

/// The rails laid along the top of the walls, world units: the rods cross them at their
/// middle, which is what makes them read as passing through the walls.
constexpr float kAltoBaranda = 0.035f;
/// The rod's parts beyond the walls, world units: a rubber bumper's thickness and diameter,
/// the bare rod between the bumper and the handle, the handle's length and diameter, and the
/// bare rod beyond the bumper on the other side.
constexpr float kGrosorTope = 0.012f;
constexpr float kDiametroTope = 0.03f;
constexpr float kHuecoMango = 0.05f;
constexpr float kLargoMango = 0.11f;
constexpr float kDiametroMango = 0.034f;
constexpr float kPuntaBarra = 0.025f;
constexpr float kDiametroBarra = 0.012f;
/// How far the drawn goal reaches behind the goal line, and its posts' diameter, world units.
constexpr float kFondoRed = 0.09f;
constexpr float kDiametroPoste = 0.012f;
/// Under the table top: the cabinet's height and its inset from the top's edges, and the legs'
/// side, world units.
constexpr float kAltoCajon = 0.2f;
constexpr float kRetranqueoCajon = 0.03f;
constexpr float kLadoPata = 0.07f;

const Vec4 kAcero{0.78f, 0.79f, 0.82f, 1.0f};
const Vec4 kGoma{0.1f, 0.1f, 0.11f, 1.0f};
const Vec4 kMango{0.16f, 0.1f, 0.07f, 1.0f};
const Vec4 kBronce{0.72f, 0.56f, 0.3f, 1.0f};
const Vec4 kBlanco{0.96f, 0.96f, 0.96f, 1.0f};
const Vec4 kInteriorPorteria{0.08f, 0.09f, 0.1f, 1.0f};

engine::Material liso(Vec4 color, float brillo, float dureza) {
    engine::Material material;
    material.color = color;
    material.specular = brillo;
    material.shininess = dureza;
    return material;
}

/// An object that only draws: `forma` at `posicion` (local to `padre`, or the world's),
/// turned by `giro` degrees, its mesh scaled to `escala`.
engine::MeshRenderer& pieza(engine::Scene& scene, const char* nombre, engine::Transform* padre,
                            engine::MeshShape forma, Vec3 posicion, Vec3 giro, Vec3 escala,
                            const engine::Material& material) {
    engine::GameObject& objeto = scene.createObject(nombre, padre);
    objeto.transform().setLocalPosition(posicion);
    objeto.transform().setLocalEulerAngles(giro);
    auto& renderer = objeto.addComponent<engine::MeshRenderer>();
    renderer.shape = forma;
    renderer.meshScale = escala;
    renderer.material = material;
    // Posts, bumpers, handles and caps are thin: their round sides need few facets.
    renderer.lowDetail = true;
    return renderer;
}

/// A round part whose axis runs along z, centred `z` along the rod's line.
engine::MeshRenderer& alongRod(engine::Scene& scene, const char* nombre, engine::Transform* padre,
                               engine::MeshShape forma, float z, float largo, float diametro,
                               const engine::Material& material) {
    return pieza(scene, nombre, padre, forma, {0.0f, 0.0f, z}, {90.0f, 0.0f, 0.0f},
                 {diametro, largo, diametro}, material);
}

engine::Bounds limites(const engine::GameObject& objeto) {
    return objeto.getComponent<engine::BoxCollider>()->bounds();
}

/// Rails along the top of the side walls, so that they stand above the rods' line, and of the
/// goal's end, where they stop at the goal mouth. The player's end keeps its low wall: the
/// camera looks over it at the strikers and balls standing just inside it.
void creaBarandas(engine::Scene& scene, const Mesa& mesa) {
    const engine::Material madera = assets::material(assets::Textura::Madera);
    for (const engine::GameObject* pared : mesa.paredes) {
        if (pared->name() == "ParedFondo")
            continue;
        const engine::Bounds b = limites(*pared);
        pieza(scene, "Baranda", nullptr, engine::MeshShape::Box,
              {b.center.x, b.max().y + kAltoBaranda / 2.0f, b.center.z}, Vec3(0.0f),
              {b.size().x, kAltoBaranda, b.size().z}, madera);
    }
}

/// The rod's own parts, children of the rod so that they slide and turn with it: the bar long
/// enough to pass both walls at either end of its reach, a bumper outside each wall that meets
/// the wall at the end of the reach, the handle on +z and a cap on −z. On the walls, a bush
/// round each crossing, which stays put while the rod slides.
void visteBarra(engine::Scene& scene, engine::GameObject& barra, float zExterior,
                float mitadAncho) {
    const float recorrido = recorridoBarra(barra, mitadAncho);
    const float zTope = zExterior + recorrido + kGrosorTope / 2.0f;
    const float zMango = zTope + kGrosorTope / 2.0f + kHuecoMango + kLargoMango / 2.0f;
    const float zFinMango = zMango + kLargoMango / 2.0f;
    const float zPunta = -(zTope + kGrosorTope / 2.0f + kPuntaBarra);
    engine::Transform* padre = &barra.transform();
    // The bar the table made is only as wide as the table: stretched here to its full length.
    if (engine::GameObject* eje = barra.findChild("Eje")) {
        eje->transform().setLocalPosition({0.0f, 0.0f, (zFinMango + zPunta) / 2.0f});
        if (auto* renderer = eje->getComponent<engine::MeshRenderer>()) {
            renderer->meshScale = {kDiametroBarra, zFinMango - zPunta, kDiametroBarra};
            renderer->material = liso(kAcero, 0.7f, 60.0f);
        }
    }
    const engine::Material goma = liso(kGoma, 0.2f, 16.0f);
    for (const float lado : {-1.0f, 1.0f})
        alongRod(scene, "Tope", padre, engine::MeshShape::Cylinder, lado * zTope, kGrosorTope,
                 kDiametroTope, goma);
    alongRod(scene, "Mango", padre, engine::MeshShape::Capsule, zMango, kLargoMango, kDiametroMango,
             liso(kMango, 0.3f, 30.0f));
    alongRod(scene, "Contera", padre, engine::MeshShape::Sphere, zPunta, kDiametroBarra * 1.6f,
             kDiametroBarra * 1.6f, liso(kAcero, 0.6f, 50.0f));
    const Vec3 centro = barra.transform().position();
    const engine::Material bronce = liso(kBronce, 0.6f, 40.0f);
    for (const float lado : {-1.0f, 1.0f})
        pieza(scene, "Casquillo", nullptr, engine::MeshShape::Cylinder,
              {centro.x, centro.y, lado * (zExterior + 0.002f)}, {90.0f, 0.0f, 0.0f},
              {kDiametroBarra * 2.0f, 0.005f, kDiametroBarra * 2.0f}, bronce);
}

/// The goal: white posts and crossbar at the mouth, a dark floor and back behind it, and the
/// net over its back, sides and roof, which the camera looks into from the far end.
void creaPorteriaVisible(engine::Scene& scene, const Mesa& mesa) {
    const engine::Bounds boca = limites(*mesa.porteria);
    const float alto = boca.size().y;
    const float mitad = boca.size().z / 2.0f;
    const float fondo = kFondoRed;
    engine::GameObject& porteria = scene.createObject("PorteriaVisible");
    porteria.transform().setPosition({boca.max().x, boca.min().y, 0.0f});
    engine::Transform* padre = &porteria.transform();

    const engine::Material blanco = liso(kBlanco, 0.35f, 30.0f);
    const float r = kDiametroPoste / 2.0f;
    for (const float lado : {-1.0f, 1.0f})
        pieza(scene, "Poste", padre, engine::MeshShape::Cylinder, {-r, alto / 2.0f, lado * mitad},
              Vec3(0.0f), {kDiametroPoste, alto, kDiametroPoste}, blanco);
    pieza(scene, "Larguero", padre, engine::MeshShape::Cylinder, {-r, alto - r, 0.0f},
          {90.0f, 0.0f, 0.0f}, {kDiametroPoste, 2.0f * mitad + kDiametroPoste, kDiametroPoste},
          blanco);

    // The inside: the floor a hair over the table top, the back a little behind the net.
    const engine::Material interior = liso(kInteriorPorteria, 0.02f, 8.0f);
    pieza(scene, "SueloPorteria", padre, engine::MeshShape::Box, {-fondo / 2.0f, 0.0015f, 0.0f},
          Vec3(0.0f), {fondo, 0.003f, 2.0f * mitad}, interior);
    pieza(scene, "FondoPorteria", padre, engine::MeshShape::Box,
          {-fondo - 0.004f, alto / 2.0f, 0.0f}, Vec3(0.0f), {0.006f, alto, 2.0f * mitad + 0.012f},
          interior);

    // The net: quads (facing +y before they are turned) on the roof, the back and the sides.
    const engine::Material red = assets::material(assets::Textura::Red);
    // Seen from above the roof's strands crowd together: thinned, it lets the inside show.
    engine::Material techo = red;
    techo.color.a = 0.4f;
    pieza(scene, "RedTecho", padre, engine::MeshShape::Quad, {-fondo / 2.0f, alto, 0.0f},
          Vec3(0.0f), {fondo, 1.0f, 2.0f * mitad}, techo);
    pieza(scene, "RedFondo", padre, engine::MeshShape::Quad, {-fondo, alto / 2.0f, 0.0f},
          {0.0f, 0.0f, 90.0f}, {alto, 1.0f, 2.0f * mitad}, red);
    for (const float lado : {-1.0f, 1.0f})
        pieza(scene, "RedLado", padre, engine::MeshShape::Quad,
              {-fondo / 2.0f, alto / 2.0f, lado * mitad}, {90.0f, 0.0f, 0.0f}, {fondo, 1.0f, alto},
              red);
}

/// The cabinet under the table top, its legs and the room's floor.
void creaMueble(engine::Scene& scene, const Mesa& mesa) {
    const engine::Bounds tablero = limites(*mesa.tablero);
    const float yBajo = tablero.min().y;
    const Vec3 centro = tablero.center;
    engine::Material madera = assets::material(assets::Textura::Madera);
    madera.color = {0.55f, 0.45f, 0.4f, 1.0f};  // the cabinet's darker stain
    const Vec3 cajon{tablero.size().x - 2.0f * kRetranqueoCajon, kAltoCajon,
                     tablero.size().z - 2.0f * kRetranqueoCajon};
    pieza(scene, "Cajon", nullptr, engine::MeshShape::Box,
          {centro.x, yBajo - kAltoCajon / 2.0f, centro.z}, Vec3(0.0f), cajon, madera);
    const float alturaPata = yBajo - kAltoCajon;
    for (const float lx : {-1.0f, 1.0f}) {
        for (const float lz : {-1.0f, 1.0f}) {
            const Vec3 en{centro.x + lx * (cajon.x - kLadoPata) / 2.0f, alturaPata / 2.0f,
                          centro.z + lz * (cajon.z - kLadoPata) / 2.0f};
            pieza(scene, "Pata", nullptr, engine::MeshShape::Box, en, Vec3(0.0f),
                  {kLadoPata, alturaPata, kLadoPata}, madera);
        }
    }
    pieza(scene, "Suelo", nullptr, engine::MeshShape::Quad, {centro.x, 0.0f, centro.z}, Vec3(0.0f),
          {assets::kLadoSuelo, 1.0f, assets::kLadoSuelo}, assets::material(assets::Textura::Suelo));
}

}  // namespace

float recorridoBarra(const engine::GameObject& barra, float mitadAncho) {
    const float z0 = barra.transform().position().z;
    float alcance = 0.0f;
    for (const engine::BoxCollider* figura :
         barra.getComponentsInChildren<engine::BoxCollider>(true)) {
        const engine::Bounds b = figura->bounds();
        alcance = std::max({alcance, std::fabs(b.max().z - z0), std::fabs(b.min().z - z0)});
    }
    return std::max(mitadAncho - alcance, 0.0f);
}

void visteMesa(engine::Scene& scene, const Mesa& mesa) {
    float zExterior = 0.0f;
    for (const engine::GameObject* pared : mesa.paredes)
        zExterior = std::max(zExterior, limites(*pared).max().z);
    creaBarandas(scene, mesa);
    for (engine::GameObject* barra : mesa.barras)
        visteBarra(scene, *barra, zExterior, GeometriaMesa::kMitadAncho);
    creaPorteriaVisible(scene, mesa);
    creaMueble(scene, mesa);
}

}  // namespace volandra
