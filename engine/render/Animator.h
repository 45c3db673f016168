#pragma once
// An animation state machine driven by named boolean parameters. Each state plays a procedural
// clip (a function of the object and the clip's normalised time); a transition goes from a
// state (or from any state) to another when a parameter holds a value. Switching the animator
// off (setEnabled(false)) freezes it: the object keeps the pose of the last frame.
// Animators advance at frame stage 7, after routines, through the AnimationSystem.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneSystem.h"

namespace engine {

struct AnimationClip {
    /// Something the clip does at a moment of its play (a sound, an effect), not a pose.
    struct Event {
        /// Seconds of game time from the start of a play, in [0, length].
        float time = 0.0f;
        std::function<void(GameObject& object)> action;
    };
    /// Seconds of game time for one play.
    float length = 1.0f;
    bool loop = false;
    /// Poses `object` at `t` in [0, 1] of the clip. May be empty (a state that holds still).
    std::function<void(GameObject& object, float t)> pose;
    /// Each fires once per play, on the frame whose advance reaches its time (an event at 0 on
    /// the frame that enters the state); a looping clip fires them again on every lap. A clip
    /// held at its end fires nothing more.
    std::vector<Event> events;
};

struct AnimatorController {
    struct State {
        std::string name;
        AnimationClip clip;
    };
    struct Transition {
        std::string from;  ///< a state's name, or "" for any state
        std::string to;
        std::string parameter;
        bool value = true;
    };
    std::vector<State> states;  ///< the first is the entry state
    std::vector<Transition> transitions;
};

class Animator : public Component {
  public:
    /// Shared by copies; never changed while running.
    std::shared_ptr<const AnimatorController> controller;

    void awake() override;
    void setBool(const std::string& parameter, bool value);
    bool getBool(const std::string& parameter) const;
    /// The current state's name ("" without a controller).
    const std::string& currentState() const { return state_; }
    /// Normalised time in the current state (can pass 1 for a looping clip).
    float stateTime() const { return stateTime_; }

    /// Follows transitions and poses the object; called by the AnimationSystem.
    void advance(float seconds);

  private:
    const AnimatorController::State* findState(const std::string& name) const;
    void enter(const std::string& name);
    /// Fires the clip's events whose times lie in (from, to] seconds of the state's play, or
    /// [from, to] on the state's first advance.
    void fireEvents(const AnimationClip& clip, float from, float to, bool first);
    std::map<std::string, bool> parameters_;
    std::string state_;
    float stateTime_ = 0.0f;
    float stateSeconds_ = 0.0f;
    /// The current state has not advanced yet since it was entered.
    bool freshState_ = true;
};

/// Advances every enabled animator and particle system of active objects by the frame's game time.
class AnimationSystem : public SceneSystem {
  public:
    explicit AnimationSystem(Scene& scene) : scene_(&scene) {}
    void animate(double deltaTime) override;

  private:
    Scene* scene_;
};

}  // namespace engine
