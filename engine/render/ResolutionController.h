#pragma once
// How many of the screen's pixels the 3D scene is drawn at: a fraction of each side (1: the
// full screen), chosen once per window of frames from the real frame times. The HUD and text are
// always drawn at the full resolution; only the world's pass goes to a smaller target, scaled up
// (engine::SceneTarget).
//
// Automatic: when the median frame time of a window stays over the budget, the scene steps
// down one level; when it stays under the budget's headroom for `climbWait` windows, it tries one
// level up. A climb that must be taken back within `failedWithin` windows doubles the wait
// before the next try (up to `longestWait`), and one that holds resets it: a level that cannot
// hold its frame time is tried again ever more rarely, so the scale does not swing back and
// forth. A median, not a mean, so that one slow frame (a scene load, a shader built on first
// use) moves nothing. A fixed setting never changes.
//
// A pure function of the frame times it is told: the same series gives the same scales.

#include <array>
#include <optional>
#include <string>

namespace engine {

/// The `render.scale` setting: "auto", or a fixed fraction of each side from 0.5 to 1.
struct ResolutionSetting {
    bool automatic = true;
    /// The fixed fraction, when not automatic.
    float fixed = 1.0f;

    /// "auto", or a decimal number from 0.5 to 1; empty when `text` is neither.
    static std::optional<ResolutionSetting> parse(const std::string& text);
    /// The setting as parse() reads it ("auto", "0.75").
    std::string text() const;
};

/// How the automatic resolution judges the frame times.
struct ResolutionTuning {
    /// Real seconds a frame may take: a little under the 30 frames a second that a match must
    /// keep, so that the chosen level keeps it with a margin.
    double budgetSeconds = 1.0 / 36.0;
    /// A climb is tried only while the median is under this fraction of the budget: a level
    /// up draws up to 1.4 times the pixels.
    double headroom = 0.7;
    /// Frames judged together: `window`, or fewer once they add up to `windowSeconds` (slow
    /// frames are judged as soon), but never fewer than `fewestFrames`.
    int window = 30;
    double windowSeconds = 0.5;
    int fewestFrames = 8;
    /// Windows of headroom before the first try of a level up, and the most it grows to.
    int climbWait = 2;
    int longestWait = 64;
    /// A climb taken back within this many windows failed.
    int failedWithin = 3;
};

class ResolutionController {
  public:
    /// The automatic levels, largest first: each about a third fewer pixels than the one before
    /// it. The last is the smallest a fixed setting may ask for too.
    static constexpr std::array<float, 5> kLevels{1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
    static constexpr float kSmallest = 0.5f;

    explicit ResolutionController(ResolutionSetting setting = {}, ResolutionTuning tuning = {});

    /// Hears the real seconds of one frame (from the start of the one before to the start of
    /// this one); returns the scale for the frames that follow.
    float frameTook(double seconds);
    /// The fraction of each side the scene is drawn at.
    float scale() const;
    /// Times the scale changed so far.
    int changes() const { return changes_; }
    const ResolutionSetting& setting() const { return setting_; }

  private:
    /// Room for the longest window a tuning may ask for.
    static constexpr int kMaxWindow = 240;

    void judge(double median);
    void moveTo(int level);

    ResolutionSetting setting_;
    ResolutionTuning tuning_;
    std::array<double, kMaxWindow> times_{};
    int heard_ = 0;
    /// Seconds of the frames heard in this window.
    double heardSeconds_ = 0.0;
    /// Index into kLevels.
    int level_ = 0;
    int changes_ = 0;
    /// Windows in a row with headroom, and the windows of headroom the next climb waits for.
    int roomyWindows_ = 0;
    int wait_ = 0;
    /// Windows judged since the last climb; negative when the last change was a step down.
    int sinceClimb_ = -1;
};

}  // namespace engine
