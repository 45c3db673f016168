// The practice table "Practica", reached only with --scene: the match's table with its rods
// and striker (started at once, no clock), a pad that follows the pointer over the left half
// of the player's area, a pad spawner over the right half, and beside the table two launch
// lanes ending in a thin wall: on one a box guarded by DontGoThroughThings with a trigger gate
// on its path, on the other the same box unguarded. Both boxes are found by the physics only
// where they stand after each step, so the unguarded one passes through the wall. Space
// launches them; the camera flies (FreeflightCamera); the back key goes to the main menu.

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/menus/LevelLoader.h"
#include "game/scenes/CamaraLibre.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Mesa.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/DontGoThroughThings.h"
#include "game/table/GeneradorPads.h"
#include "game/table/PadMouseClickCrece.h"
#include "game/table/PadSigueMouse.h"

namespace volandra {

namespace {

/// Layers of the practice table's own pieces, above the table's.
constexpr int kCapaPads = capas::kPrimeraCapaLibre;
constexpr int kCapaPista = capas::kPrimeraCapaLibre + 1;

/// A pad: full size (x, y, z) and the part of its width and depth it starts at before growing.
constexpr engine::Vec3 kTamanoPad{0.09f, 0.012f, 0.09f};
constexpr float kFraccionInicialPad = 0.35f;
/// Seconds of game time a spawned pad takes to grow to its full size.
constexpr float kSegundosCrecimientoPad = 1.0f;

/// The lanes run along x beside the table's +z wall, from the start of the boxes to the thin
/// wall at their end; the gate stands on the guarded lane between the two.
constexpr float kZPistaGuardada = 0.47f;
constexpr float kZPistaLibre = 0.61f;
constexpr float kXSalida = 0.35f;
constexpr float kXMuro = -0.65f;
constexpr float kXPuerta = -0.2f;
constexpr float kGrosorMuro = 0.006f;
constexpr float kLadoCaja = 0.06f;
/// Launch speed of the boxes, units per second: 0.24 per physics step, four times the box and
/// the wall together.
constexpr float kVelocidadLanzamiento = 12.0f;
/// Linear drag of the boxes, per second.
constexpr float kFrenadoCaja = 2.0f;
constexpr float kAlturaPista = GeometriaMesa::kAlturaMesa;
constexpr float kYCaja = kAlturaPista + kLadoCaja / 2.0f + 0.002f;

/// Where the camera starts: behind the player's end, low enough that the table and the lanes
/// stay in view when the first look levels the view (the free-flight camera's pitch starts at
/// 0, whatever the camera's own), and looking down on them by less than a third of the view.
constexpr engine::Vec3 kPosicionCamara{1.5f, 1.55f, 0.19f};
constexpr engine::Vec3 kPuntoMiraCamara{0.0f, 0.72f, 0.19f};
constexpr float kCampoVisionCamara = 60.0f;

const char* const kTextoAyuda =
    "Practice table: Space launches the boxes\n"
    "right button + mouse: look, W A S D / arrows: fly, Shift: faster";

engine::Material liso(engine::Vec4 color) {
    engine::Material material;
    material.color = color;
    return material;
}

/// Starts the striker at once (there is no whistle here) and takes the back key to the menu.
class ArranquePractica : public engine::Component {
  public:
    void start() override {
        if (auto* generador = scene().findObjectOfType<GeneradorAtacantes>())
            generador->IniciaJuego();
    }
    void update() override {
        if (!scene().system<engine::Input>().getKeyDown(engine::Key::Escape))
            return;
        if (auto* loader = scene().findObjectOfType<LevelLoader>())
            loader->LoadMainMenu();
    }
};

/// Space puts every box of the lanes back at its start and launches it along −x.
class LanzadorCajas : public engine::Component {
  public:
    std::vector<engine::Rigidbody*> cajas;

    void update() override {
        if (!scene().system<engine::Input>().getKeyDown(engine::Key::Space))
            return;
        for (engine::Rigidbody* caja : cajas) {
            const engine::Vec3 salida{kXSalida, kYCaja, caja->position().z};
            caja->setPosition(salida);
            caja->setRotation(engine::identityRotation());
            caja->setAngularVelocity(engine::Vec3(0.0f));
            caja->setVelocity({-kVelocidadLanzamiento, 0.0f, 0.0f});
        }
        log().info("cajas lanzadas");
    }
};

/// A trigger gate that lights up for a moment when something enters it.
class PuertaPractica : public engine::Component {
  public:
    engine::Vec4 colorReposo{0.9f, 0.8f, 0.2f, 0.35f};
    engine::Vec4 colorEncendida{1.0f, 1.0f, 0.5f, 0.9f};
    float segundosEncendida = 0.6f;

