#pragma once
// The main menu's run counter. When created it shows the menu's gameButton and starts the
// background music; before its first frame it writes the first-run defaults while the stored
// run count is still 0 (music and effects volume 0.7, user name "Noname", in that order), adds
// one to the count and logs "ejecuciones N", and, when the menu opens within the first 10 s of
// the game clock (the launch, not a later return), starts the advert pacing clock. The back key
// quits the game from the main menu.

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace volandra {

class ComprobadorEjecuciones : public engine::Component {
  public:
    /// Made active when the component is created; set in the scene.
    engine::GameObject* gameButton = nullptr;

    ComprobadorEjecuciones() = default;
    /// The scene's gameButton is given at creation, since awake() runs at once and shows it.
    explicit ComprobadorEjecuciones(engine::GameObject* boton) : gameButton(boton) {}
    ComprobadorEjecuciones(const ComprobadorEjecuciones&) = default;

    void awake() override;
    void start() override;
    void update() override;
    void onCopied(const engine::CopyMap& map) override;
};

}  // namespace volandra
