#pragma once
// The screen (or window) in pixels, origin at the bottom left. The headless runner's screen is
// 1080 x 1920 unless told otherwise; the window updates it on every resize.

namespace engine {

/// Pixels at each edge of the screen that a camera's cut-out, rounded corners or the system's
/// bars may cover: controls anchored to the screen keep inside them (Widget::applyAnchor).
struct SafeAreaInsets {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
};

struct Screen {
    /// Dots per inch at which a density-independent pixel (dp) is one pixel, as on phones.
    static constexpr float kBaselineDpi = 160.0f;

    int width = 1080;
    int height = 1920;
    /// Pixels per inch, for sizes that must look the same on every screen.
    float dpi = kBaselineDpi;
    /// Set by the platform where it knows them (a phone's browser); none elsewhere.
    SafeAreaInsets safeArea;
    /// Asked by the game while the player watches without touching (a match): the platform
    /// keeps the display from dimming while it is set and the application has the focus.
    bool keepAwake = false;

    /// Pixels per density-independent pixel (1 for an unknown density).
    float pixelsPerDp() const { return dpi > 0.0f ? dpi / kBaselineDpi : 1.0f; }
};

}  // namespace engine
