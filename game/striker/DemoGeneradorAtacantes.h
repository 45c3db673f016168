#pragma once
// The help scene's lesson: one shot of the striker control played by itself from a script, with
// a caption for each step in the label tagged "textoHelp". It puts the scene's match controller
// and score keeper into demo mode (no striker spawner is started, no points count), places the
// striker at a fixed spot, presses, slides the virtual touch towards +z and back towards −z,
// releases, shows a closing caption, and more than 15 s after the scene loaded reloads the help
// scene, so that the lesson repeats. The back key leaves for the match at any moment. The
// player's touches play no part.
//
// Timeline, game time from the scene's load, with the defaults: striker at 1 s; press at 4 s
// (facing −x, full charge 1 s later); slide towards +z from 6 s (to about −65.5° at 8 s), back
// towards −z from 8 s; release on the first frame after 9.9 s (about −81°, full strength);
// closing caption 2 s after the shot; reload on the first frame after 15 s.

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/striker/GeneradorAtacantesBase.h"

namespace engine {
class Text;
}

namespace volandra {

class LevelLoader;

class DemoGeneradorAtacantes : public GeneradorAtacantesBase {
  public:
    DemoGeneradorAtacantes() { posicionInicialYJugador = 0.8279f; }
    DemoGeneradorAtacantes(const DemoGeneradorAtacantes&) = default;

    /// The virtual touch point, world units; only its z moves (and counts) after the start.
    engine::Vec3 vectorClick{0.0f};

    /// The captions, in the order they are shown; Texto4 is never shown.
    static constexpr const char* Texto0 = "Touch any point when the player appears";
    static constexpr const char* Texto1 = "Keep the finger pressed to gain speed";
    static constexpr const char* Texto2 = "Move it horizontally to change the direction";
    static constexpr const char* Texto3 = "Lift the finger to shoot";
    static constexpr const char* Texto4 = "Lift the finger to shoot";
    static constexpr const char* Texto5 =
        "Avoid time running out. Each goal will increase the seconds";

    /// The caption label: the text on the object tagged "textoHelp", found before the first
    /// frame.
    engine::Text* textoObject = nullptr;
    /// The virtual press point, world units; taken from vectorClick before the first frame.
    float posicionZclick = 0.0f;
    float posicionXclick = 0.0f;
    /// A press is in force.
    bool haHechoClickPrimero = false;
    /// The virtual press has happened and the touch is held.
    bool empezamosMovimiento = false;
    /// The virtual touch slides towards +z / towards −z.
    bool vamosIzquierda = false;
    bool vamosDerecha = false;
    /// The virtual touch is to be released on the next frame.
    bool levantamosDedo = false;
    /// The shot is done: from here on a frame only looks at the back key and the clock.
    bool noHagasNada = false;

    /// Where the lesson's striker stands (not a random spot), world units: in the player's
    /// area, a step in from the near rail, so that the striker and its ball stand wholly on the
    /// field (at x 0.45, the rail's own line, the ball was half under the rail).
    static constexpr engine::Vec3 kPosicionAtacante{0.33f, 0.83f, -0.15f};
    /// The way the lesson's ball leaves at the shot: the aim the script ends on, about −81°
    /// ((sin −81°, 0, cos −81°)); the help scene places its rods clear of this line.
    static constexpr engine::Vec3 kDireccionTiro{-0.98769f, 0.0f, 0.15643f};
    /// The virtual touch at the start, world units.
    static constexpr engine::Vec3 kVectorClickInicial{0.544f, 1.089f, 0.096f};
    /// Speeds of the virtual touch along z while it slides towards +z and towards −z, world
    /// units a second.
    static constexpr float kVelocidadIzquierda = 0.03f;
    static constexpr float kVelocidadDerecha = 0.02f;
    /// Game time from the scene's load after which the help scene is loaded again, seconds.
    static constexpr double kSegundosLeccion = 15.0;
    /// The arrow's colour at full charge; below it each held frame adds
    /// (kAumentoRojo × frame time, 0, 0, 1) to the colour. Channels beyond 1 draw as 1.
    static constexpr engine::Vec4 kColorCargaCompleta{255.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float kAumentoRojo = 1000.0f;

    /// Demo mode for the match controller and the score keeper, the first caption, the virtual
    /// touch, and the script's first routine.
    void start() override;
    /// The back key, the reload, then one step of the script.
    void update() override;

    /// Places the striker at `posicion` (the ball at its feet, the arrow hidden) and starts the
    /// wait for the virtual press.
    void SituaJugador(engine::Vec3 posicion);

  private:
    /// One held frame of the virtual touch: aim, charge, and the arrow's colour.
    void ApuntaDemo();
    /// The shot: the ball gets the charged aim; the arrow and the striker go at once; no new
    /// striker comes.
    void Dispara();
    void MuestraTexto(const char* texto);
    LevelLoader* cargador() const;

    engine::Routine NoHagasNada();
    engine::Routine DedoClick();
    engine::Routine VamosIzquierda();
    engine::Routine VamosDerecha();
    engine::Routine LevantamosDedo();
    engine::Routine MuestraTextoFinal();
};

}  // namespace volandra
