#pragma once
// A slider's value beside its name, for the settings screen's volumes: "Music 70%". It follows
// the slider every frame, as the slider moves, and stores nothing.

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace volandra {

class ValorSlider : public engine::Component {
  public:
    engine::Slider* slider = nullptr;
    engine::Text* etiqueta = nullptr;
    /// The name before the value.
    std::string nombre;

    void update() override;
    void onCopied(const engine::CopyMap& map) override;

    /// `nombre` and `valor` (0 to 1) as a whole percentage, rounded.
    static std::string Texto(const std::string& nombre, float valor);
};

}  // namespace volandra
