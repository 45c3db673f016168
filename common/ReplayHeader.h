#pragma once
// The fixed head of a replay file (docs/REPLAY.md): magic, format version, simulation version,
// seed, difficulty, frame time, screen and frames, 38 bytes, little-endian. The one definition
// of that layout: the engine's replay reader and writer (engine/input/Replay) read and write the
// head through here, and the score server, which does not link the engine, reads a sent replay's
// difficulty here before any verifier plays it.
//
// Standard library only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace volandra {

struct ReplayHeader {
    /// The version written; every version from kOldestFormatVersion on is read (version 2 adds
    /// the clock, the screen's density and safe area, frame times by frame and two events).
    static constexpr std::uint16_t kFormatVersion = 2;
    static constexpr std::uint16_t kOldestFormatVersion = 1;
    /// Bytes of the head; the events follow.
    static constexpr std::size_t kBytes = 38;

    std::uint16_t formatVersion = kFormatVersion;
    std::uint32_t simulationVersion = 0;
    std::uint64_t seed = 0;
    std::int32_t difficulty = 0;  ///< the game's stored code
    double frameSeconds = 0.0;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    std::uint32_t frames = 0;
    bool operator==(const ReplayHeader&) const = default;
};

/// What the head of a file gave: the header, or why there is none.
struct ReplayHeaderRead {
    std::optional<ReplayHeader> header;
    /// "not a replay (...)", "replay format version 3, ..." or "replay byte N: truncated"; empty
    /// when the header was read.
    std::string error;
};

/// The header at the start of `bytes`: refused when the magic is not "VRPL", the format version
/// is none from kOldestFormatVersion to kFormatVersion, or the bytes end inside the head. Nothing
/// else is checked (the ranges of the fields are the reader's of the whole replay).
ReplayHeaderRead readReplayHeader(std::string_view bytes);

/// The head's kBytes bytes for `header` (its formatVersion is written as given).
std::string writeReplayHeader(const ReplayHeader& header);

}  // namespace volandra
