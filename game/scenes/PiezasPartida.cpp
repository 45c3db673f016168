#include "game/scenes/PiezasPartida.h"

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/assets/SoundBank.h"
#include "game/core/CuentaAtras.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Puntuacion.h"
#include "game/menus/MusicPlayer.h"
#include "game/scenes/Mesa.h"

namespace volandra {

namespace {

/// The camera's end-of-match move: it rises and pulls back over the player's end, still
/// looking down the table, in this many seconds of game time.
constexpr float kDuracionMovimientoFinal = 2.0f;
const engine::Vec3 kDesplazamientoCamaraFinal{0.35f, 0.45f, 0.0f};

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
        camara.transform().setPosition(posicion + kDesplazamientoCamaraFinal * suave);
        camara.transform().lookAt(mira);
    };
    controlador->states = {{"Partida", quieta}, {"FinPartida", fin}};
    controlador->transitions = {{"", "FinPartida", "finPartida", true}};
    return controlador;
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
    // A bright arcade sky behind the table, dark enough for the white score and clock.
    camara.background = {0.16f, 0.45f, 0.78f, 1.0f};
    auto& animador = objeto.addComponent<engine::Animator>();
    animador.controller = controladorCamara(mesa.posicionCamara, mesa.puntoMiraCamara);
    return objeto;
}

Marcadores creaPantalla(engine::Scene& scene) {
    engine::GameObject& canvas = scene.createObject("Canvas");
    canvas.setTag("canvas");
    // Laid out for the phone's 1080 x 1920; in a smaller window the overlay scales down whole.
    canvas.addComponent<engine::Canvas>().referenceResolution = {1080.0f, 1920.0f};

    engine::GameObject& marcador = scene.createObject("Puntuacion", &canvas.transform());
    auto& puntuacion = marcador.addComponent<Puntuacion>();
    puntuacion.puntuacionPantalla = &creaPlantillaEtiqueta(scene, "EtiquetaPuntos", kColorPuntos);
    engine::GameObject& textoPuntos = scene.createObject("TextoPuntuacion", &marcador.transform());
    creaEtiquetaFija(textoPuntos, {0.0f, 1.0f}, {200.0f, -90.0f}, 72.0f);

    engine::GameObject& reloj = scene.createObject("CuentaAtras", &canvas.transform());
    auto& cuenta = reloj.addComponent<CuentaAtras>();
    cuenta.sonidoTiempoAcabando = assets::clip(assets::Sonido::TiempoAcabando);
    cuenta.sonidoGameOver = assets::clip(assets::Sonido::GameOver);
    cuenta.segundosPantalla = &creaPlantillaEtiqueta(scene, "EtiquetaSegundos", kColorSegundos);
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
