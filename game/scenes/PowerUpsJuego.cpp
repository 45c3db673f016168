#include "game/scenes/PowerUpsJuego.h"

#include <iterator>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "game/assets/SoundBank.h"
#include "game/assets/TextureBank.h"
#include "game/powerups/GeneradorPowerUps.h"
#include "game/powerups/PowerUp2xbolas.h"
#include "game/powerups/PowerUpJugadorRotado.h"
#include "game/powerups/PowerUpPuntos.h"
#include "game/powerups/PowerUpSegundos.h"
#include "game/scenes/Mesa.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {

namespace {

/// A box: thin along x, to sit in the free strip between the rods wherever its centre is drawn
/// (the strip is 0.05 wide and the nearest figures stand 0.012 past its edge); from its foot at
/// the ball's centre height up past the ball, and wide, so that it catches a ball and reads on
/// a phone.
const engine::Vec3 kTamanoCaja{0.024f, 0.07f, 0.08f};
/// Height of a box's label above the box's centre, and its line height, world units.
constexpr float kAlturaEtiqueta = 0.085f;
constexpr float kTamanoEtiqueta = 0.075f;

struct Aspecto {
    const char* nombre;
    engine::Vec4 color;
    engine::Vec4 colorEtiqueta;
    /// Colours of its explosion's sparks.
    engine::Vec4 chispaA;
    engine::Vec4 chispaB;
    assets::Sonido sonido;
};

const Aspecto kPuntos{"CajaPuntos",
                      {1.0f, 0.78f, 0.1f, 1.0f},
                      {1.0f, 0.9f, 0.3f, 1.0f},
                      {1.0f, 0.95f, 0.4f, 1.0f},
                      {1.0f, 0.6f, 0.05f, 1.0f},
                      assets::Sonido::CajaPuntos};
const Aspecto kSegundos{
    "CajaSegundos",           {0.2f, 0.85f, 0.95f, 1.0f}, {0.75f, 1.0f, 1.0f, 1.0f},
    {0.6f, 1.0f, 1.0f, 1.0f}, {0.1f, 0.6f, 1.0f, 1.0f},   assets::Sonido::CajaSegundos};
const Aspecto kBolas{"CajaBolas",
                     {0.6f, 0.25f, 0.95f, 1.0f},
                     {1.0f, 1.0f, 1.0f, 1.0f},
                     {0.95f, 0.95f, 1.0f, 1.0f},
                     {0.7f, 0.3f, 1.0f, 1.0f},
                     assets::Sonido::CajaBolas};
const Aspecto kGiro{"CajaGiro",
                    {0.95f, 0.3f, 0.15f, 1.0f},
                    {1.0f, 0.85f, 0.75f, 1.0f},
                    {1.0f, 0.5f, 0.2f, 1.0f},
                    {1.0f, 0.15f, 0.1f, 1.0f},
                    assets::Sonido::CajaGiro};

engine::Template& creaExplosion(engine::Scene& scene, const Aspecto& aspecto) {
    engine::Template& plantilla = scene.createTemplate(std::string("Explosion") + aspecto.nombre);
    auto& chispas = plantilla.root().addComponent<engine::ParticleSystem>();
    // One quick double burst that has burnt out before the box's explosion is removed.
    chispas.duration = 0.25f;
    chispas.burstCount = 45;
    chispas.burstsPerSecond = 8.0f;
    chispas.lifetime = 0.6f;
    chispas.startSpeed = 0.45f;
    chispas.startSize = 0.014f;
    chispas.colorA = aspecto.chispaA;
    chispas.colorB = aspecto.chispaB;
    chispas.gravity = -1.0f;
    return plantilla;
}

/// A 3D label over the box.
engine::TextMesh& creaEtiqueta(engine::Scene& scene, engine::GameObject& caja, const char* texto,
                               engine::Vec4 color) {
    engine::GameObject& objeto = scene.createObject("Etiqueta", &caja.transform());
    objeto.transform().setLocalPosition({0.0f, kAlturaEtiqueta, 0.0f});
    auto& etiqueta = objeto.addComponent<engine::TextMesh>();
    etiqueta.text = texto;
    etiqueta.color = color;
    etiqueta.characterSize = kTamanoEtiqueta;
    return etiqueta;
}

/// The frame of every box template: its solid collider, its look, its sound and explosion.
template <typename Caja>
Caja& creaCaja(engine::Scene& scene, engine::Template& plantilla, const Aspecto& aspecto) {
    engine::GameObject& raiz = plantilla.root();
    // Static (no body): a ball's contact reaches the box's own handler.
    raiz.addComponent<engine::BoxCollider>().setSize(kTamanoCaja);
    auto& dibujo = raiz.addComponent<engine::MeshRenderer>();
    dibujo.shape = engine::MeshShape::Box;
    dibujo.meshScale = kTamanoCaja;
    dibujo.material.color = aspecto.color;
    dibujo.castsShadow = true;
    auto& caja = raiz.addComponent<Caja>();
    caja.explosion = &creaExplosion(scene, aspecto);
    caja.sonido = assets::clip(aspecto.sonido);
    return caja;
}

engine::Template& creaCajaPuntos(engine::Scene& scene) {
    engine::Template& plantilla = scene.createTemplate(kPuntos.nombre);
    auto& caja = creaCaja<PowerUpPuntos>(scene, plantilla, kPuntos);
    caja.puntosPowerUp.assign(std::begin(powerups::kValoresPuntos),
                              std::end(powerups::kValoresPuntos));
    creaEtiqueta(scene, plantilla.root(), "", kPuntos.colorEtiqueta);  // the box writes "+N"
    return plantilla;
}

engine::Template& creaCajaSegundos(engine::Scene& scene) {
    engine::Template& plantilla = scene.createTemplate(kSegundos.nombre);
    creaCaja<PowerUpSegundos>(scene, plantilla, kSegundos).segundosAgregar =
        powerups::kSegundosCaja;
    creaEtiqueta(scene, plantilla.root(), "", kSegundos.colorEtiqueta);  // the box writes "+5''"
    return plantilla;
}

engine::Template& creaCajaBolas(engine::Scene& scene) {
    engine::Template& plantilla = scene.createTemplate(kBolas.nombre);
    creaCaja<PowerUp2xbolas>(scene, plantilla, kBolas);
    // Its picture: three little balls on its top, and "x3" over them.
    for (int i = -1; i <= 1; ++i) {
        engine::GameObject& bolita = scene.createObject("Bolita", &plantilla.root().transform());
        bolita.transform().setLocalPosition(
            {0.0f, kTamanoCaja.y / 2.0f + 0.011f, 0.025f * static_cast<float>(i)});
        auto& dibujo = bolita.addComponent<engine::MeshRenderer>();
        dibujo.shape = engine::MeshShape::Sphere;
        dibujo.meshScale = engine::Vec3{0.022f};
        dibujo.material = assets::material(assets::Textura::Balon);
    }
    creaEtiqueta(scene, plantilla.root(), "x3", kBolas.colorEtiqueta);
    return plantilla;
}

engine::Template& creaCajaGiro(engine::Scene& scene) {
    engine::Template& plantilla = scene.createTemplate(kGiro.nombre);
    plantilla.root().setTag(GeneradorPowerUps::kTagGiro);
    creaCaja<PowerUpJugadorRotado>(scene, plantilla, kGiro);
    creaEtiqueta(scene, plantilla.root(), "\u21BB", kGiro.colorEtiqueta);  // a turning arrow
    return plantilla;
}

}  // namespace

GeneradorPowerUps& construyePowerUps(engine::Scene& scene, const Mesa& mesa) {
    engine::GameObject& objeto = scene.createObject("GeneradorPowerUps");
    auto& generador = objeto.addComponent<GeneradorPowerUps>();
    generador.tiposCajasDisponibles = {&creaCajaPuntos(scene), &creaCajaSegundos(scene),
                                       &creaCajaBolas(scene), &creaCajaGiro(scene)};
    generador.xMin = GeometriaMesa::kXFranjaLibreMin;
    generador.xMax = GeometriaMesa::kXFranjaLibreMax;
    // The rod nearest the player: turned, it opens the way to the box strip and the goal.
    generador.figurasARotar = mesa.barras.empty() ? nullptr : mesa.barras.back();
    generador.tiempoVidaPowerUp = powerups::kSegundosGiro;
    generador.bola = mesa.bola;
    generador.posicionCentroCampo = mesa.centroCampo;
    return generador;
}

}  // namespace volandra
