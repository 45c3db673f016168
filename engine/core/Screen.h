#pragma once
// The screen (or window) in pixels, origin at the bottom left. The headless runner's screen is
// 1080 x 1920 unless told otherwise; the window updates it on every resize.

namespace engine {

struct Screen {
    /// Dots per inch at which a density-independent pixel (dp) is one pixel, as on phones.
    static constexpr float kBaselineDpi = 160.0f;

    int width = 1080;
    int height = 1920;
    /// Pixels per inch, for sizes that must look the same on every screen.
    float dpi = kBaselineDpi;

    /// Pixels per density-independent pixel (1 for an unknown density).
    float pixelsPerDp() const { return dpi > 0.0f ? dpi / kBaselineDpi : 1.0f; }
};

}  // namespace engine
