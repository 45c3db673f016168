/*
 * Runs animation state machines and hands their results to the clips' callbacks. Once a frame
 * AnimationSystem::animate calls advance, which takes at most one transition, moves the state's
 * clock on, poses the object and then fires the events that the clock passed. Entering a state
 * resets the clock and sets freshState_, so that the next advance also counts events lying exactly
 * at the start.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

void Animator::awake() {
    if (controller && !controller->states.empty())
        enter(controller->states.front().name);
    if (!gameObject().inTemplate())
        scene().system<AnimationSystem>();
}

void Animator::setBool(const std::string& parameter, bool value) {
    parameters_[parameter] = value;
}

bool Animator::getBool(const std::string& parameter) const {
    auto it = parameters_.find(parameter);
    // A parameter that was never set reads as false, so a transition waiting for false can be
    // taken on the first advance.
    return it != parameters_.end() && it->second;
}

const AnimatorController::State* Animator::findState(const std::string& name) const {
    if (!controller)
        return nullptr;
    for (const auto& state : controller->states) {
        if (state.name == name)
            return &state;
    }
    return nullptr;
}

void Animator::enter(const std::string& name) {
    state_ = name;
    stateTime_ = 0.0f;
    stateSeconds_ = 0.0f;
    freshState_ = true;
}

void Animator::fireEvents(const AnimationClip& clip, float from, float to, bool first) {
    if (clip.events.empty())
        return;
    // The floor keeps the divisions below finite for a clip of zero length.
    const float length = std::max(clip.length, 1e-6f);
    if (!clip.loop) {
        for (const auto& event : clip.events) {
            if ((first ? event.time >= from : event.time > from) && event.time <= to &&
                event.action)
                event.action(gameObject());
        }
        return;
    }
    // A long frame may cover more than one lap: each lap in (from, to] fires its events.
    const int firstLap = static_cast<int>(std::floor(from / length));
    const int lastLap = static_cast<int>(std::floor(to / length));
    // With a length of 2 and an event at 0.5, a frame from 1.5 to 4.6 covers laps 0 to 2: the
    // times are 0.5, 2.5 and 4.5, and the last two fire.
    for (int lap = firstLap; lap <= lastLap; ++lap) {
        for (const auto& event : clip.events) {
            const float at = static_cast<float>(lap) * length + event.time;
            if ((first ? at >= from : at > from) && at <= to && event.action)
                event.action(gameObject());
        }
    }
}

void Animator::advance(float seconds) {
    if (!controller)
        return;
    for (const auto& transition : controller->transitions) {
        if (!transition.from.empty() && transition.from != state_)
            continue;
        // Without this skip, a transition from any state would enter its own target again on each
        // frame and hold the clock at zero.
        if (transition.to == state_)
            continue;
        if (getBool(transition.parameter) != transition.value)
            continue;
        // The first match in list order wins. A target that names no state leaves the object
        // unposed until another transition leads out.
        enter(transition.to);
        break;
    }
    const AnimatorController::State* state = findState(state_);
    if (!state)
        return;
    const float before = stateSeconds_;
    stateSeconds_ += seconds;
    const bool first = freshState_;
    freshState_ = false;
    const float length = std::max(state->clip.length, 1e-6f);
    stateTime_ = stateSeconds_ / length;
    // A loop keeps the fraction: 2.5 s into a 2 s clip gives 1.25, so t is 0.25. Other clips stay
    // at 1.
    float t = state->clip.loop ? stateTime_ - static_cast<float>(static_cast<int>(stateTime_))
                               : std::min(stateTime_, 1.0f);
    if (state->clip.pose)
        state->clip.pose(gameObject(), t);
    const float endOfPlay = state->clip.loop ? stateSeconds_ : std::min(stateSeconds_, length);
    const float startOfFrame = state->clip.loop ? before : std::min(before, length);
    // Once a clip that doesn't loop is held at its end, both bounds equal its length and nothing
    // fires. A first advance of zero seconds still fires events at 0.
    if (first || endOfPlay > startOfFrame)
        fireEvents(state->clip, startOfFrame, endOfPlay, first);
}

void AnimationSystem::animate(double deltaTime) {
    const float seconds = static_cast<float>(deltaTime);
    for (Animator* animator : scene_->findObjectsOfType<Animator>()) {
        if (animator->enabled())
            animator->advance(seconds);
    }
    for (ParticleSystem* particles : scene_->findObjectsOfType<ParticleSystem>()) {
        if (particles->enabled())
            particles->advance(seconds);
    }
}

}  // namespace engine
