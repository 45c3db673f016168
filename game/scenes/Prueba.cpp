/*
 * Builds a small scene that shows signs of life in the log: one object counts seconds, and a
 * button on a canvas reports its presses. The builder only assembles objects; the logging starts
 * from each component's start().
 */
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/scenes/GameScenes.h"

namespace volandra {

namespace {

class PruebaTicks : public engine::Component {
  public:
    // The start line is logged before the routine begins, so it comes ahead of every tick.
    void start() override {
        log().info("prueba start");
        startRoutine(Ticks());
    }

  private:
    engine::Routine Ticks() {
        // There is no end condition, and the wait comes before the log call, so tick 1 appears
        // about a second after the routine starts.
        for (int tick = 1;; ++tick) {
            co_await engine::seconds(1.0);
            log().info("prueba tick " + std::to_string(tick));
        }
    }
};

class PruebaBoton : public engine::Component {
  public:
    void start() override {
        // The Button must sit on this same object, because the result is used without a test.
        getComponent<engine::Button>()->addListener([this] { log().info("boton pulsado"); });
    }
};

}  // namespace

void construyePrueba(engine::Scene& scene) {
    engine::GameObject& canvas = scene.createObject("Canvas");
    canvas.setTag("canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& boton = scene.createObject("Boton", &canvas.transform());
    boton.transform().setLocalPosition({0.0f, 0.0f, 0.0f});
    boton.addComponent<engine::Button>().size = {400.0f, 200.0f};
    boton.addComponent<PruebaBoton>();
    scene.createObject("Ticks").addComponent<PruebaTicks>();
}

}  // namespace volandra
