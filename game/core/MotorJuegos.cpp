#include "game/core/MotorJuegos.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/services/Analytics.h"
#include "game/ads/Anuncios.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EfectoSonido.h"
#include "game/core/PlayerPrefsController.h"
#include "game/core/Puntuacion.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/MusicPlayer.h"
#include "game/striker/GeneradorAtacantes.h"

namespace volandra {

namespace {
/// Seconds of game time from the start of the scene to the whistle.
constexpr double kEsperaSilbato = 2.0;
/// Seconds of game time between the banner's removal and the interstitial.
constexpr double kEsperaIntersticial = 3.0;
/// Game time of play between two awards, seconds.
constexpr float kIntervaloPremio = 0.5f;
}  // namespace

void MotorJuegos::awake() {
    for (MusicPlayer* musica : scene().findObjectsOfType<MusicPlayer>()) {
        // A music object that found a survivor from an earlier scene is on its way out; starting
        // it would play a second track for a frame.
        if (musica->gameObject().markedForDestruction())
            continue;
        if (musica->audioSource && !musica->audioSource->isPlaying())
            musica->audioSource->play();
    }
}

void MotorJuegos::start() {
    cuentaAtras = scene().findObjectOfType<CuentaAtras>();
    if (cuentaAtras)
        cuentaAtras->PonSegundosInicio(segundosTotalesJuego);
    finPartida = scene().findWithTag("gameover");
    if (finPartida)
        finPartida->setActive(false);
    time().timeScale = velocidadJuego;
    // The player watches more than touches: the display must not dim until the match ends.
    scene().screen().keepAwake = true;
    startRoutine(CuentaAtrasSilbato());
}

void MotorJuegos::onCopied(const engine::CopyMap& map) {
    contador = map(contador);
    puntuacion = map(puntuacion);
    cuentaAtras = map(cuentaAtras);
    finPartida = map(finPartida);
}

CuentaAtras* MotorJuegos::relojContador() const {
    if (contador)
        return contador->getComponent<CuentaAtras>();
    return scene().findObjectOfType<CuentaAtras>();
}

Puntuacion* MotorJuegos::marcador() const {
    if (puntuacion)
        return puntuacion->getComponent<Puntuacion>();
    return scene().findObjectOfType<Puntuacion>();
}

engine::Routine MotorJuegos::CuentaAtrasSilbato() {
    co_await engine::seconds(kEsperaSilbato);
    ReproduceEfecto(scene(), pitidoInicial);
    juegoComenzado = true;
    if (CuentaAtras* reloj = relojContador())
        reloj->IniciaJuego();
    if (!modeDemo) {
        if (auto* generador = scene().findObjectOfType<GeneradorAtacantes>())
            generador->IniciaJuego();
        else
            log().warning("whistle: the scene has no striker spawner");
    }
}

void MotorJuegos::VuelveAlMenu() {
    if (auto* anuncios = scene().findObjectOfType<Anuncios>())
        anuncios->ParaBanner();
    if (auto* loader = scene().findObjectOfType<LevelLoader>())
        loader->LoadMainMenu();
    else
        log().warning("back key: the scene has no LevelLoader");
}

void MotorJuegos::update() {
    // In demo mode the back key is the lesson's: it starts a match instead.
    if (!modeDemo && scene().system<engine::Input>().getKeyDown(engine::Key::Escape))
        VuelveAlMenu();
    if (juegoComenzado && !nivelAcabado) {
        unSegundo += time().dt();
        // The time gathered past the half second is dropped, not carried: frames of 0.3 s give
        // an award every 0.6 s.
        if (unSegundo >= kIntervaloPremio) {
            unSegundo = 0.0f;
            if (Puntuacion* marca = marcador())
                marca->SumaPuntuacion(puntosPorSegundo, false);
        }
    }
}

void MotorJuegos::ModoDemo() {
    modeDemo = true;
}

void MotorJuegos::SumaSegundos() {
    if (CuentaAtras* reloj = relojContador())
        reloj->agregaSegundos(segundosSumarGolFavor);
}

void MotorJuegos::SumaPuntuacionGol() {
    // A ball still rolling when the time is up may score, but, as for the score, it no longer
    // counts.
    if (!nivelAcabado)
        ++goles;
    if (Puntuacion* marca = marcador())
        marca->SumaPuntuacion(puntuacionPorGol, true);
}

void MotorJuegos::RestaSegundos() {
    if (CuentaAtras* reloj = relojContador())
        reloj->restaSegundos(segundosRestarGolContra);
}

void MotorJuegos::FinPartida() {
    if (finPartida)
        finPartida->setActive(true);
    else
        log().warning("end of match: the scene has no overlay tagged gameover");
    nivelAcabado = true;
    scene().screen().keepAwake = false;
    // The clock removes its own object as the time runs out: from here on it is looked up,
    // so that a ball still rolling into the goal finds no clock rather than a freed one.
    contador = nullptr;
    if (auto* musica = scene().findObjectOfType<MusicPlayer>(); musica && musica->audioSource)
        musica->audioSource->stop();
    Puntuacion* marca = marcador();
    // The score is final from here on: a ball still rolling may score in the seconds before
    // the game-over screen (its sound and fireworks play), but adds nothing, so the score on
    // screen stays the one the game-over screen shows.
    if (marca)
        marca->Cierra();
    ClaseEstatica::Puntuacion(marca ? marca->DamePuntuacion() : 0);
    ClaseEstatica::Goles(goles);
    const GeneradorAtacantes* generador = scene().findObjectOfType<GeneradorAtacantes>();
    ClaseEstatica::Tiros(generador ? generador->disparos : 0);
    if (engine::Camera* camara = engine::Camera::main(scene())) {
        if (auto* animador = camara->getComponent<engine::Animator>())
            animador->setBool("finPartida", true);
    }
    startRoutine(esperaPararJugadores());
    ReportFinPartida();
}

void MotorJuegos::ReportFinPartida() {
    log().info("Se envia reporte a analytics");
    engine::Analytics* analytics = services().analytics;
    if (!analytics)
        return;
    Puntuacion* marca = marcador();
    // The event's four values, in this order; the answer is not looked at.
    analytics->customEvent("fin_partida",
                           {{"puntuacion", marca ? marca->DamePuntuacion() : 0},
                            {"dificultad", PlayerPrefsController::GetDificultad()},
                            {"gdpr", PlayerPrefsController::GetGDPR()},
                            {"ejecuciones", PlayerPrefsController::DameNumeroEjecuciones()}});
}

engine::Routine MotorJuegos::esperaPararJugadores() {
    co_await engine::seconds(0.0);
    startRoutine(CargaIntersticial());
}

engine::Routine MotorJuegos::CargaIntersticial() {
    if (auto* anuncios = scene().findObjectOfType<Anuncios>())
        anuncios->ParaBanner();
    co_await engine::seconds(kEsperaIntersticial);
    if (auto* anuncios = scene().findObjectOfType<Anuncios>())
        anuncios->MuestraIntersticial();
    startRoutine(CargaSiguienteNivel());
}

engine::Routine MotorJuegos::CargaSiguienteNivel() {
    co_await engine::seconds(0.0);
    if (auto* loader = scene().findObjectOfType<LevelLoader>())
        loader->LoadYouLose();
    else
        log().warning("end of match: the scene has no LevelLoader");
}

}  // namespace volandra
