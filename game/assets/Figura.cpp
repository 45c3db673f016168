#include "game/assets/Figura.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

namespace volandra::assets {

namespace {

using engine::Vec3;

/// One part: its shape, centre and size as fractions of the figure's depth, height and width
/// (the centre's x towards the figure's front), and which of the kit's colours it wears.
enum class Color { Camiseta, Pantalon, Medias, Botas, Piel, Pelo };
struct Pieza {
    const char* nombre;
    engine::MeshShape forma;
    Vec3 centro;
    Vec3 tamano;
    Color color;
    float brillo;
};

// Laid out from the feet (y −0.5) to the top of the head (y +0.5). The head's size is a share of
// the height (a figure is about five heads tall) but never wider than the body's shoulders.
constexpr float kCabeza = 0.21f;
// clang-format off
constexpr Pieza kPiezas[] = {
    // name               shape                        centre                   size                   colour           shine
    {"Cabeza",          engine::MeshShape::Sphere,   {0.0f, 0.5f - kCabeza / 2, 0.0f}, {0, 0, 0},   Color::Piel,     0.15f},
    {"Pelo",            engine::MeshShape::Sphere,   {-0.08f, 0.5f - kCabeza * 0.3f, 0.0f}, {0, 0, 0}, Color::Pelo,  0.05f},
    {"Cuerpo",          engine::MeshShape::Capsule,  {0.0f, 0.17f, 0.0f},     {0.95f, 0.5f, 0.66f},  Color::Camiseta, 0.08f},
    {"BrazoIzquierdo",  engine::MeshShape::Capsule,  {0.0f, 0.13f, -0.38f},   {0.55f, 0.34f, 0.2f},  Color::Camiseta, 0.08f},
    {"BrazoDerecho",    engine::MeshShape::Capsule,  {0.0f, 0.13f, 0.38f},    {0.55f, 0.34f, 0.2f},  Color::Camiseta, 0.08f},
    {"Pantalon",        engine::MeshShape::Cylinder, {0.0f, -0.12f, 0.0f},    {0.98f, 0.16f, 0.7f},  Color::Pantalon, 0.05f},
    {"PiernaIzquierda", engine::MeshShape::Capsule,  {0.0f, -0.3f, -0.17f},   {0.55f, 0.34f, 0.24f}, Color::Medias,   0.05f},
    {"PiernaDerecha",   engine::MeshShape::Capsule,  {0.0f, -0.3f, 0.17f},    {0.55f, 0.34f, 0.24f}, Color::Medias,   0.05f},
    {"BotaIzquierda",   engine::MeshShape::Sphere,   {0.22f, -0.455f, -0.17f}, {1.25f, 0.09f, 0.3f}, Color::Botas,    0.35f},
    {"BotaDerecha",     engine::MeshShape::Sphere,   {0.22f, -0.455f, 0.17f},  {1.25f, 0.09f, 0.3f}, Color::Botas,    0.35f},
};
// clang-format on

Vec3 colorDe(const Equipacion& e, Color c) {
    switch (c) {
        case Color::Camiseta:
            return e.camiseta;
        case Color::Pantalon:
            return e.pantalon;
        case Color::Medias:
            return e.medias;
        case Color::Botas:
            return e.botas;
        case Color::Piel:
            return e.piel;
        case Color::Pelo:
            return e.pelo;
    }
    return e.camiseta;
}

}  // namespace

const Equipacion& equipacionDefensas() {
    static const Equipacion kit{{0.10f, 0.26f, 0.82f}, {0.94f, 0.94f, 0.96f},
                                {0.10f, 0.26f, 0.82f}, {0.08f, 0.08f, 0.10f},
                                {0.93f, 0.74f, 0.58f}, {0.20f, 0.13f, 0.08f}};
    return kit;
}

const Equipacion& equipacionAtacante() {
    static const Equipacion kit{{0.90f, 0.16f, 0.12f}, {0.98f, 0.98f, 0.98f},
                                {0.90f, 0.16f, 0.12f}, {0.08f, 0.08f, 0.10f},
                                {0.80f, 0.58f, 0.42f}, {0.10f, 0.08f, 0.06f}};
    return kit;
}

int vistefigura(engine::Scene& scene, engine::GameObject& figura, Vec3 tamano,
                const Equipacion& equipacion, bool haciaMasX, bool sombra) {
    const float delante = haciaMasX ? 1.0f : -1.0f;
    // The head is round whatever the figure's proportions: a share of the height, no wider
    // than the shoulders.
    const float cabeza = std::min(kCabeza * tamano.y, 0.75f * tamano.z);
    int hechas = 0;
    for (const Pieza& pieza : kPiezas) {
        engine::GameObject& parte = scene.createObject(pieza.nombre, &figura.transform());
        parte.setLayer(figura.layer());
        Vec3 centro = pieza.centro * tamano;
        centro.x *= delante;
        Vec3 medida = pieza.tamano * tamano;
        if (pieza.forma == engine::MeshShape::Sphere && pieza.tamano.x == 0.0f) {
            // Head and hair: round, the hair a cap over the back and top of the head.
            const bool pelo = pieza.color == Color::Pelo;
            medida = pelo ? Vec3(cabeza * 1.06f, cabeza * 0.78f, cabeza * 1.06f) : Vec3(cabeza);
            centro.y = 0.5f * tamano.y - cabeza * (pelo ? 0.36f : 0.5f);
            centro.x = pelo ? -delante * cabeza * 0.1f : 0.0f;
        }
        parte.transform().setLocalPosition(centro);
        auto& renderer = parte.addComponent<engine::MeshRenderer>();
        renderer.shape = pieza.forma;
        renderer.meshScale = medida;
        renderer.material.color = engine::Vec4(colorDe(equipacion, pieza.color), 1.0f);
        renderer.material.specular = pieza.brillo;
        renderer.material.shininess = 18.0f;
        // A figure's parts are a few dozen pixels across at most: twelve figures in fine
        // meshes would be a hundred thousand triangles a frame.
        renderer.lowDetail = true;
        renderer.castsShadow = sombra && pieza.color == Color::Camiseta && pieza.centro.z == 0.0f;
        ++hechas;
    }
    return hechas;
}

}  // namespace volandra::assets
