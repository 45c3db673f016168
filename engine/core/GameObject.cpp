/*
 * Builds an object, takes in its components and answers questions about its place in the
 * hierarchy. Parent and child links live in the transforms, so both searches walk those and step
 * back to the objects.
 */
#include "engine/core/GameObject.h"

#include <limits>

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name, Template* owningTemplate)
    : scene_(&scene),
      name_(std::move(name)),
      destroyAt_(std::numeric_limits<double>::infinity()),
      owningTemplate_(owningTemplate),
      transform_(*this) {}

GameObject::~GameObject() {
    // Components go newest first, as they may rely on the ones added before them.
    while (!components_.empty())
        components_.pop_back();
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        const GameObject& object = t->gameObject();
        if (!object.activeSelf_ || object.destroyed_)
            return false;
    }
    return true;
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (Transform* child : transform_.children()) {
        if (child->gameObject().name() == name)
            return &child->gameObject();
    }
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    // Owner and storage come before the scene is told, so code run from there can already use
    // gameObject() and getComponent().
    component->gameObject_ = this;
    // Stays valid when components_ grows, since only the owning pointers move.
    Component& added = *component;
    components_.push_back(std::move(component));
    scene_->componentAttached(added);
}

}  // namespace engine
