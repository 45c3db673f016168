#pragma once
// The named physics layers of a scene (at most 32) and masks built from their names.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

class Layers {
  public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    /// Objects on this layer are left out of ray casts that do not name their layers (the
    /// physics' default mask); their colliders still collide as the matrix says.
    static constexpr int kIgnoreRaycast = 2;

    Layers() {
        names_[kDefault] = "Default";
        names_[kIgnoreRaycast] = "Ignore Raycast";
    }

    /// Gives `name` to layer `index` (0..31). Returns false when out of range.
    bool define(int index, std::string name);
    /// The layer called `name`, or -1.
    int index(std::string_view name) const;
    /// The name of layer `index`, or "" when it has none.
    const std::string& name(int index) const;
    /// Mask of the named layers; unknown names add nothing.
    LayerMask mask(std::initializer_list<std::string_view> names) const;
    static LayerMask bit(int index) { return index >= 0 && index < kCount ? (1u << index) : 0u; }

  private:
    std::array<std::string, kCount> names_;
};

}  // namespace engine
