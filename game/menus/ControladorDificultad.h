#pragma once
// The difficulty selector's three buttons, bound in the scene to DadoBotonEasy, DadoBotonMedium
// and DadoBotonHard: each stores its difficulty, marks that a difficulty has been chosen
// ("dado_play" 1) and goes on to the match or the guided demo by "skip_help".

#include "engine/core/Component.h"

namespace engine {
class Button;
}

namespace volandra {

class ControladorDificultad : public engine::Component {
  public:
    /// Set in the scene; the scene binds their clicks, this component never reads them.
    engine::Button* botonEasy = nullptr;
    engine::Button* botonMedium = nullptr;
    engine::Button* botonHard = nullptr;

    /// Difficulty 0, then on.
    void DadoBotonEasy();
    /// Difficulty 1, then on.
    void DadoBotonMedium();
    /// Difficulty 2, then on.
    void DadoBotonHard();

    void onCopied(const engine::CopyMap& map) override;

  private:
    void JugarODemo();
};

}  // namespace volandra
