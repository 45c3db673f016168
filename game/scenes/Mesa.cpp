#include "game/scenes/Mesa.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/assets/Figura.h"
#include "game/assets/SoundBank.h"
#include "game/assets/TextureBank.h"
#include "game/core/EfectoSonido.h"
#include "game/core/PerfilDificultad.h"
#include "game/scenes/AspectoMesa.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/Ball.h"
#include "game/table/Barra.h"

namespace volandra {

namespace {

/// Thickness of the rebound walls and of the table top, world units.
constexpr float kGrosorPared = 0.02f;
constexpr float kGrosorTablero = 0.05f;
/// Height of the walls above the table top, world units.
constexpr float kAlturaPared = 0.1f;
/// A figure: depth along x, height, width along z, and the gap under it, world units.
constexpr float kFondoFigura = 0.024f;
constexpr float kAltoFigura = 0.12f;
constexpr float kAnchoFigura = 0.04f;
constexpr float kHuecoFigura = 0.004f;
/// The striker's figure: depth along x, height, width along z. It has no collider.
constexpr engine::Vec3 kTamanoAtacante{0.028f, 0.11f, 0.046f};
/// A goal's flash: how white it starts (opacity) and how long it takes to fade, seconds.
constexpr float kOpacidadDestello = 0.55f;
constexpr float kSegundosDestello = 0.3f;
/// Depth of the goal box behind the goal line, world units.
constexpr float kFondoPorteria = 0.04f;
/// Room a rod leaves between its outermost figure and a side wall when it turns back (a
/// ball's width and a little), so that a figure never squeezes a ball against a wall; its end
/// stops, which meet only the walls, stand that far out and are this wide, world units.
constexpr float kHuecoTope = 2.0f * GeometriaMesa::kRadioBola + 0.01f;
constexpr float kAnchoTope = 0.01f;
/// The lid's underside over the table top, world units: above any ball that rolls or bounces
/// in play and below the walls' top plus a ball, so that nothing leaves the field upwards.
constexpr float kAlturaTapa = 0.118f;
constexpr float kGrosorTapa = 0.05f;
/// The catch surface: a square this wide around the table, just under its top, world units.
constexpr float kAnchoSuelo = 40.0f;
/// The striker's figure stands this far behind its root (along the root's −z, away from the
/// shot), so that its front meets the back of a ball held kDistanciaDelante in front of the
/// root: its toes at the ball, not the ball inside it.
constexpr float kRetrasoCuerpoAtacante =
    GeometriaMesa::kRadioBola - GeneradorAtacantes::kDistanciaDelante + kTamanoAtacante.x / 2.0f;

/// The main camera: above the player's end, looking down the table towards the goal, framed so
/// that the whole table fits a portrait screen.
constexpr engine::Vec3 kPosicionCamara{0.95f, 1.9f, 0.0f};
constexpr engine::Vec3 kPuntoMiraCamara{-0.08f, 0.75f, 0.0f};
constexpr float kCampoVisionCamara = 60.0f;

const engine::Vec4 kColorBarra{0.75f, 0.75f, 0.78f, 1.0f};

/// A plain material of one colour.
engine::Material liso(engine::Vec4 color) {
    engine::Material material;
    material.color = color;
    return material;
}

engine::MeshRenderer& malla(engine::GameObject& objeto, engine::MeshShape forma,
                            engine::Vec3 escala, const engine::Material& aspecto) {
    auto& renderer = objeto.addComponent<engine::MeshRenderer>();
    renderer.shape = forma;
    renderer.meshScale = escala;
    renderer.material = aspecto;
    return renderer;
}

/// An object with a box collider and no drawing of its own.
engine::GameObject& solido(engine::Scene& scene, const char* nombre, int capa, engine::Vec3 centro,
                           engine::Vec3 tamano, engine::PhysicMaterial material,
                           engine::Transform* padre = nullptr) {
    engine::GameObject& objeto = scene.createObject(nombre, padre);
    objeto.setLayer(capa);
    objeto.transform().setPosition(centro);
    auto& colisionador = objeto.addComponent<engine::BoxCollider>();
    colisionador.setSize(tamano);
    colisionador.setMaterial(material);
    return objeto;
}

engine::GameObject& caja(engine::Scene& scene, const char* nombre, int capa, engine::Vec3 centro,
                         engine::Vec3 tamano, const engine::Material& aspecto,
                         engine::PhysicMaterial material, engine::Transform* padre = nullptr) {
    engine::GameObject& objeto = solido(scene, nombre, capa, centro, tamano, material, padre);
    malla(objeto, engine::MeshShape::Box, tamano, aspecto);
    return objeto;
}

void defineCapas(engine::Scene& scene) {
    engine::Layers& capasEscena = scene.layers();
    capasEscena.define(capas::kMesa, "Mesa");
    capasEscena.define(capas::kBarras, "Barras");
    capasEscena.define(capas::kReboteMesa, "ReboteMesa");
    capasEscena.define(capas::kGolFavor, "GolFavor");
    capasEscena.define(capas::kBola, "Bola");
    // The rods are moved by hand and only need to feel the walls; the table under them and the
    // goal behind them are none of their business.
    auto& mundo = scene.system<engine::PhysicsWorld>();
    mundo.setLayerCollision(capas::kBarras, capas::kMesa, false);
    mundo.setLayerCollision(capas::kBarras, capas::kGolFavor, false);
    mundo.setLayerCollision(capas::kBarras, capas::kBarras, false);
    // The rods' stops meet the walls only, the lid meets balls only, the catch surface nothing.
    capasEscena.define(capas::kTopeBarra, "TopeBarra");
    capasEscena.define(capas::kSuelo, "Suelo");
    for (int capa = 0; capa < engine::Layers::kCount; ++capa) {
        mundo.setLayerCollision(capas::kTopeBarra, capa, capa == capas::kReboteMesa);
        mundo.setLayerCollision(engine::Layers::kIgnoreRaycast, capa, capa == capas::kBola);
        mundo.setLayerCollision(capas::kSuelo, capa, false);
    }
}

/// The table top: the field, the margin under the walls and the goal's floor behind its line.
engine::Vec3 tamanoTablero() {
    const float largo = GeometriaMesa::kXFondo - GeometriaMesa::kXPorteria + 2.0f * kGrosorPared;
    const float ancho = 2.0f * (GeometriaMesa::kMitadAncho + kGrosorPared);
    return {largo + 2.0f * kFondoPorteria, kGrosorTablero, ancho};
}

void creaTablero(engine::Scene& scene, Mesa& mesa) {
    engine::PhysicMaterial tapete;
    tapete.friction = 0.2f;
    const float centroX = (GeometriaMesa::kXFondo + GeometriaMesa::kXPorteria) / 2.0f;
    mesa.tablero = &caja(scene, "Mesa", capas::kMesa,
                         {centroX, GeometriaMesa::kAlturaMesa - kGrosorTablero / 2.0f, 0.0f},
                         tamanoTablero(), aspectoTablero(), tapete);
}

void creaParedes(engine::Scene& scene, Mesa& mesa) {
    engine::PhysicMaterial rebote;
    rebote.friction = 0.1f;
    rebote.bounciness = 0.7f;
    const float y = GeometriaMesa::kAlturaMesa + kAlturaPared / 2.0f;
    const float largo = GeometriaMesa::kXFondo - GeometriaMesa::kXPorteria + 2.0f * kGrosorPared;
    const float centroX = (GeometriaMesa::kXFondo + GeometriaMesa::kXPorteria) / 2.0f;
    const float zPared = GeometriaMesa::kMitadAncho + kGrosorPared / 2.0f;
    const float xFondo = GeometriaMesa::kXFondo + kGrosorPared / 2.0f;
    const float xPorteria = GeometriaMesa::kXPorteria - kGrosorPared / 2.0f;
    // Each side of the goal mouth, from the post to the corner.
    const float tramo = GeometriaMesa::kMitadAncho + kGrosorPared - GeometriaMesa::kMitadPorteria;
    const float zTramo = GeometriaMesa::kMitadPorteria + tramo / 2.0f;
    struct Pared {
        const char* nombre;
        engine::Vec3 centro;
        engine::Vec3 tamano;
    };
    const Pared paredes[] = {
        {"ParedIzquierda", {centroX, y, -zPared}, {largo, kAlturaPared, kGrosorPared}},
        {"ParedDerecha", {centroX, y, zPared}, {largo, kAlturaPared, kGrosorPared}},
        {"ParedFondo", {xFondo, y, 0.0f}, {kGrosorPared, kAlturaPared, 2.0f * zPared}},
        {"PosteIzquierdo", {xPorteria, y, -zTramo}, {kGrosorPared, kAlturaPared, tramo}},
        {"PosteDerecho", {xPorteria, y, zTramo}, {kGrosorPared, kAlturaPared, tramo}},
    };
    const engine::Material madera = assets::material(assets::Textura::Madera);
    for (const Pared& pared : paredes)
        mesa.paredes.push_back(&caja(scene, pared.nombre, capas::kReboteMesa, pared.centro,
                                     pared.tamano, madera, rebote));
}

/// The lid over the field and the walls, invisible, on the layer no default ray cast meets;
/// and the catch surface under the table top, invisible, which every ray from the camera that
/// misses the table meets, so that a touch dragged off the table still counts as the nearest
/// point of the player's area once clamped.
void creaTapaYSuelo(engine::Scene& scene, Mesa& mesa) {
    const engine::Vec3 tablero = tamanoTablero();
    const float centroX = (GeometriaMesa::kXFondo + GeometriaMesa::kXPorteria) / 2.0f;
    engine::GameObject& tapa = scene.createObject("Tapa");
    tapa.setLayer(engine::Layers::kIgnoreRaycast);
    tapa.transform().setPosition(
        {centroX, GeometriaMesa::kAlturaMesa + kAlturaTapa + kGrosorTapa / 2.0f, 0.0f});
    tapa.addComponent<engine::BoxCollider>().setSize({tablero.x, kGrosorTapa, tablero.z});
    mesa.tapa = &tapa;

    engine::GameObject& suelo = scene.createObject("Suelo");
    suelo.setLayer(capas::kSuelo);
    suelo.transform().setPosition(
        {centroX, GeometriaMesa::kAlturaMesa - kGrosorTablero - 0.005f, 0.0f});
    suelo.addComponent<engine::BoxCollider>().setSize({kAnchoSuelo, 0.01f, kAnchoSuelo});
    mesa.suelo = &suelo;
}

void creaPorteria(engine::Scene& scene, Mesa& mesa) {
    // A ball that crosses the goal line meets the goal's face at once; the box fills the mouth
    // and reaches behind the walls, so that nothing slips past it.
    // It draws nothing itself: visteMesa dresses the mouth with posts and a net.
    const float x = GeometriaMesa::kXPorteria - kFondoPorteria / 2.0f;
    engine::GameObject& porteria =
        solido(scene, "GolFavor", capas::kGolFavor,
               {x, GeometriaMesa::kAlturaMesa + kAlturaPared / 2.0f, 0.0f},
               {kFondoPorteria, kAlturaPared, 2.0f * GeometriaMesa::kMitadPorteria},
               engine::PhysicMaterial{});
    mesa.porteria = &porteria;
}

void creaBarras(engine::Scene& scene, Mesa& mesa) {
    engine::PhysicMaterial figura;
    figura.friction = 0.1f;
    figura.bounciness = 0.5f;
    const float yFigura = GeometriaMesa::kAlturaMesa + kHuecoFigura + kAltoFigura / 2.0f;
    // A rod turns about its bar, which runs through the upper part of its figures: given a
    // quarter turn, the figures lie level above a rolling ball.
    const float yEje = yFigura + kAltoFigura * 0.3f;
    const PerfilDificultad& perfil = perfilDificultadActual();
    VOLANDRA_ASSERT(perfil.barras.size() == std::size(GeometriaMesa::kXBarras),
                    "a difficulty's rods fill the table's rod places, one each");
    for (std::size_t puesto = 0; puesto < perfil.barras.size(); ++puesto) {
        const DefinicionBarra& definicion = perfil.barras[puesto];
        const float x = GeometriaMesa::kXBarras[puesto];
        engine::GameObject& barra = scene.createObject(definicion.nombre);
        barra.setLayer(capas::kBarras);
        barra.transform().setPosition({x, yEje, 0.0f});
        auto& cuerpo = barra.addComponent<engine::Rigidbody>();
        cuerpo.setKinematic(true);
        cuerpo.setUseGravity(false);
        Barra& movimiento = barra.addComponent<Barra>();
        movimiento.velocidadBarra = definicion.velocidad;
        movimiento.multiplicadorBarraCadaXs = perfil.multiplicadorBarraCadaXs;
        movimiento.segundosParaAumentarVelocidad = perfil.segundosParaAumentarVelocidad;
        movimiento.multiplicadorMaximo = perfil.multiplicadorMaximo;
        barra.addComponent<engine::Animator>();
        // The bar itself, drawn across the table above the ball, touches nothing.
        engine::GameObject& eje = scene.createObject("Eje", &barra.transform());
        eje.transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
        malla(eje, engine::MeshShape::Cylinder,
              {0.012f, 2.0f * GeometriaMesa::kMitadAncho + 0.3f, 0.012f}, liso(kColorBarra));
        for (const FiguraBarra& figuraBarra : definicion.figuras) {
            engine::GameObject& objeto =
                solido(scene, "Figura", capas::kBarras, {x, yFigura, figuraBarra.z},
                       {kFondoFigura, kAltoFigura, kAnchoFigura}, figura, &barra.transform());
            // Drawn as a player in the defenders' kit, facing the player's end, sized by its
            // collider, which stays the box.
            assets::vistefigura(scene, objeto, objeto.getComponent<engine::BoxCollider>()->size(),
                                assets::equipacionDefensas(), true);
            if (figuraBarra.desaparece) {
                objeto.setTag(Barra::kTagDesaparecer);
                mesa.figurasDesaparecer.push_back(&objeto);
            }
        }
        // The end stops: they meet a wall while the outermost figure is still kHuecoTope short
        // of it, and the rod turns back there. Made after the figures, so that a rod's first
        // collider is a figure.
        const auto [zMenor, zMayor] = std::minmax_element(
            definicion.figuras.begin(), definicion.figuras.end(),
            [](const FiguraBarra& a, const FiguraBarra& b) { return a.z < b.z; });
        for (float z : {zMenor->z - kAnchoFigura / 2.0f - kHuecoTope - kAnchoTope / 2.0f,
                        zMayor->z + kAnchoFigura / 2.0f + kHuecoTope + kAnchoTope / 2.0f}) {
            engine::GameObject& tope = scene.createObject("Tope", &barra.transform());
            tope.setLayer(capas::kTopeBarra);
            tope.transform().setPosition({x, yFigura, z});
            tope.addComponent<engine::BoxCollider>().setSize(
                {kFondoFigura, kAltoFigura, kAnchoTope});
        }
        mesa.barras.push_back(&barra);
    }
}

/// An animation that shrinks the object's own mesh to nothing and fades it out over `segundos`
/// of game time, then holds the last pose. Only the drawing changes: a ball's collider keeps
/// its size, so a vanishing ball still rolls and can still score.
std::shared_ptr<engine::AnimatorController> encogeYDesvanece(const char* parametro, float segundos,
                                                             engine::Vec3 escalaMalla,
                                                             engine::Vec3 desplazamientoMalla) {
    auto controlador = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip quieto;
    engine::AnimationClip desaparece;
    desaparece.length = segundos;
    desaparece.pose = [escalaMalla, desplazamientoMalla](engine::GameObject& objeto, float t) {
        auto* renderer = objeto.getComponent<engine::MeshRenderer>();
        if (!renderer)
            return;
        const float resto = 1.0f - t;
        renderer->meshScale = escalaMalla * resto;
        renderer->meshOffset = desplazamientoMalla * resto;
        renderer->material.color.a = resto;
    };
    controlador->states = {{"Quieto", quieto}, {"Desaparece", desaparece}};
    controlador->transitions = {{"", "Desaparece", parametro, true}};
    return controlador;
}

/// The same for a figure drawn by its parts: the child "Dibujo" that holds them shrinks towards
/// the figure's feet and every part fades.
std::shared_ptr<engine::AnimatorController> encogeFigura(const char* parametro, float segundos,
                                                         engine::Vec3 posicionDibujo) {
    auto controlador = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip quieto;
    engine::AnimationClip desaparece;
    desaparece.length = segundos;
    desaparece.pose = [posicionDibujo](engine::GameObject& objeto, float t) {
        engine::GameObject* dibujo = objeto.findChild("Dibujo");
        if (!dibujo)
            return;
        const float resto = 1.0f - t;
        dibujo->transform().setLocalScale(engine::Vec3(resto));
        dibujo->transform().setLocalPosition(posicionDibujo * resto);
        for (auto* parte : dibujo->getComponentsInChildren<engine::MeshRenderer>())
            parte->material.color.a = resto;
    };
    controlador->states = {{"Quieto", quieto}, {"Desaparece", desaparece}};
    controlador->transitions = {{"", "Desaparece", parametro, true}};
    return controlador;
}

engine::Template& creaPlantillaAtacante(engine::Scene& scene) {
    engine::Template& plantilla = scene.createTemplate("Atacante");
    engine::GameObject& raiz = plantilla.root();
    // No collider: the striker stands over its own ball and must not stop it, nor catch the
    // rays that find the table point under the touch. The root stands at the figure's feet; the
    // figure faces the root's +z, which the spawner's object turns to the goal (−x) and the aim
    // turns with the shot, and stands back from the root by kRetrasoCuerpoAtacante, so that the
    // ball held in front of the root touches its toes.
    const engine::Vec3 tamano = kTamanoAtacante;
    engine::GameObject& dibujo = scene.createObject("Dibujo", &raiz.transform());
    dibujo.transform().setLocalPosition({0.0f, tamano.y / 2.0f, -kRetrasoCuerpoAtacante});
    dibujo.transform().setLocalEulerAngles({0.0f, -90.0f, 0.0f});
    assets::vistefigura(scene, dibujo, tamano, assets::equipacionAtacante(), true);
    auto controlador = encogeFigura(GeneradorAtacantes::kParametroDesaparece,
                                    static_cast<float>(GeneradorAtacantes::kSegundosQuitarAtacante),
                                    dibujo.transform().localPosition());
    // The kick: the disappearing starts on the frame of the shot.
    const engine::AudioClipRef chut = assets::clip(assets::Sonido::Chut);
    controlador->states[1].clip.events.push_back(
        {0.0f, [chut](engine::GameObject& objeto) { ReproduceEfecto(objeto.scene(), chut); }});
    raiz.addComponent<engine::Animator>().controller = controlador;
    return plantilla;
}

engine::Template& creaPlantillaBola(engine::Scene& scene, const engine::Template& fuego) {
    engine::Template& plantilla = scene.createTemplate("Bola");
    engine::GameObject& raiz = plantilla.root();
    raiz.setLayer(capas::kBola);
    // Gravity keeps a bounced ball on the table; the spawner turns it off for a ball held at
    // the striker's feet, which passes through everything until it is shot.
    auto& cuerpo = raiz.addComponent<engine::Rigidbody>();
    cuerpo.setUseGravity(true);
    cuerpo.setMass(0.03f);
    cuerpo.setDrag(0.15f);
    cuerpo.setAngularDrag(0.5f);
    auto& esfera = raiz.addComponent<engine::SphereCollider>();
    esfera.setRadius(GeometriaMesa::kRadioBola);
    engine::PhysicMaterial material;
    material.friction = 0.05f;
    material.bounciness = 0.6f;
    esfera.setMaterial(material);
    auto& dibujo =
        malla(raiz, engine::MeshShape::Sphere, engine::Vec3{2.0f * GeometriaMesa::kRadioBola},
              assets::material(assets::Textura::Balon));
    dibujo.castsShadow = true;
    // A warm streak behind a rolling ball, as wide as most of the ball where it starts.
    auto& estela = raiz.addComponent<engine::TrailRenderer>();
    estela.lifetime = 0.3f;
    estela.startWidth = 1.6f * GeometriaMesa::kRadioBola;
    estela.color = {1.0f, 0.93f, 0.65f, 0.95f};
    auto& bola = raiz.addComponent<Ball>();
    bola.tiempoVidaBola = perfilDificultadActual().segundosVidaBola;
    bola.sonidosMesa = {assets::clip(assets::Sonido::GolpeMesa1),
                        assets::clip(assets::Sonido::GolpeMesa2),
                        assets::clip(assets::Sonido::GolpeMesa3)};
    bola.sonidosFiguras = {assets::clip(assets::Sonido::GolpeBarra1),
                           assets::clip(assets::Sonido::GolpeBarra2),
                           assets::clip(assets::Sonido::GolpeBarra3)};
    bola.sonidosGol = {assets::clip(assets::Sonido::Gol)};
    bola.sonidoDestruyeBola = assets::clip(assets::Sonido::BolaDesaparece);
    bola.fuegoArtificial = &fuego;
    raiz.addComponent<engine::Animator>().controller =
        encogeYDesvanece(Ball::kParametroDesaparece, 1.0f, dibujo.meshScale, dibujo.meshOffset);
    return plantilla;
}

engine::Template& creaPlantillaFlecha(engine::Scene& scene) {
    engine::Template& plantilla = scene.createTemplate("Flecha");
    // The spawner turns the arrow to face away from the shot; the picture, a child turned half
    // a turn, points along the shot. It grows along z with the charge, from a base and a head
    // that show beyond the ball from the press on. The fill is the first sprite (the spawner
    // tints it at full charge); a white outline drawn under it keeps the dark tint readable on
    // the green.
    const float lead = GeometriaMesa::kRadioBola + 0.012f;
    engine::GameObject& dibujo = scene.createObject("DibujoFlecha", &plantilla.root().transform());
    dibujo.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    auto& sprite = dibujo.addComponent<engine::SpriteRenderer>();
    sprite.shape = engine::SpriteShape::Arrow;
    sprite.size = {0.035f, 0.11f};
    sprite.lead = lead;
    sprite.fixedLength = 0.04f;
    sprite.color = {1.0f, 0.9f, 0.2f, 1.0f};
    sprite.sortingOrder = 1;
    engine::GameObject& contorno = scene.createObject("ContornoFlecha", &dibujo.transform());
    auto& borde = contorno.addComponent<engine::SpriteRenderer>();
    borde.shape = engine::SpriteShape::Arrow;
    borde.size = {0.035f + 0.016f, 0.11f};
    borde.lead = lead - 0.008f;
    borde.fixedLength = 0.04f + 0.016f;
    borde.color = {1.0f, 1.0f, 1.0f, 1.0f};
    borde.sortingOrder = 0;
    return plantilla;
}

engine::Template& creaPlantillaFuego(engine::Scene& scene) {
    engine::Template& plantilla = scene.createTemplate("FuegoArtificial");
    engine::GameObject& raiz = plantilla.root();
    // Big bursts of gold and red at the goal mouth, and quick white sparks through them.
    auto& particulas = raiz.addComponent<engine::ParticleSystem>();
    particulas.duration = static_cast<float>(Ball::kSegundosFuegoArtificial);
    particulas.burstCount = 90;
    particulas.burstsPerSecond = 6.0f;
    particulas.startSpeed = 1.1f;
    particulas.startSize = 0.04f;
    particulas.lifetime = 0.9f;
    particulas.gravity = -1.2f;
    particulas.colorA = {1.0f, 0.86f, 0.25f, 1.0f};
    particulas.colorB = {1.0f, 0.25f, 0.3f, 1.0f};
    engine::GameObject& chispas = scene.createObject("Chispas", &raiz.transform());
    auto& brillo = chispas.addComponent<engine::ParticleSystem>();
    brillo.duration = 0.6f;
    brillo.burstCount = 40;
    brillo.burstsPerSecond = 8.0f;
    brillo.startSpeed = 1.5f;
    brillo.startSize = 0.014f;
    brillo.lifetime = 0.5f;
    brillo.gravity = -0.5f;
    brillo.colorA = {1.0f, 1.0f, 1.0f, 1.0f};
    brillo.colorB = {0.6f, 0.9f, 1.0f, 1.0f};

    // The screen flashes white for a moment: an overlay of its own over the match's, touched
    // by no pointer.
    engine::GameObject& capa = scene.createObject("DestelloGol", &raiz.transform());
    auto& lienzo = capa.addComponent<engine::Canvas>();
    lienzo.sortingOrder = 5;
    lienzo.referenceResolution = {1080.0f, 1920.0f};
    engine::GameObject& destello = scene.createObject("Destello", &capa.transform());
    auto& velo = destello.addComponent<engine::Image>();
    velo.anchored = true;
    velo.fullScreen = true;
    velo.anchor = {0.5f, 0.5f};
    velo.size = {4000.0f, 4000.0f};  // beyond any screen's shape at the canvas's scale
    velo.color = {1.0f, 1.0f, 0.95f, 0.0f};
    auto controlador = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip apaga;
    apaga.length = kSegundosDestello;
    apaga.pose = [](engine::GameObject& objeto, float t) {
        if (auto* imagen = objeto.getComponent<engine::Image>())
            imagen->color.a = kOpacidadDestello * (1.0f - t) * (1.0f - t);
    };
    controlador->states = {{"Destello", apaga}};
    destello.addComponent<engine::Animator>().controller = controlador;
    return plantilla;
}

}  // namespace

engine::Material aspectoTablero() {
    // The field's lines lie inside the walls; under them and in the goal lies the table's
    // wooden frame.
    const engine::Vec3 tamano = tamanoTablero();
    return assets::materialCampo({tamano.x, tamano.z},
                                 {kGrosorPared + kFondoPorteria, kGrosorPared});
}

Mesa construyeMesaSinGenerador(engine::Scene& scene) {
    Mesa mesa;
    defineCapas(scene);
    creaTablero(scene, mesa);
    creaParedes(scene, mesa);
    creaPorteria(scene, mesa);
    creaTapaYSuelo(scene, mesa);
    creaBarras(scene, mesa);
    visteMesa(scene, mesa);

    mesa.fuegoArtificial = &creaPlantillaFuego(scene);
    mesa.atacante = &creaPlantillaAtacante(scene);
    mesa.bola = &creaPlantillaBola(scene, *mesa.fuegoArtificial);
    mesa.flecha = &creaPlantillaFlecha(scene);

    mesa.centroCampo = {(GeometriaMesa::kXPorteria + GeometriaMesa::kXFondo) / 2.0f,
                        GeometriaMesa::kYBola, 0.0f};
    mesa.posicionCamara = kPosicionCamara;
    mesa.puntoMiraCamara = kPuntoMiraCamara;
    mesa.campoVisionCamara = kCampoVisionCamara;
    return mesa;
}

Mesa construyeMesa(engine::Scene& scene) {
    Mesa mesa = construyeMesaSinGenerador(scene);
    engine::GameObject& objetoGenerador = scene.createObject("GeneradorAtacantes");
    objetoGenerador.transform().setEulerAngles({0.0f, mesa.giroGenerador, 0.0f});
    auto& generador = objetoGenerador.addComponent<GeneradorAtacantes>();
    generador.atacante = mesa.atacante;
    generador.ball = mesa.bola;
    generador.flecha = mesa.flecha;
    generador.noMasBolas = assets::clip(assets::Sonido::CajaGolpe);
    mesa.objetoGenerador = &objetoGenerador;
    mesa.generadorAtacantes = &generador;
    return mesa;
}

}  // namespace volandra
