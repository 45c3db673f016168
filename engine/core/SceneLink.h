#pragma once
// A pointer to a scene kept by something the scene does not own: a service that draws in it or
// shows things over it. The scene counts the links that point at it, and a link still pointing
// at it once its own objects have gone is a bug (checked where VOLANDRA_ASSERTS is on): the
// holder would be left pointing at freed memory. So a holder clears its link, or goes, before the
// scene does; a link held (through shared state) by the scene's own objects goes with them.
// Main thread only, like the scene itself.

namespace engine {

class Scene;

class SceneLink {
  public:
    SceneLink() = default;
    explicit SceneLink(Scene* scene) { reset(scene); }
    SceneLink(const SceneLink&) = delete;
    SceneLink& operator=(const SceneLink&) = delete;
    /// A move hands the link over: the scene's count is unchanged.
    SceneLink(SceneLink&& other) noexcept : scene_(other.scene_) { other.scene_ = nullptr; }
    SceneLink& operator=(SceneLink&& other) noexcept {
        if (this != &other) {
            reset(nullptr);
            scene_ = other.scene_;
            other.scene_ = nullptr;
        }
        return *this;
    }
    ~SceneLink() { reset(nullptr); }

    /// Points the link at `scene` (null: at none).
    void reset(Scene* scene);
    SceneLink& operator=(Scene* scene) {
        reset(scene);
        return *this;
    }

    Scene* get() const { return scene_; }
    operator Scene*() const { return scene_; }
    Scene* operator->() const { return scene_; }

  private:
    Scene* scene_ = nullptr;
};

}  // namespace engine