    bool handlesTriggerEnter() const override { return true; }
    void onTriggerEnter(engine::Collider& otro) override {
        log().info("puerta cruzada por " + otro.gameObject().name());
        restante_ = segundosEncendida;
    }
    void update() override {
        restante_ = std::max(0.0f, restante_ - time().dt());
        if (auto* dibujo = getComponent<engine::MeshRenderer>())
            dibujo->material.color = restante_ > 0.0f ? colorEncendida : colorReposo;
    }

  private:
    float restante_ = 0.0f;
};

engine::MeshRenderer& malla(engine::GameObject& objeto, engine::Vec3 escala,
                            const engine::Material& aspecto) {
    auto& renderer = objeto.addComponent<engine::MeshRenderer>();
    renderer.meshScale = escala;
    renderer.material = aspecto;
    return renderer;
}

/// A flat pad standing on its base: collider and mesh raised by half their height, so that the
/// pad's own position is the table point it stands on.
void formaPad(engine::GameObject& objeto, engine::Vec3 tamano, engine::Vec4 color) {
    objeto.setLayer(kCapaPads);
    auto& cuerpo = objeto.addComponent<engine::Rigidbody>();
    cuerpo.setKinematic(true);
    cuerpo.setUseGravity(false);
    auto& caja = objeto.addComponent<engine::BoxCollider>();
    caja.setSize(tamano);
    caja.setCenter({0.0f, tamano.y / 2.0f, 0.0f});
    auto& dibujo = malla(objeto, tamano, liso(color));
    dibujo.meshOffset = {0.0f, tamano.y / 2.0f, 0.0f};
    dibujo.castsShadow = true;
}

/// Grows a pad's width and depth from kFraccionInicialPad of kTamanoPad to all of it, then
/// holds; "padCreciendo" false goes back to a state that holds whatever pose was reached.
std::shared_ptr<engine::AnimatorController> controladorCrecimiento() {
    auto controlador = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip quieto;
    engine::AnimationClip crece;
    crece.length = kSegundosCrecimientoPad;
    crece.pose = [](engine::GameObject& objeto, float t) {
        const float f = kFraccionInicialPad + (1.0f - kFraccionInicialPad) * t;
        const engine::Vec3 tamano{kTamanoPad.x * f, kTamanoPad.y, kTamanoPad.z * f};
        if (auto* caja = objeto.getComponent<engine::BoxCollider>())
            caja->setSize(tamano);
        if (auto* dibujo = objeto.getComponent<engine::MeshRenderer>())
            dibujo->meshScale = tamano;
    };
    controlador->states = {{"Quieto", quieto}, {"Creciendo", crece}};
    controlador->transitions = {{"", "Creciendo", PadMouseClickCrece::kParametroCreciendo, true},
                                {"", "Quieto", PadMouseClickCrece::kParametroCreciendo, false}};
    return controlador;
}

void creaPads(engine::Scene& scene) {
    engine::PhysicsWorld& mundo = scene.system<engine::PhysicsWorld>();
    scene.layers().define(kCapaPads, "Pads");
    // Pads slide over the table top: only the balls are their business.
    mundo.setLayerCollision(kCapaPads, capas::kMesa, false);
    mundo.setLayerCollision(kCapaPads, kCapaPads, false);

    // The follower keeps to the left half of the player's area, the spawner to the right, so
    // that the two never stand on each other.
    engine::GameObject& sigue = scene.createObject("PadSigueMouse");
    sigue.transform().setPosition({0.2f, GeometriaMesa::kAlturaMesa, -0.15f});
    formaPad(sigue, kTamanoPad, {0.2f, 0.85f, 0.95f, 1.0f});
    auto& pad = sigue.addComponent<PadSigueMouse>();
    pad.limiteZsuperior = -0.03f;

    engine::Template& plantilla = scene.createTemplate("PadCrece");
    formaPad(plantilla.root(),
             {kTamanoPad.x * kFraccionInicialPad, kTamanoPad.y, kTamanoPad.z * kFraccionInicialPad},
             {1.0f, 0.55f, 0.1f, 1.0f});
    plantilla.root().addComponent<PadMouseClickCrece>();
    plantilla.root().addComponent<engine::Animator>().controller = controladorCrecimiento();

    engine::GameObject& objetoGenerador = scene.createObject("GeneradorPads");
    auto& generador = objetoGenerador.addComponent<GeneradorPads>();
    generador.limiteZinferior = 0.03f;
    generador.pad = &plantilla;
}

engine::Rigidbody& creaCaja(engine::Scene& scene, const char* nombre, float z, engine::Vec4 color,
                            bool guardada) {
    engine::GameObject& caja = scene.createObject(nombre);
    caja.setLayer(kCapaPista);
    caja.transform().setPosition({kXSalida, kYCaja, z});
    auto& cuerpo = caja.addComponent<engine::Rigidbody>();
    cuerpo.setUseGravity(false);
    cuerpo.setMass(0.1f);
    // Enough to still the slow push out of the wall that follows the guard's correction, too
    // little to keep the launch from crossing the wall in one step.
    cuerpo.setDrag(kFrenadoCaja);
    cuerpo.setFreezeRotation(true);
    cuerpo.setCollisionDetection(engine::CollisionDetection::Discrete);
    caja.addComponent<engine::BoxCollider>().setSize(engine::Vec3(kLadoCaja));
    malla(caja, engine::Vec3(kLadoCaja), liso(color)).castsShadow = true;
    if (guardada)
        caja.addComponent<DontGoThroughThings>();
    return cuerpo;
}

void creaPistas(engine::Scene& scene) {
    scene.layers().define(kCapaPista, "Pista");
    const float largo = kXSalida - kXMuro + 0.2f;
    const float centroX = (kXSalida + kXMuro) / 2.0f;
    const float anchoPista = 0.12f;
    for (float z : {kZPistaGuardada, kZPistaLibre}) {
        // The floor is drawn only: the boxes fly level, and the pointer's rays should find the
        // table, not the lanes.
        engine::GameObject& suelo = scene.createObject("Pista");
        suelo.transform().setPosition({centroX, kAlturaPista - 0.01f, z});
        malla(suelo, {largo, 0.02f, anchoPista}, liso({0.3f, 0.32f, 0.36f, 1.0f}));
    }

    engine::GameObject& muro = scene.createObject("MuroFino");
    muro.setLayer(kCapaPista);
    const float anchoMuro = kZPistaLibre - kZPistaGuardada + anchoPista;
    const engine::Vec3 tamanoMuro{kGrosorMuro, 0.12f, anchoMuro};
    muro.transform().setPosition(
        {kXMuro, kAlturaPista + 0.06f, (kZPistaGuardada + kZPistaLibre) / 2.0f});
    muro.addComponent<engine::BoxCollider>().setSize(tamanoMuro);
    malla(muro, tamanoMuro, liso({0.85f, 0.85f, 0.9f, 0.8f}));

    engine::GameObject& puerta = scene.createObject("Puerta");
    puerta.setLayer(kCapaPista);
    const engine::Vec3 tamanoPuerta{0.01f, 0.1f, anchoPista};
    puerta.transform().setPosition({kXPuerta, kAlturaPista + 0.05f, kZPistaGuardada});
    auto& disparador = puerta.addComponent<engine::BoxCollider>();
    disparador.setSize(tamanoPuerta);
    disparador.setTrigger(true);
    malla(puerta, tamanoPuerta, liso({0.9f, 0.8f, 0.2f, 0.35f}));
    puerta.addComponent<PuertaPractica>();

    auto& lanzador = scene.createObject("Lanzador").addComponent<LanzadorCajas>();
    lanzador.cajas = {
        &creaCaja(scene, "CajaGuardada", kZPistaGuardada, {0.2f, 0.8f, 0.3f, 1.0f}, true),
        &creaCaja(scene, "CajaSinGuardia", kZPistaLibre, {0.9f, 0.25f, 0.2f, 1.0f}, false)};
}

void creaCamaraLibre(engine::Scene& scene) {
    engine::GameObject& objeto = scene.createObject("Main Camera");
    objeto.setTag("MainCamera");
    objeto.transform().setPosition(kPosicionCamara);
    objeto.transform().lookAt(kPuntoMiraCamara);
    auto& camara = objeto.addComponent<engine::Camera>();
    camara.fieldOfView = kCampoVisionCamara;
    camara.background = {0.16f, 0.45f, 0.78f, 1.0f};
    AnadeCamaraLibre(objeto);
}

void creaAyuda(engine::Scene& scene) {
    engine::GameObject& canvas = scene.createObject("Canvas");
    canvas.setTag("canvas");
    canvas.addComponent<engine::Canvas>().referenceResolution = {1080.0f, 1920.0f};
    engine::GameObject& ayuda = scene.createObject("TextoAyuda", &canvas.transform());
    auto& texto = ayuda.addComponent<engine::Text>();
    texto.text = kTextoAyuda;
    texto.anchored = true;
    texto.anchor = {0.5f, 1.0f};
    texto.anchorOffset = {0.0f, -90.0f};
    texto.size = {1040.0f, 120.0f};
    texto.fontSize = 36.0f;
}

}  // namespace

void construyePractica(engine::Scene& scene) {
    construyeMesa(scene);
    creaPads(scene);
    creaPistas(scene);
    creaCamaraLibre(scene);
    creaAyuda(scene);
    scene.createObject("LevelLoader").addComponent<LevelLoader>();
    scene.createObject("ArranquePractica").addComponent<ArranquePractica>();
}

}  // namespace volandra
