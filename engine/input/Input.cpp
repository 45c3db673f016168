/*
 * Turns a source's press, move and release calls into edges that last one frame and held state
 * that lasts until let go. Each frame readInput clears the edges and mouse deltas and then polls
 * the source, so what the source reports in that poll belongs to the new frame. Losing the focus
 * empties the held state outside that cycle.
 */
#include "engine/input/Input.h"

namespace engine {

float Input::getAxis(const std::string& name) const {
    if (frameHeld_)
        return 0.0f;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::setAxesFromKeys() {
    const auto held = [this](Key a, Key b) { return getKey(a) || getKey(b); };
    axes_["Horizontal"] =
        static_cast<float>(held(Key::Right, Key::D)) - static_cast<float>(held(Key::Left, Key::A));
    axes_["Vertical"] =
        static_cast<float>(held(Key::Up, Key::W)) - static_cast<float>(held(Key::Down, Key::S));
}

void Input::readInput() {
    // Edges last one frame; held state and position carry over. A capture ends with the frame
    // of its release.
    capturedLastFrame_ = captured_;
    if (!held_)
        captured_ = false;
    frameHeld_ = false;
    down_ = up_ = false;
    secondaryDown_ = secondaryUp_ = false;
    keysDown_.clear();
    typed_.clear();
    axes_["Mouse X"] = 0.0f;
    axes_["Mouse Y"] = 0.0f;
    if (source_)
        source_->poll(*this, *scene_);
}

void Input::dropPresses() {
    held_ = down_ = up_ = false;
    captured_ = false;
    secondaryHeld_ = secondaryDown_ = secondaryUp_ = false;
    keysHeld_.clear();
    keysDown_.clear();
    // Recomputed from the emptied key set, so both key axes fall to 0 instead of keeping their
    // last value.
    setAxesFromKeys();
}

void Input::applicationFocusChanged(bool hasFocus) {
    if (!hasFocus)
        dropPresses();
}

void Input::pressPointer(Vec2 position) {
    position_ = position;
    if (!held_)
        down_ = true;
    held_ = true;
}

void Input::movePointer(Vec2 position) {
    // Moves add up within a frame: from x 100, moves to 110 and then 130 give 1.0 + 2.0 = 3.0.
    axes_["Mouse X"] += (position.x - position_.x) * 0.1f;
    axes_["Mouse Y"] += (position.y - position_.y) * 0.1f;
    position_ = position;
}

void Input::releasePointer() {
    // After dropPresses a late release finds nothing held and makes no edge.
    if (held_)
        up_ = true;
    held_ = false;
}

void Input::pressSecondary() {
    if (!secondaryHeld_)
        secondaryDown_ = true;
    secondaryHeld_ = true;
}

void Input::releaseSecondary() {
    if (secondaryHeld_)
        secondaryUp_ = true;
    secondaryHeld_ = false;
}

void Input::pressKey(Key key) {
    if (!keysHeld_.count(key))
        keysDown_.insert(key);
    keysHeld_.insert(key);
}

void Input::releaseKey(Key key) {
    keysHeld_.erase(key);
}

}  // namespace engine
