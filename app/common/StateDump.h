#pragma once
// The final state of a run as JSON (--dump): the scene, the clock, the global state (score and
// advert counters), the game's stored preferences, and every object with its tag, layer,
// activity, world position, components and label texts.

#include <nlohmann/json.hpp>

namespace engine {
class Scene;
}

namespace volandra::app {

nlohmann::json dumpState(engine::Scene& scene);

}  // namespace volandra::app
