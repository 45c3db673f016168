/*
 * Plays one shot with no player input: a chain of timed routines raises flags, and update reads
 * them each frame to move a virtual touch and feed it to the aiming and shooting inherited from
 * GeneradorAtacantesBase. From the placing to the release each routine starts the next as it ends,
 * so the waits add up and a change to one shifts every later step. The routines set flags and
 * captions, while aiming and firing happen in update. The shot latches noHagasNada, and the lesson
 * starts again by reloading the scene.
 */
#include "game/striker/DemoGeneradorAtacantes.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Puntuacion.h"
#include "game/menus/LevelLoader.h"

namespace volandra {

namespace {
/// Each step's wait, seconds of game time from the step before it.
constexpr double kEsperaAtacante = 1.0;
constexpr double kEsperaPulsar = 3.0;
constexpr double kEsperaIzquierda = 2.0;
constexpr double kEsperaDerecha = 2.0;
constexpr double kEsperaLevantar = 1.9;
constexpr double kEsperaTextoFinal = 2.0;
}  // namespace

void DemoGeneradorAtacantes::start() {
    engine::Scene& escena = scene();
    // A missing match controller, score keeper or label costs a warning and its own part of the
    // lesson; the script still runs.
    if (auto* motor = escena.findObjectOfType<MotorJuegos>())
        motor->ModoDemo();
    else
        log().warning("demo: the scene has no MotorJuegos");
    if (auto* marcador = escena.findObjectOfType<Puntuacion>())
        marcador->ModoDemo();
    else
        log().warning("demo: the scene has no Puntuacion");
    if (engine::GameObject* etiqueta = escena.findWithTag("textoHelp"))
        textoObject = etiqueta->getComponent<engine::Text>();
    if (!textoObject)
        log().warning("demo: no text label tagged textoHelp");
    MuestraTexto(Texto0);
    vectorClick = kVectorClickInicial;
    // The routine waits before it does anything, so the press point copied on the next two lines
    // is in place before update aims. Both points are equal here, so the slide starts at zero.
    startRoutine(NoHagasNada());
    posicionZclick = vectorClick.z;
    posicionXclick = vectorClick.x;
}

LevelLoader* DemoGeneradorAtacantes::cargador() const {
    LevelLoader* loader = scene().findObjectOfType<LevelLoader>();
    if (!loader)
        log().warning("demo: the scene has no LevelLoader");
    return loader;
}

void DemoGeneradorAtacantes::update() {
    engine::Scene& escena = scene();
    // The back key wins over the lesson's own reload in the same frame: the player asked to
    // leave.
    if (escena.system<engine::Input>().getKeyDown(engine::Key::Escape)) {
        if (LevelLoader* loader = cargador())
            loader->LoadGame();
        return;
    }
    // Asked again every frame until the scene is replaced; a load asked for earlier in the
    // frame (the skip button's) stands.
    if (time().timeSinceLevelLoad > kSegundosLeccion && !escena.sceneManager().loadPending()) {
        if (LevelLoader* loader = cargador())
            loader->LoadHelp();
    }
    if (noHagasNada)
        return;
    // Tested before the held branch because empezamosMovimiento stays true after the press. The
    // release frame therefore adds neither slide nor charge.
    if (levantamosDedo) {
        Dispara();
        return;
    }
    if (empezamosMovimiento) {
        if (cloneFlecha)
            cloneFlecha->setActive(true);
        haHechoClickPrimero = true;
    } else if (!haHechoClickPrimero) {
        return;
    }
    // bolaPegadoCuerpo starts out true, so it does not prove that a striker exists. Apunta
    // dereferences cloneAtacante, which stays null when a template was missing.
    if (!bolaPegadoCuerpo || !cloneAtacante)
        return;
    // Two seconds at 0.03 add 0.06 and 1.9 seconds at 0.02 take back 0.038. The net slide of 0.022
    // is a tenth of the 0.22 for a quarter turn, so the aim ends at −90 + 9 = −81 degrees.
    if (vamosIzquierda)
        vectorClick.z += kVelocidadIzquierda * time().dt();
    else if (vamosDerecha)
        vectorClick.z -= kVelocidadDerecha * time().dt();
    ApuntaDemo();
}

void DemoGeneradorAtacantes::ApuntaDemo() {
    const bool cargaCompleta = Apunta(vectorClick.z, posicionZclick);
    engine::SpriteRenderer* sprite = spriteFlecha();
    if (!sprite)
        return;
    // Full charge overwrites the colour on every held frame. Below it, a frame of 1/60 s already
    // adds about 16.7 to red, so the arrow reddens at once, not gradually.
    if (cargaCompleta)
        sprite->color = kColorCargaCompleta;
    else
        sprite->color += engine::Vec4{kAumentoRojo * time().dt(), 0.0f, 0.0f, 1.0f};
}

void DemoGeneradorAtacantes::Dispara() {
    // levantamosDedo stays set, so without this latch update would shoot again on the next frame.
    noHagasNada = true;
    // Must precede LanzaBola, which builds the ball's velocity from posicionDisparo and the charge
    // gathered so far.
    posicionDisparo = DireccionInversa(AnguloApuntado(vectorClick.z, posicionZclick));
    char linea[80];
    std::snprintf(linea, sizeof linea, "posicionDisparo (%.3f, %.3f, %.3f)", posicionDisparo.x,
                  posicionDisparo.y, posicionDisparo.z);
    log().info(linea);
    LanzaBola();
    // Unlike the match, the striker goes at once, with no disappearing animation, and no other
    // comes.
    if (cloneAtacante) {
        scene().destroy(*cloneAtacante);
        cloneAtacante = nullptr;
    }
    startRoutine(MuestraTextoFinal());
}

void DemoGeneradorAtacantes::SituaJugador(engine::Vec3 posicion) {
    // Keeps update idle from the placing of the striker until DedoClick raises
    // empezamosMovimiento.
    haHechoClickPrimero = false;
    ColocaAtacante(posicion);
    startRoutine(DedoClick());
}

void DemoGeneradorAtacantes::MuestraTexto(const char* texto) {
    if (textoObject)
        textoObject->text = texto;
}

// Unlike the flag of nearly the same name, which ends the script, this routine begins it.
engine::Routine DemoGeneradorAtacantes::NoHagasNada() {
    co_await engine::seconds(kEsperaAtacante);
    SituaJugador(kPosicionAtacante);
}

engine::Routine DemoGeneradorAtacantes::DedoClick() {
    co_await engine::seconds(kEsperaPulsar);
    MuestraTexto(Texto1);
    empezamosMovimiento = true;
    startRoutine(VamosIzquierda());
}

engine::Routine DemoGeneradorAtacantes::VamosIzquierda() {
    co_await engine::seconds(kEsperaIzquierda);
    MuestraTexto(Texto2);
    vamosIzquierda = true;
    startRoutine(VamosDerecha());
}

engine::Routine DemoGeneradorAtacantes::VamosDerecha() {
    co_await engine::seconds(kEsperaDerecha);
    // update tests vamosIzquierda first, so leaving it set would keep the touch sliding towards
    // +z.
    vamosIzquierda = false;
    vamosDerecha = true;
    startRoutine(LevantamosDedo());
}

engine::Routine DemoGeneradorAtacantes::LevantamosDedo() {
    co_await engine::seconds(kEsperaLevantar);
    MuestraTexto(Texto3);
    // From here the next update that gets past the back key fires instead of aiming, using the
    // touch position of the last held frame.
    levantamosDedo = true;
    vamosIzquierda = false;
    vamosDerecha = false;
}

engine::Routine DemoGeneradorAtacantes::MuestraTextoFinal() {
    co_await engine::seconds(kEsperaTextoFinal);
    MuestraTexto(Texto5);
}

}  // namespace volandra
