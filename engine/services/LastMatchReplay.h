#pragma once
// The replay of the last match played to its end (docs/REPLAY.md), kept by the program that
// recorded it for the game to send with its score. The program keeps one when a match ends and
// forgets it when the next one begins, so a replay never stands for another match than the one
// just over; the game reads it and never writes it.

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct MatchReplay {
    /// The replay's bytes, as a verifier reads them.
    std::string bytes;
    /// The score the game gave the match it holds.
    std::int32_t score = 0;
};

class LastMatchReplay {
  public:
    void keep(MatchReplay replay) { last_ = std::move(replay); }
    void forget() { last_.reset(); }
    const std::optional<MatchReplay>& last() const { return last_; }

  private:
    std::optional<MatchReplay> last_;
};

}  // namespace engine
