#pragma once
// A replay: what decides a match, so that playing it again is the same match. The seed, the
// difficulty, every frame's time, the clock and the screen the match began with, the game's
// simulation version and the player's input frame by frame (the pointer going down at a point,
// moving, going up; a press the interface took; the back key; the focus; the screen changing).
// The format is docs/REPLAY.md's; encode() writes it and parse() is its only reader.
//
// ReplayRecorder sits between the input and the source that feeds it (the window's events, a
// script, the built-in player) and notes, after each frame's poll, how the input changed.
// ReplayInputSource feeds a replay's events back at that same point of the frame, so the game
// sees the very input the recorded frames saw.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ReplayHeader.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"

namespace engine {

/// What of the screen play reads: its size in pixels, its density (the match's framing keeps
/// clear bands in density-independent pixels) and its safe area.
struct ReplayScreen {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    float dpi = Screen::kBaselineDpi;
    float top = 0.0f, right = 0.0f, bottom = 0.0f, left = 0.0f;
    bool operator==(const ReplayScreen&) const = default;

    /// `screen`'s fields (a size beyond 65535 pixels is cut there).
    static ReplayScreen of(const Screen& screen);
    void applyTo(Screen& screen) const;
};

struct ReplayEvent {
    /// Capture: the user interface took the press under way (it landed on a control, perhaps
    /// one that only the recorded program had, such as an advert), so the game saw none of it.
    enum class Kind : std::uint8_t {
        Press,
        Move,
        Release,
        BackDown,
        BackUp,
        FocusOn,
        FocusOff,
        Screen,
        Capture
    };
    /// The frame it happened on, counted from 1 for the first frame recorded; 0 for the input
    /// as it stood before the first frame (a press, a captured press, a back key held from
    /// before the match, where the pointer was, no focus), which a player sets before it runs
    /// the first frame.
    std::uint32_t frame = 1;
    Kind kind = Kind::Press;
    Vec2 position{0.0f};    // Press and Move only
    ReplayScreen screen{};  // Screen only: the screen from this frame on
    bool operator==(const ReplayEvent&) const = default;
};

/// Frames of one length: `frames` frames of `steps` × the replay's frameSeconds each.
struct FrameRun {
    std::uint32_t frames = 0;
    std::uint32_t steps = 1;
    bool operator==(const FrameRun&) const = default;
};

/// The real time of a frame of `steps` steps of `stepSeconds`: the one product the recording
/// program runs and a replay's player runs again.
inline double frameSecondsOf(std::uint32_t steps, double stepSeconds) {
    return static_cast<double>(steps) * stepSeconds;
}

struct Replay {
    static constexpr std::uint16_t kFormatVersion = volandra::ReplayHeader::kFormatVersion;
    std::uint32_t simulationVersion = 0;
    std::uint64_t seed = 0;
    std::int32_t difficulty = 0;
    /// Every frame's real time with no frameRuns; else the step they count in.
    double frameSeconds = 1.0 / 60.0;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    /// Frames recorded; every event lies in 1..frames.
    std::uint32_t frames = 0;
    /// In the order they were applied within and across frames.
    std::vector<ReplayEvent> events;
    // Version 2.
    /// The scene's clock before the first frame, seconds of game time: a match begun after
    /// others in one run starts where they left it, and routines wait until a time on it.
    double startSeconds = 0.0;
    /// The screen's density and safe area on the first frame (its size is the head's).
    float dpi = Screen::kBaselineDpi;
    float safeTop = 0.0f, safeRight = 0.0f, safeBottom = 0.0f, safeLeft = 0.0f;
    /// The frames' real times, in order, covering every frame; empty when every frame is
    /// frameSeconds long (the only form of version 1).
    std::vector<FrameRun> frameRuns;
    bool operator==(const Replay&) const = default;

    ReplayScreen firstScreen() const;
    void setFirstScreen(const ReplayScreen& screen);
    /// The real time of every frame, in order (frameSeconds each with no runs).
    std::vector<double> frameTimes() const;
};

/// A replay that does not parse: the message says what is wrong and where.
class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// What a reader accepts: its game's simulation version and the longest match its rules
/// allow, in seconds of frames (the frames' times added up).
struct ReplayLimits {
    std::uint32_t simulationVersion = 0;
    double longestSeconds = 0.0;
};

/// The replay's bytes.
std::string encode(const Replay& replay);
/// The replay in `bytes`; throws ReplayError on a wrong magic or version, a truncated file,
/// bytes after the end, an unknown event, events out of order (a press while pressed, a release
/// with none, a capture with no press, a frame past the last), a position not finite or off the
/// screen, a frame time, a clock or a screen out of range, frame times that do not cover the
/// frames, or a match longer than `limits` allow.
Replay parse(const std::string& bytes, const ReplayLimits& limits);

/// Records the input that `inner` gives, frame by frame, into a replay: the input as it stood
/// when the recording began, then each frame's real time (the scene's unscaled frame time,
/// which must be a whole number of the replay's steps), the screen when it changes, and how the
/// input changed over the frame's poll. A press the user interface took is noted on its frame
/// (the next poll sees it).
class ReplayRecorder : public InputSource {
  public:
    /// Records from the first poll on into a replay with `header`'s fields (its frames, frame
    /// runs and events are the recorder's).
    ReplayRecorder(std::shared_ptr<InputSource> inner, Replay header);
    /// Passes the input on and records nothing until begin().
    explicit ReplayRecorder(std::shared_ptr<InputSource> inner);
    /// Records from the next poll on, afresh, into a replay with `header`'s fields; `input` and
    /// `scene`, when given, as they stand between two frames, are the replay's frame 0.
    void begin(Replay header, const Input* input = nullptr, const Scene* scene = nullptr);
    /// Records nothing more; the replay stays as it is.
    void stop() { recording_ = false; }
    bool recording() const { return recording_; }
    void poll(Input& input, Scene& scene) override;
    /// The replay so far: the header given and every frame polled.
    const Replay& replay() const { return replay_; }
    /// Why the replay does not stand for the frames played (a frame time that is no whole
    /// number of its steps); empty when it does.
    const std::string& fault() const { return fault_; }

  private:
    void add(ReplayEvent::Kind kind, Vec2 position = Vec2(0.0f));
    void noteFrameTime(double seconds);

    std::shared_ptr<InputSource> inner_;
    bool recording_ = false;
    Replay replay_;
    std::string fault_;
    // The replay's input as the last frame left it, after its poll: what a player of the
    // replay would have (a press held from before the recording is not in it).
    Vec2 position_{0.0f};
    bool held_ = false;
    bool backHeld_ = false;
    bool focus_ = true;
    ReplayScreen screen_;
    /// The last frame a press was recorded on, and whether its capture is noted.
    std::uint32_t pressFrame_ = 0;
    bool captureNoted_ = false;
};

/// Feeds a replay's events on the frames they were recorded on.
class ReplayInputSource : public InputSource {
  public:
    explicit ReplayInputSource(Replay replay) : replay_(std::move(replay)) {}
    /// Sets the input as it stood before the first frame (the replay's frame 0); called once,
    /// before that frame runs.
    void start(Input& input, Scene& scene);
    void poll(Input& input, Scene& scene) override;
    /// Frames polled so far.
    std::uint32_t frame() const { return frame_; }

  private:
    void apply(const ReplayEvent& event, Input& input, Scene& scene);

    Replay replay_;
    std::size_t next_ = 0;
    std::uint32_t frame_ = 0;
};

}  // namespace engine
