#pragma once
// The lesson's finger: a round mark on the overlay where the scripted touch is, so that the
// captions have something to follow. It stays hidden until the virtual press, pops in at the
// press, follows the slide along the table while the touch is held, and at the release grows
// and fades away, as a lifted fingertip would. It only reads the lesson's state
// (DemoGeneradorAtacantes, found by type); the lesson does not know it is there.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Image;
}

namespace volandra {

class DemoGeneradorAtacantes;

class MarcaDedo : public engine::Component {
  public:
    /// The mark: the round image on this object; found before the first frame.
    engine::Image* imagen = nullptr;
    /// Diameter of the mark while held, overlay pixels (of the canvas's reference size).
    float diametro = 120.0f;
    /// Where the touch rests on the table relative to the striker, world units: beside it on
    /// the field, so that the finger never hides the striker or its ball, and its slide along z
    /// reads as the sideways move the caption asks for.
    engine::Vec3 desplazamiento{0.0f, 0.0f, 0.13f};
    /// Seconds of the pop at the press and of the fade at the release.
    static constexpr float kSegundosPulsar = 0.2f;
    static constexpr float kSegundosLevantar = 0.5f;

    void start() override;
    void update() override;

    /// How the mark looks, by the lesson's step.
    enum class Fase { Oculta, Pulsada, Levantada };
    Fase fase() const { return fase_; }

  private:
    /// The table point under the virtual touch now, world units.
    engine::Vec3 puntoToque(const DemoGeneradorAtacantes& demo) const;

    Fase fase_ = Fase::Oculta;
    /// Game time in the current phase, seconds.
    float enFase_ = 0.0f;
    engine::Vec3 ultimoPunto_{0.0f};
};

}  // namespace volandra
