#pragma once
// Input from a script, one event a line:
//   AT_SECONDS press X Y | move X Y | release | key KEY | keydown KEY | keyup KEY |
//   secondary down|up | click BUTTON_NAME | focus on|off | slider SLIDER_NAME VALUE |
//   type TEXT | quit
// `key` taps KEY (down on that frame, up on the next); `keydown` holds it until `keyup`. KEY is
// one of escape, space, return, backspace, leftshift, left, right, up, down, w, a, s, d; the
// held arrows and W/A/S/D give the "Horizontal" and "Vertical" axes as the window's keys do.
// `secondary` presses or lifts the secondary (right) mouse button; pointer moves while it is
// held turn the "Mouse X" and "Mouse Y" axes as the mouse does.
// `type` types the rest of the line (after one space; \t is a tab, \\ a backslash) into the
// scene's text field; `quit` ends the run.
// AT_SECONDS is real time since the run began (the sum of frame times given), never less than the
// line before's; X and Y are pixels from the bottom left of the screen. Blank lines and lines
// starting with '#' are skipped. Events are applied on the first frame whose time has reached
// theirs, in file order; a press and a release never fall in the same frame, so every press is
// seen down and then up.

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

struct ScriptEvent {
    enum class Kind {
        Press,
        Move,
        Release,
        Key,
        KeyDown,
        KeyUp,
        Secondary,
        Click,
        Focus,
        Slider,
        Type,
        Quit
    };
    double seconds = 0.0;
    Kind kind = Kind::Press;
    Vec2 position{0.0f};
    std::string text;       // key name, button or slider name, typed text
    Key key = Key::Escape;  // key, keydown, keyup
    bool on = true;         // focus; secondary down
    float value = 0.0f;     // slider
    int line = 0;
};

/// A script that does not parse: the message names the line and what was expected there.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScriptedInputSource : public InputSource {
  public:
    /// Parses `script`; throws ScriptError at the first malformed line.
    static std::vector<ScriptEvent> parse(const std::string& script);

    explicit ScriptedInputSource(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

    /// Called for `click NAME`: the program finds the button and clicks it, and returns true.
    /// Returning false holds the click, and every event after it, back to the next frame (when
    /// the scene's components have not had their start yet, say); it is then offered again.
    std::function<bool(const std::string& buttonName)> onClick;
    /// Called for `slider NAME VALUE`, like onClick: false holds it back to the next frame.
    std::function<bool(const std::string& sliderName, float value)> onSlider;
    /// Called for `focus on|off`.
    std::function<void(bool hasFocus)> onFocus;
    /// Called for `type TEXT`; returning false holds it back to the next frame, as onClick.
    std::function<bool(const std::string& text)> onType;
    /// Called for `quit`.
    std::function<void()> onQuit;

    void poll(Input& input, Scene& scene) override;
    bool finished() const { return next_ >= events_.size(); }

    /// Ends the script at the event being applied, for a handler above that finds it cannot be
    /// carried out (a click that meets no button): no later event is applied, and failure() is
    /// "input script line N: " and `why`. Outside a handler it names the last event applied.
    void abandon(const std::string& why);
    /// Why the script was abandoned, or "" while it was not.
    const std::string& failure() const { return failure_; }

    /// The key a script calls `name` ("escape", "w", ...), if any.
    static std::optional<Key> keyNamed(const std::string& name);

  private:
    /// Applies the events whose time has come, in order, up to one held back.
    void applyDueEvents(Input& input);

    std::vector<ScriptEvent> events_;
    /// Keys tapped by `key` on the last frame: they go up on this one.
    std::set<Key> tapped_;
    std::size_t next_ = 0;
    double elapsed_ = 0.0;
    std::string failure_;
};

}  // namespace engine
