#pragma once
// An object of a scene: a name, a tag, a physics layer, an active flag, a Transform and the
// components attached to it. Objects are owned by their Scene (or by a Template while they are
// part of one) and are only ever made through it.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject {
  public:
    GameObject(Scene& scene, std::string name, class Template* owningTemplate);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    /// One of the scene's layers, 0 to Layers::kCount - 1 (another number is a bug).
    void setLayer(int layer) {
        VOLANDRA_ASSERT(layer >= 0 && layer < Layers::kCount, "a layer out of range");
        layer_ = layer;
    }

    /// Its own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active, and not destroyed.
    bool activeInHierarchy() const;
    void setActive(bool active) { activeSelf_ = active; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    /// Whether destroyNow() has been called on it or on a parent: it is gone for lookups,
    /// updates and contacts at once; its memory goes at the end of the frame.
    bool destroyed() const { return destroyed_; }
    /// Whether it goes at the end of this frame (destroy(), destroyNow(), or a delay that ran
    /// out). Contacts are not delivered to it any more; lookups and updates still see it.
    bool markedForDestruction() const { return destroyed_ || pendingDestroy_; }
    /// Whether it is part of a template (kept outside the running world).
    bool inTemplate() const { return owningTemplate_ != nullptr; }
    class Template* owningTemplate() const {
        return owningTemplate_;
    }
    /// Kept when another scene is loaded (only meaningful on a root object).
    bool survivesSceneLoad() const { return survives_; }

    /// Creates a component of type T; its awake() runs at once unless the object is part of a
    /// template.
    template <typename T, typename... Args>
    T& addComponent(Args&&... args);

    template <typename T>
    T* getComponent() const;
    template <typename T>
    std::vector<T*> getComponents() const;
    /// The first T on this object or its children (depth first), active ones only unless
    /// `includeInactive`.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// The same into `out` (cleared first), whose storage a caller that looks every frame
    /// keeps.
    template <typename T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        collectInChildren(out, includeInactive, false);
    }
    /// The first T on this object or one of its parents.
    template <typename T>
    T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// The child called `name` (direct children only), or nullptr.
    GameObject* findChild(std::string_view name) const;

  private:
    friend class Scene;
    void attach(std::unique_ptr<Component> component);
    template <typename T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool survives_ = false;
    /// Game clock at which a delayed destroy() runs out; infinity when none is due.
    double destroyAt_;
    class Template* owningTemplate_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T, typename... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    if constexpr (std::is_copy_constructible_v<T>) {
        component->cloner_ = [](const Component& original) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(original));
        };
    }
    attach(std::move(component));
    return ref;
}

template <typename T>
T* GameObject::getComponent() const {
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get()))
            return typed;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get()))
            found.push_back(typed);
    }
    return found;
}

template <typename T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive,
                                   bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy())
        return;
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            out.push_back(typed);
            if (firstOnly)
                return;
        }
    }
    for (Transform* child : transform_.children()) {
        child->gameObject().collectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty())
            return;
    }
}

template <typename T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    std::vector<T*> found;
    collectInChildren(found, includeInactive, true);
    return found.empty() ? nullptr : found.front();
}

template <typename T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    collectInChildren(found, includeInactive, false);
    return found;
}

template <typename T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (T* found = t->gameObject().getComponent<T>())
            return found;
    }
    return nullptr;
}

template <typename T>
T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}

}  // namespace engine
