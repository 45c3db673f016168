/*
 * Records and looks up copies by the original's address, with objects and components in separate
 * tables.
 */
#include "engine/core/CopyMap.h"

#include "engine/core/GameObject.h"

namespace engine {

void CopyMap::add(const GameObject& original, GameObject& copy) {
    objects_[&original] = &copy;
}

void CopyMap::add(const Component& original, Component& copy) {
    components_[&original] = &copy;
}

GameObject* CopyMap::operator()(GameObject* original) const {
    if (!original)
        return nullptr;
    auto it = objects_.find(original);
    return it == objects_.end() ? original : it->second;
}

Transform* CopyMap::operator()(Transform* original) const {
    if (!original)
        return nullptr;
    // Transforms have no table: the owner is mapped and its transform taken, so one outside the
    // hierarchy comes back as itself.
    return &(*this)(&original->gameObject())->transform();
}

}  // namespace engine
