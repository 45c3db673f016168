#pragma once
// A behaviour attached to a GameObject. Derive and override what you need; the scene calls
//   awake()       once, when the component is created on a live object (or copied into one);
//   start()       once, before its first update, on the frame after it was created at the latest;
//   update()      every frame, fixedUpdate() before every physics step, afterPhysicsStep()
//                 after it (the bodies moved, their contacts not yet told);
//   onCollisionEnter/Exit, onTriggerEnter when its object touches another;
//   onApplicationFocus(bool) when the application gains or loses the focus.
// A disabled component, or one on an inactive object, gets no start, update or fixedUpdate;
// its routines keep running. Routines it starts end when it is destroyed.
//
// Copies (Scene::instantiate) are made with the derived class's copy constructor: tuning values
// are copied, engine state (owner, started, routines) is not. References to objects inside the
// copied hierarchy are re-pointed in onCopied().

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
struct Time;
class Log;
class Random;
struct Services;
struct Collision;
class Collider;
class CopyMap;

class Component {
  public:
    Component() = default;
    /// Copies the enabled flag only: a copy is a fresh component of another object.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Lifecycle, called by the scene.
    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    /// After each physics step has moved the bodies and before the step's contacts are told: a
    /// body placed here is where the contacts' handlers, update() and the drawing see it.
    virtual void afterPhysicsStep() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    /// Whether this component handles trigger-enter; the default handler says no, so that a
    /// notification delivered by hand can tell that nobody received it.
    virtual bool handlesTriggerEnter() const { return false; }
    virtual void onApplicationFocus(bool /*hasFocus*/) {}
    /// After a copy: re-point references into the copied hierarchy through `map`.
    virtual void onCopied(const CopyMap& /*map*/) {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    /// The object it belongs to. Only a component added to an object has one: using a component
    /// made on its own is a bug (checked where VOLANDRA_ASSERTS is on).
    GameObject& gameObject() const {
        VOLANDRA_ASSERT(gameObject_ != nullptr,
                        "a component used without an object (add it with addComponent)");
        return *gameObject_;
    }
    Transform& transform() const;
    Scene& scene() const;
    Time& time() const;
    Log& log() const;
    Random& random() const;
    Services& services() const;

    /// Runs `routine` at once up to its first wait; it belongs to this component.
    void startRoutine(Routine routine);
    /// Ends every routine this component started.
    void stopAllRoutines();

    template <typename T>
    T* getComponent() const;

  private:
    friend class GameObject;
    friend class Scene;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    GameObject* gameObject_ = nullptr;
    Cloner cloner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
};

}  // namespace engine
