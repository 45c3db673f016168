#pragma once
// While a hierarchy is copied: which copy stands for which original, so that a component's
// references into the copied hierarchy can be re-pointed at the copies (Component::onCopied).
// A pointer to something outside the copied hierarchy maps to itself.

#include <type_traits>
#include <unordered_map>

namespace engine {

class GameObject;
class Component;
class Transform;

class CopyMap {
  public:
    void add(const GameObject& original, GameObject& copy);
    void add(const Component& original, Component& copy);

    GameObject* operator()(GameObject* original) const;
    Transform* operator()(Transform* original) const;
    template <typename T>
    requires std::is_base_of_v<Component, T> T* operator()(T* original) const {
        if (!original)
            return nullptr;
        auto it = components_.find(original);
        return it == components_.end() ? original : static_cast<T*>(it->second);
    }

  private:
    std::unordered_map<const GameObject*, GameObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

}  // namespace engine
