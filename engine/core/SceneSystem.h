#pragma once
// A per-scene engine system (input, physics, animation, audio) that the frame calls at fixed
// stages. Systems are made on first use through Scene::system<T>() and live as long as the
// Scene; they outlive every object, so components may unregister from them when destroyed.

namespace engine {

class Scene;

class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    /// Frame stage 2: read this frame's input.
    virtual void readInput() {}
    /// Frame stage 4, once per fixed step after every fixedUpdate: simulate `step` seconds.
    virtual void physicsStep(double /*step*/) {}
    /// Frame stage 4, once per fixed step after every component's afterPhysicsStep: tell the
    /// step's contacts.
    virtual void deliverContacts() {}
    /// Frame stage 7: advance animations and effects by the frame's game time.
    virtual void animate(double /*deltaTime*/) {}
    /// Before the objects of the old scene go, when another scene is loaded.
    virtual void sceneUnloading() {}
    /// Once the old scene's objects have gone (those that survive loads stay), before the new
    /// scene is built.
    virtual void sceneUnloaded() {}
    /// The application gained or lost the focus; told before the components hear of it.
    virtual void applicationFocusChanged(bool /*hasFocus*/) {}
};

}  // namespace engine
