#pragma once
// The match camera's pose for the screen's shape. On screens as tall as the phone's 9:16 or wider
// the camera stands where the scene put it. On taller ones (to 9:20) the table's width decides
// the view and would leave a dark band above it, so the camera climbs round the point it looks
// at, up to elevacionExtra degrees more at 9:20, looking down more steeply: the table's length
// then fills the height the width leaves. The field of view is still the FieldOfViewFit's on the
// same object (added after this component), which is told each new pose.
//
// The pose is chosen again when the screen changes shape, but not once the camera has begun its
// end-of-match move (the animator's "finPartida"); that move starts from posicionEncuadre().

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace volandra {

class EncuadreMesa : public engine::Component {
  public:
    /// The pose the scene gives, for screens of 9:16 and wider: the camera's position and the
    /// point it looks at, world units.
    engine::Vec3 posicion{0.0f};
    engine::Vec3 mira{0.0f};
    /// Degrees the camera climbs round `mira` on a 9:20 screen (and taller); less in between. At
    /// 25 the table fills about 0.68 of the height above the banner on 9:20, against 0.47 from
    /// the 9:16 pose, and its figures still show their fronts.
    float elevacionExtra = 25.0f;

    /// Width over height where the climb starts, and where it is whole.
    static constexpr float kAspectoSinSubida = 9.0f / 16.0f;
    static constexpr float kAspectoSubidaEntera = 9.0f / 20.0f;

    /// Its pose is set by the scene after it is made: the first framing waits for start().
    void start() override;
    void update() override;

    /// The camera's position for a screen of width over height `aspecto`.
    engine::Vec3 posicionPara(float aspecto) const;
    /// The pose in force: where the end-of-match move starts.
    engine::Vec3 posicionEncuadre() const { return actual_; }

  private:
    /// Puts the camera at the pose for the scene's screen and tells the field-of-view fit.
    void encuadra();

    engine::Vec3 actual_{0.0f};
    /// The screen shape of the pose in force; negative before the first.
    float aspecto_ = -1.0f;
};

}  // namespace volandra
