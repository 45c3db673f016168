#pragma once
// Frames a set of world points on a screen of any shape by choosing the vertical field of view
// of the Camera on the same object: the narrowest view, from the pose the camera had when this
// component was made, that shows every point inside the screen less its margins. A tall screen
// then widens the view until the scene's width fits; a wide one until its depth does. Bands kept
// clear at the bottom and top (an advert banner, the score) are in density-independent pixels,
// so that they match controls drawn at the display's density.
//
// The pose is taken once (or given anew, setFramingPose): a camera that moves later (an
// end-of-match move) keeps the field of view of its framing pose instead of undoing its own move.
// The view is worked out again each frame, so a resized window is framed anew.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct Screen;

class FieldOfViewFit : public Component {
  public:
    /// World points that must be on screen.
    std::vector<Vec3> points;
    /// Bands along the bottom and top edges kept clear of the points, density-independent
    /// pixels (one pixel at 160 dots per inch).
    float bottomMarginDp = 0.0f;
    float topMarginDp = 0.0f;
    /// Share of the screen's width left free at each side, 0..0.5.
    float sideMargin = 0.0f;
    /// Bounds of the chosen vertical field of view, degrees.
    float minFieldOfView = 20.0f;
    float maxFieldOfView = 110.0f;

    void awake() override;
    void start() override { fit(); }
    void update() override { fit(); }

    /// The vertical field of view, degrees, that frames `points` from the framing pose on
    /// `screen` (maxFieldOfView when no view can keep them out of the margins).
    float fieldOfViewFor(const Screen& screen) const;
    /// Sets the camera's field of view for the scene's current screen.
    void fit();
    /// Frames from this pose from now on (a camera placed anew for another shape of screen).
    void setFramingPose(Vec3 position, Quat rotation) {
        position_ = position;
        rotation_ = rotation;
    }

  private:
    Vec3 position_{0.0f};
    Quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
