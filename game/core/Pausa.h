#pragma once
// The match's pause. Its button ("BotonPausa", in a top corner of the overlay, clear of the
// score and the clock) opens a panel over the match; while it is open game time stands still
// (time scale 0: physics, the clock, the awards and every routine that waits on game time), the
// sound is held, and the panel holds every input (engine::Modal), so that a press under way is
// dropped and the striker's aim called off. "Resume" ("BotonReanudar") gives back the time scale
// and the sound. "Main menu" ("BotonMenuPrincipal") and the back key leave the match the back
// key's way at once (MotorJuegos::VuelveAlMenu: banner removed, main menu at time scale 1).
//
// Pausar and Reanudar are plain calls, so that a platform's own pause (a browser's card) can open
// and close the same panel. Once the match is over the button goes and Pausar does nothing: the
// end of the match runs its course.

#include "engine/core/Component.h"

namespace engine {
class AudioDevice;
}

namespace volandra {

class Pausa : public engine::Component {
  public:
    /// The panel shown while paused (its object carries a Canvas and a Modal) and the button
    /// that opens it; set by the scene.
    engine::GameObject* panel = nullptr;
    engine::GameObject* boton = nullptr;

    Pausa() = default;
    Pausa(const Pausa&) = default;
    /// A pause still open when the scene goes lets go of the sound.
    ~Pausa() override;

    /// Binds the buttons and the panel's back key; hides the panel.
    void start() override;
    /// Takes the button away once the match is over.
    void update() override;

    /// Stops game time and the sound and shows the panel; nothing when already paused or once
    /// the match is over.
    void Pausar();
    /// Gives back the time scale from before the pause and the sound; hides the panel.
    void Reanudar();
    /// Leaves the match for the main menu, as the back key does.
    void VuelveAlMenu();
    bool EnPausa() const { return enPausa_; }

  private:
    /// Whether the match has ended (the scene's match controller says so).
    bool partidaAcabada() const;
    void sueltaSonido();

    bool enPausa_ = false;
    /// The time scale before the pause, given back by Reanudar.
    double escalaAntes_ = 1.0;
    /// The device held by this pause, until it is let go.
    engine::AudioDevice* sonidoRetenido_ = nullptr;
};

}  // namespace volandra
