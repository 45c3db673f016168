#pragma once
// A built-in player for headless runs: it takes each new striker of the match, picks an aim at
// the goal through the gaps between the figures it sees (predicting where the rods will be
// when the ball passes them), and plays it through the pointer like a person — press, sideways
// slide, hold to charge, release — at screen points found through the main camera. It counts
// the goals it saw scored. It holds no pointers across frames that a scene load could leave
// dangling: on every load it starts over on the new scene.

#include <cstdint>
#include <set>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace volandra {

class GeneradorAtacantes;

class BotJugador : public engine::InputSource {
  public:
    /// `semilla` varies the bot's own choices between equally good aims (the game's draws stay
    /// the scene's).
    explicit BotJugador(std::uint64_t semilla = 1);

    /// Plays one frame of input for `scene`.
    void poll(engine::Input& input, engine::Scene& scene) override;

    /// Goals it saw scored since it was made (over every scene it played).
    int goles() const { return goles_; }
    /// Shots it has released.
    int disparos() const { return disparos_; }

  private:
    enum class Fase { Esperando, Apuntando, Cargando };

    void cuentaGoles(engine::Scene& scene);
    void empiezaTiro(engine::Input& input, engine::Scene& scene, GeneradorAtacantes& generador);

    std::uint64_t escenaCargada_ = 0;
    Fase fase_ = Fase::Esperando;
    /// The striker being played (compared only, never dereferenced after its frame).
    const engine::GameObject* atacante_ = nullptr;
    engine::Vec2 puntoFinal_{0.0f};
    /// Game time at which the pointer is released, seconds.
    double liberarEn_ = 0.0;
    /// Fireworks of goals seen and still on the table.
    std::set<const engine::GameObject*> fuegosVistos_;
    std::uint64_t semilla_;
    int goles_ = 0;
    int disparos_ = 0;
};

}  // namespace volandra
