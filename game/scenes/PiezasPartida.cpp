#include "game/scenes/PiezasPartida.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/FieldOfViewFit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/SoundBank.h"
#include "game/assets/TextureBank.h"
#include "game/core/CuentaAtras.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Puntuacion.h"
#include "game/core/ZonaSinEtiquetas.h"
#include "game/menus/MusicPlayer.h"
#include "game/scenes/Mesa.h"
#include "game/table/EncuadreMesa.h"

namespace volandra {

namespace {

/// The camera's end-of-match move: it rises and pulls back over the player's end, still
/// looking down the table, in this many seconds of game time.
constexpr float kDuracionMovimientoFinal = 2.0f;
const engine::Vec3 kDesplazamientoCamaraFinal{0.35f, 0.45f, 0.0f};

/// Clear bands of the match's framing, density-independent pixels: the advert banner's 50 and a
/// little air along the bottom, a little along the top.
constexpr float kMargenInferiorDp = 58.0f;
constexpr float kMargenSuperiorDp = 8.0f;
/// Share of the width left at each side of the table.
constexpr float kMargenLateral = 0.01f;
/// The walls' heights counted in the framing: a wall's top, not anything stacked above the
/// table (a cover the ball never reaches is no part of what the player must see).
constexpr float kAlturaMaximaEncuadre = GeometriaMesa::kAlturaMesa + 0.15f;

const engine::Vec4 kColorPuntos{1.0f, 0.85f, 0.2f, 1.0f};
const engine::Vec4 kColorSegundos{0.4f, 1.0f, 0.4f, 1.0f};

std::shared_ptr<engine::AnimatorController> controladorCamara(engine::Vec3 posicion,
                                                              engine::Vec3 mira) {
    auto controlador = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip quieta;  // the match: the camera holds its framing
    engine::AnimationClip fin;
    fin.length = kDuracionMovimientoFinal;
    fin.pose = [posicion, mira](engine::GameObject& camara, float t) {
        const float suave = t * t * (3.0f - 2.0f * t);
        // From the pose the screen's shape chose.
        const auto* encuadre = camara.getComponent<EncuadreMesa>();
        const engine::Vec3 desde = encuadre ? encuadre->posicionEncuadre() : posicion;
        camara.transform().setPosition(desde + kDesplazamientoCamaraFinal * suave);
        camara.transform().lookAt(mira);
    };
    controlador->states = {{"Partida", quieta}, {"FinPartida", fin}};
    controlador->transitions = {{"", "FinPartida", "finPartida", true}};
    return controlador;
}

/// The corners of the table's walls: what the match camera keeps on screen.
std::vector<engine::Vec3> puntosEncuadre(const Mesa& mesa) {
    std::vector<engine::Vec3> puntos;
    for (const engine::GameObject* pared : mesa.paredes) {
        const engine::Collider* collider = pared->getComponent<engine::Collider>();
        if (!collider)
            continue;
        const engine::Bounds caja = collider->bounds();
        const engine::Vec3 bajo = caja.min(), alto = caja.max();
        const float arriba = std::min(alto.y, kAlturaMaximaEncuadre);
        for (float x : {bajo.x, alto.x})
            for (float y : {std::min(bajo.y, arriba), arriba})
                for (float z : {bajo.z, alto.z})
                    puntos.emplace_back(x, y, z);
    }
    return puntos;
}

/// A label anchored to a corner of the screen.
engine::Text& creaEtiquetaFija(engine::GameObject& objeto, engine::Vec2 ancla,
                               engine::Vec2 desplazamiento, float tamano) {
    auto& texto = objeto.addComponent<engine::Text>();
    texto.anchored = true;
    texto.anchor = ancla;
    texto.anchorOffset = desplazamiento;
    texto.size = {360.0f, tamano * 1.3f};
    texto.fontSize = tamano;
    texto.bold = true;
    return texto;
}

/// A dark plate under a corner label, on the counter's own object (drawn before its label, and
/// gone with it): the score and the clock read over whatever passes beneath them, fireworks
/// included. The pop-up labels keep clear of it.
void creaPlaca(engine::GameObject& objeto, engine::Vec2 ancla, engine::Vec2 desplazamiento,
               float alto) {
    auto& placa = objeto.addComponent<engine::Image>();
    placa.anchored = true;
    placa.anchor = ancla;
    placa.anchorOffset = desplazamiento;
    placa.size = {300.0f, alto};
    placa.color = kColorPlaca;
    placa.cornerRadius = 0.3f * alto;
    objeto.addComponent<ZonaSinEtiquetas>();
}

/// A pop-up label template: a text at the overlay's centre, so the counters' offsets put the
/// points near the upper left and the seconds near the upper right.
engine::Template& creaPlantillaEtiqueta(engine::Scene& scene, const char* nombre,
                                        engine::Vec4 color) {
    engine::Template& plantilla = scene.createTemplate(nombre);
    auto& texto = plantilla.root().addComponent<engine::Text>();
    texto.fontSize = 64.0f;
    texto.bold = true;
    texto.color = color;
    texto.size = {300.0f, 90.0f};
    return plantilla;
}

}  // namespace

void creaMusica(engine::Scene& scene) {
    engine::GameObject& objeto = scene.createObject("MusicPlayer");
    auto& fuente = objeto.addComponent<engine::AudioSource>();
    fuente.clip = assets::clip(assets::Sonido::Musica);
    fuente.loop = true;
    objeto.addComponent<MusicPlayer>();
}

engine::GameObject& creaCamara(engine::Scene& scene, const Mesa& mesa) {
    engine::GameObject& objeto = scene.createObject("Main Camera");
    objeto.setTag("MainCamera");
    objeto.transform().setPosition(mesa.posicionCamara);
    objeto.transform().lookAt(mesa.puntoMiraCamara);
    auto& camara = objeto.addComponent<engine::Camera>();
    camara.fieldOfView = mesa.campoVisionCamara;
    // On a screen taller than 9:16 the camera climbs to look down the table more steeply; made
    // before the framing, which frames from the pose it chooses.
    auto& pose = objeto.addComponent<EncuadreMesa>();
    pose.posicion = mesa.posicionCamara;
    pose.mira = mesa.puntoMiraCamara;
    // On any screen the whole table shows: its width on a tall screen, its length on a wide one,
    // above the banner's band.
    auto& encuadre = objeto.addComponent<engine::FieldOfViewFit>();
    encuadre.points = puntosEncuadre(mesa);
    encuadre.bottomMarginDp = kMargenInferiorDp;
    encuadre.topMarginDp = kMargenSuperiorDp;
    encuadre.sideMargin = kMargenLateral;
    // The room round the table: the floor fades into it at the pool of light's edge.
    camara.background = engine::Vec4(assets::kColorSala, 1.0f);
    auto& animador = objeto.addComponent<engine::Animator>();
    animador.controller = controladorCamara(mesa.posicionCamara, mesa.puntoMiraCamara);
    return objeto;
}

Marcadores creaPantalla(engine::Scene& scene) {
    engine::GameObject& canvas = scene.createObject("Canvas");
    canvas.setTag("canvas");
    // Laid out for the phone's 1080 x 1920, and sized by the screen's shorter side, so that the
    // score and the clock in the upper corners read the same upright or on its side.
    auto& capa = canvas.addComponent<engine::Canvas>();
    capa.referenceResolution = {1080.0f, 1920.0f};
    capa.matchShorterSide = true;

    engine::GameObject& marcador = scene.createObject("Puntuacion", &canvas.transform());
    auto& puntuacion = marcador.addComponent<Puntuacion>();
    puntuacion.puntuacionPantalla = &creaPlantillaEtiqueta(scene, "EtiquetaPuntos", kColorPuntos);
    creaPlaca(marcador, {0.0f, 1.0f}, {200.0f, -90.0f}, 110.0f);
    engine::GameObject& textoPuntos = scene.createObject("TextoPuntuacion", &marcador.transform());
    creaEtiquetaFija(textoPuntos, {0.0f, 1.0f}, {200.0f, -90.0f}, 72.0f);

    engine::GameObject& reloj = scene.createObject("CuentaAtras", &canvas.transform());
    auto& cuenta = reloj.addComponent<CuentaAtras>();
    cuenta.sonidoTiempoAcabando = assets::clip(assets::Sonido::TiempoAcabando);
    cuenta.sonidoGameOver = assets::clip(assets::Sonido::GameOver);
    cuenta.segundosPantalla = &creaPlantillaEtiqueta(scene, "EtiquetaSegundos", kColorSegundos);
    creaPlaca(reloj, {1.0f, 1.0f}, {-200.0f, -90.0f}, 130.0f);
    engine::GameObject& textoReloj = scene.createObject("TextoCuentaAtras", &reloj.transform());
    creaEtiquetaFija(textoReloj, {1.0f, 1.0f}, {-200.0f, -90.0f}, 96.0f);
    return {&canvas, &marcador, &reloj};
}

MotorJuegos& creaMotorJuegos(engine::Scene& scene, const Marcadores& marcadores, int segundos) {
    auto& motor = scene.createObject("MotorJuegos").addComponent<MotorJuegos>();
    motor.segundosTotalesJuego = segundos;
    motor.contador = marcadores.reloj;
    motor.puntuacion = marcadores.marcador;
    motor.pitidoInicial = assets::clip(assets::Sonido::Pitido);
    return motor;
}

}  // namespace volandra
