#pragma once
// Scenes by name: a registry of builders, and the load asked for, which the Scene carries out at
// the start of the next frame. A name that is not registered is logged as an error and ignored.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;
class Scene;

class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Log& log) : log_(&log) {}

    /// Registers `name`; its build position is the order of registration, from 0.
    void registerScene(std::string name, Builder builder);
    bool isRegistered(std::string_view name) const;
    const std::vector<std::string>& sceneNames() const { return names_; }

    /// Asks for `name` to be loaded at the start of the next frame. The last ask wins.
    void loadScene(std::string_view name);
    /// Asks for the scene at build position `index`.
    void loadScene(int index);
    /// Whether a load has been asked for and not yet carried out.
    bool loadPending() const { return pending_.has_value(); }
    /// The scene asked for and not yet loaded, if any: the next frame loads it.
    const std::optional<std::string>& pendingLoad() const { return pending_; }
    /// The scene being shown: its name, or "" before the first load.
    const std::string& activeSceneName() const { return active_; }
    int activeSceneIndex() const;
    /// Scene loads carried out so far (a reload of the same scene counts too).
    std::uint64_t loadCount() const { return loads_; }

    /// For the Scene: takes the pending request, if any, and marks it active.
    std::optional<std::string> takePendingLoad();
    const Builder* builder(std::string_view name) const;

  private:
    Log* log_;
    std::vector<std::string> names_;
    std::vector<Builder> builders_;
    std::optional<std::string> pending_;
    std::string active_;
    std::uint64_t loads_ = 0;
};

}  // namespace engine
