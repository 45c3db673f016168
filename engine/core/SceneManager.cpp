/*
 * Keeps scene names and their builders in two parallel vectors, where a name's position is its
 * build index, and holds at most one load request. Both loadScene overloads check the request and
 * store only a name. takePendingLoad hands that name over once, makes it the active scene and
 * counts the load; builder finds the function for a name.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

void SceneManager::registerScene(std::string name, Builder builder) {
    auto it = std::find(names_.begin(), names_.end(), name);
    // A name registered again keeps its index and gets the new builder, so the two vectors stay
    // the same length.
    if (it != names_.end()) {
        builders_[static_cast<std::size_t>(it - names_.begin())] = std::move(builder);
        return;
    }
    names_.push_back(std::move(name));
    builders_.push_back(std::move(builder));
}

bool SceneManager::isRegistered(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

void SceneManager::loadScene(std::string_view name) {
    if (!isRegistered(name)) {
        log_->error("Scene '" + std::string(name) +
                    "' couldn't be loaded because it is not registered");
        return;
    }
    pending_ = std::string(name);
}

void SceneManager::loadScene(int index) {
    if (index < 0 || index >= static_cast<int>(names_.size())) {
        log_->error("Scene with build index " + std::to_string(index) +
                    " couldn't be loaded because it is not registered");
        return;
    }
    pending_ = names_[static_cast<std::size_t>(index)];
}

int SceneManager::activeSceneIndex() const {
    auto it = std::find(names_.begin(), names_.end(), active_);
    return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

std::optional<std::string> SceneManager::takePendingLoad() {
    std::optional<std::string> request = std::move(pending_);
    // A moved-from optional still holds a value, so without this reset loadPending would stay
    // true.
    pending_.reset();
    if (request) {
        active_ = *request;
        ++loads_;
    }
    return request;
}

// The pointer is into builders_, so registering a new scene can invalidate it.
const SceneManager::Builder* SceneManager::builder(std::string_view name) const {
    auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? nullptr : &builders_[static_cast<std::size_t>(it - names_.begin())];
}

}  // namespace engine
