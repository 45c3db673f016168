#pragma once
// Records every match a window or a page plays, so that any of them can be played again by
// volandra-verify and sent to a score server that verifies: from the frame that loads the match
// scene to the frame after the game-over screen has loaded, where the verifier stops too. At
// the match's start the scene's random source takes a seed of its own (drawn from it; the
// program's seed when the match is the program's first frame), which the replay holds, and the
// clock, the screen and the input as they stand are the replay's start. When the match is over
// the replay is kept for the game's game-over screen (LastMatchReplay), written to a file of
// the player's when there is one, and its result line logged as the verifier prints it. A match
// left before its end keeps nothing, and the next match's start forgets the last one's replay.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class InputSource;
class ReplayRecorder;
}  // namespace engine

namespace volandra::app {

class GameProgram;

class MatchRecorder {
  public:
    /// Records the input the scene's input has as its source now; every frame's time is a
    /// whole number of `frameStep` seconds. `savePath`, when not empty, is where each kept
    /// replay is written.
    MatchRecorder(GameProgram& program, double frameStep, std::string savePath);
    ~MatchRecorder();
    MatchRecorder(const MatchRecorder&) = delete;
    MatchRecorder& operator=(const MatchRecorder&) = delete;

    /// Before each frame: begins a recording when this frame loads the match.
    void beforeFrame();
    /// After each frame: keeps the replay on the frame after the match is over, or drops it
    /// when the match was left.
    void afterFrame();

  private:
    void begin();
    void keep();

    GameProgram& program_;
    double frameStep_;
    std::string savePath_;
    std::shared_ptr<engine::ReplayRecorder> recorder_;
    bool matchOverSeen_ = false;
};

}  // namespace volandra::app
