#pragma once
// Flies its object (normally the main camera) through the scene with the mouse and keyboard:
// while the secondary mouse button is held, "Mouse X" turns it about the vertical (yaw,
// unlimited) and "Mouse Y" tilts it (pitch, kept within ±89.5°), with roll always reset; the
// "Vertical" and "Horizontal" axes fly it forwards and sideways along its own axes, at
// speedNormal, or speedFast while Left Shift is held, scaled by the frame's game time. The
// forward move is applied before the sideways one, each with the rotation of that moment.
// A body on its object has its rotation frozen, so that the physics never turns it.
//
// rotY starts at 0, not at the object's own pitch: the first look levels the view.

#include "engine/core/Component.h"

namespace volandra {

class FreeflightCamera : public engine::Component {
  public:
    /// Flying speeds, units per second.
    float speedNormal = 10.0f;
    float speedFast = 50.0f;
    /// Degrees of yaw per unit of "Mouse X", and of pitch per unit of "Mouse Y".
    float mouseSensitivityX = 5.0f;
    float mouseSensitivityY = 5.0f;
    /// Accumulated pitch, degrees, within [−kPitchLimit, kPitchLimit] (positive looks up).
    float rotY = 0.0f;

    static constexpr float kPitchLimit = 89.5f;

    void start() override;
    void update() override;
};

}  // namespace volandra
