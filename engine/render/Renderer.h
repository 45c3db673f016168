#pragma once
// Draws a Scene: the world from its main camera, then every Canvas's controls above it. A program
// owns one renderer and calls render() after each Scene::runFrame. The GL backend draws into the
// current OpenGL context; the null backend draws nothing but still lays out the rich-text labels,
// so that link lookups work in headless runs as in the window.

namespace engine {

class Scene;

class Renderer {
  public:
    virtual ~Renderer() = default;
    /// Draws the scene's current state at its screen size (scene.screen()).
    virtual void render(Scene& scene) = 0;
};

}  // namespace engine
