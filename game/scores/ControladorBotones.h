#pragma once
// The game-over screen's controls: the send button (the name and the run's score to the online
// table, once per visit), the restart button (a new match), the name field (filled with the
// stored name), and the menu button and the back key (both the main menu).

#include "engine/core/Component.h"

namespace engine {
class Button;
}

namespace volandra {

class ControladorBotones : public engine::Component {
  public:
    engine::Button* botonSubmit = nullptr;
    /// Hidden after sending; its own ResetButton handles its click.
    engine::Button* botonReset = nullptr;
    engine::Button* botonRestart = nullptr;
    /// Does what the back key does; none on a screen without one.
    engine::Button* botonMenu = nullptr;

    ControladorBotones() = default;
    ControladorBotones(const ControladorBotones&) = default;

    /// Registers the buttons' handlers and puts the stored name into the name field.
    void start() override;
    /// The back key loads the main menu.
    void update() override;
    void onCopied(const engine::CopyMap& map) override;

    /// Stores a changed name, sends the name and the run's score, blanks every plain label of
    /// the scene (the table goes blank until its new answer), hides the reset and send buttons.
    void EnviaDatosDesdeBoton();

  private:
    void TaskOnClick();
    void TaskClickRestart();
    void TaskClickMenu();
};

}  // namespace volandra
