#pragma once
// The final state of a run as JSON (--dump): the scene, the clock, the game's own state (its
// dumpState hook), and every object with its tag, layer, activity, world position, components
// and label texts.

#include <nlohmann/json.hpp>

namespace engine {
class Scene;
struct GameDescription;
}  // namespace engine

namespace volandra::app {

nlohmann::json dumpState(engine::Scene& scene, const engine::GameDescription& game);

}  // namespace volandra::app
