#pragma once
// An input script played in a game program's scene (--input of both programs): the script read
// from its file, and a source whose clicks work the scene's buttons.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/ScriptedInputSource.h"

namespace engine {
class Scene;
}

namespace volandra::app {

/// The most an input script may hold: room for hours of a move every frame at 60 a second.
constexpr std::uint64_t kMaxInputScriptBytes = 16 * 1024 * 1024;

/// The events of the input script at `path`; throws std::runtime_error with one line naming the
/// file when it cannot be used (missing, not a regular file, larger than kMaxInputScriptBytes,
/// unreadable) or a line is malformed (with its number).
std::vector<engine::ScriptEvent> readInputScript(const std::string& path);

/// A source playing `script` in `scene`: a click works the active button of that name (a
/// warning when it is not interactable or lies under a modal control, such as an advert, that
/// holds the input), a slider line sets the active slider of that name
/// (clamped, as a drag would; its listeners hear of it). A click or a slider line that meets no
/// active button or slider of its name abandons the script there (the source's failure() names
/// the line) and asks the scene to quit: the programs then exit with status 2. Buttons get
/// their listeners in start(), which a frame runs after its input, so a click on the frame a scene
/// or a button appears waits one frame for them. Focus lines set the application's focus.
std::shared_ptr<engine::ScriptedInputSource> scriptedPlay(std::vector<engine::ScriptEvent> script,
                                                          engine::Scene& scene);

/// The built-in player `bot` plays the match; from the frame `matchOver` first holds on, the
/// input script plays instead (its times counted from that frame), on the game-over screen.
std::shared_ptr<engine::InputSource> botThenScript(
    std::shared_ptr<engine::InputSource> bot, std::shared_ptr<engine::ScriptedInputSource> script,
    std::function<bool(engine::Scene&)> matchOver);

}  // namespace volandra::app
