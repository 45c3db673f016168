#include "engine/core/Template.h"

#include "engine/core/GameObject.h"

namespace engine {

Template::Template(Scene& scene, std::string name)
    : name_(name), root_(std::make_unique<GameObject>(scene, std::move(name), this)) {}

Template::~Template() {
    // Deepest objects were made last; free them first so no child outlives its parent's pointers.
    while (!objects_.empty())
        objects_.pop_back();
    root_.reset();
}

}  // namespace engine
