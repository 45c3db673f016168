#pragma once
// A replay: what decides a match, so that playing it again is the same match. The seed, the
// difficulty, the frame time, the screen, the game's simulation version and the player's input
// frame by frame (the pointer going down at a point, moving, going up; the back key; the focus).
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
#include "engine/input/Input.h"

namespace engine {

struct ReplayEvent {
    enum class Kind : std::uint8_t { Press, Move, Release, BackDown, BackUp, FocusOn, FocusOff };
    /// The frame it happened on, counted from 1 for the first frame recorded.
    std::uint32_t frame = 1;
    Kind kind = Kind::Press;
    Vec2 position{0.0f};  // Press and Move only
    bool operator==(const ReplayEvent&) const = default;
};

struct Replay {
    static constexpr std::uint16_t kFormatVersion = volandra::ReplayHeader::kFormatVersion;
    std::uint32_t simulationVersion = 0;
    std::uint64_t seed = 0;
    std::int32_t difficulty = 0;
    double frameSeconds = 1.0 / 60.0;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    /// Frames recorded; every event lies in 1..frames.
    std::uint32_t frames = 0;
    /// In the order they were applied within and across frames.
    std::vector<ReplayEvent> events;
    bool operator==(const Replay&) const = default;
};

/// A replay that does not parse: the message says what is wrong and where.
class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// What a reader accepts: its game's simulation version and the longest match its rules
/// allow, in seconds of frames (frames × frame time).
struct ReplayLimits {
    std::uint32_t simulationVersion = 0;
    double longestSeconds = 0.0;
};

/// The replay's bytes.
std::string encode(const Replay& replay);
/// The replay in `bytes`; throws ReplayError on a wrong magic or version, a truncated file,
/// bytes after the end, an unknown event, events out of order (a press while pressed, a release
/// with none, a frame past the last), a position not finite or off the screen, a frame time or
/// a screen out of range, or a match longer than `limits` allow.
Replay parse(const std::string& bytes, const ReplayLimits& limits);

/// Records the input that `inner` gives, frame by frame, into a replay.
class ReplayRecorder : public InputSource {
  public:
    ReplayRecorder(std::shared_ptr<InputSource> inner, Replay header);
    void poll(Input& input, Scene& scene) override;
    /// The replay so far: the header given and every frame polled.
    const Replay& replay() const { return replay_; }

  private:
    void add(ReplayEvent::Kind kind, Vec2 position = Vec2(0.0f));

    std::shared_ptr<InputSource> inner_;
    Replay replay_;
    // The input as the last frame left it, after its poll.
    Vec2 position_{0.0f};
    bool held_ = false;
    bool backHeld_ = false;
    bool focus_ = true;
};

/// Feeds a replay's events on the frames they were recorded on.
class ReplayInputSource : public InputSource {
  public:
    explicit ReplayInputSource(Replay replay) : replay_(std::move(replay)) {}
    void poll(Input& input, Scene& scene) override;
    /// Frames polled so far.
    std::uint32_t frame() const { return frame_; }

  private:
    Replay replay_;
    std::size_t next_ = 0;
    std::uint32_t frame_ = 0;
};

}  // namespace engine
