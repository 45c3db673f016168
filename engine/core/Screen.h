#pragma once
// The screen (or window) in pixels, origin at the bottom left. The headless runner's screen is
// 1080 x 1920 unless told otherwise; the window updates it on every resize.

namespace engine {

struct Screen {
    int width = 1080;
    int height = 1920;
    /// Pixels per inch, for sizes that must look the same on every screen.
    float dpi = 160.0f;
};

}  // namespace engine
