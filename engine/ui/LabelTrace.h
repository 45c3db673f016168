#pragma once
// Writes what the screen's labels show to the trace, so that a run without a window can be read
// like the screen: each frame, after animations, every label of an active object whose text or
// colour differs from what it last showed (or that is new) is recorded as
// {"kind":"label","object":NAME,"text":…,"color":[r,g,b,a]}. Made on first use through
// scene.system<LabelTrace>(); the headless runner makes it.

#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"

namespace engine {

class GameObject;
class Text;

class LabelTrace : public SceneSystem {
  public:
    explicit LabelTrace(Scene& scene) : scene_(&scene) {}
    void animate(double deltaTime) override;
    void sceneUnloading() override { shown_.clear(); }

  private:
    struct Shown {
        const GameObject* object;
        std::string name;
        std::string text;
        Vec4 color;
    };
    Scene* scene_;
    std::unordered_map<const Text*, Shown> shown_;
};

}  // namespace engine
