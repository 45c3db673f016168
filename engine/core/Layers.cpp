/*
 * Keeps layer names in a fixed table indexed by layer number, and builds masks from them.
 */
#include "engine/core/Layers.h"

namespace engine {

bool Layers::define(int index, std::string name) {
    if (index < 0 || index >= kCount)
        return false;
    names_[index] = std::move(name);
    return true;
}

// The lowest match wins when layers share a name; an empty name gives -1.
int Layers::index(std::string_view name) const {
    for (int i = 0; i < kCount; ++i) {
        if (!names_[i].empty() && names_[i] == name)
            return i;
    }
    return -1;
}

const std::string& Layers::name(int index) const {
    static const std::string none;
    return index >= 0 && index < kCount ? names_[index] : none;
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) const {
    // bit() turns the -1 of an unknown name into 0. "Default" and "Ignore Raycast" give 1 | 4 = 5.
    LayerMask result = 0;
    for (std::string_view name : names)
        result |= bit(index(name));
    return result;
}

}  // namespace engine
