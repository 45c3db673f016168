/*
 * Turns a text script into timed input events and feeds them to the game frame by frame. Parsing
 * checks the whole script first and throws at the first bad line, so a run starts with a complete
 * list whose times never go down. Each poll then adds the frame's time to a running clock and
 * applies the events that have come due, from a cursor into that list. Pointer and key events go
 * straight to the input, while clicks, sliders, typing, focus and quit go through callbacks, some
 * of which can hold the script back until the next frame.
 */
#include "engine/input/ScriptedInputSource.h"

#include <cmath>
#include <sstream>

#include "engine/core/Scene.h"

namespace engine {

namespace {

// Does not return, which parse relies on: after a failed check it goes straight on to use the
// values that the check was for.
[[noreturn]] void fail(int line, const std::string& expected, const std::string& text) {
    throw ScriptError("input script line " + std::to_string(line) + ": expected " + expected +
                      ", got \"" + text + "\"");
}

// Takes one whole word and accepts it only if all of it is a number: for "12px" stod stops after 2
// of 4 characters, so the result is false. `value` may have been overwritten even then, so use it
// only on true.
bool readNumber(std::istringstream& in, double& value) {
    std::string word;
    if (!(in >> word))
        return false;
    try {
        std::size_t used = 0;
        value = std::stod(word, &used);
        // "nan" and "inf" parse as numbers but name no time or pixel.
        return used == word.size() && std::isfinite(value);
    } catch (const std::exception&) {
        // stod throws on a word that does not start with a number and on one too large for a
        // double; both count as a malformed line.
        return false;
    }
}

// Consumes a word to find out, so call it last, once a verb's own arguments have been read.
bool atEnd(std::istringstream& in) {
    std::string rest;
    return !(in >> rest);
}

// Shown in error messages only; keep it in step with the table in keyNamed, which decides what is
// accepted.
const std::string kKeyNames =
    "escape, space, return, backspace, leftshift, left, right, up, "
    "down, w, a, s or d";

}  // namespace

// The match is exact and case-sensitive: "w" is a key, "W" is not.
std::optional<Key> ScriptedInputSource::keyNamed(const std::string& name) {
    static const std::pair<const char*, Key> names[] = {
        {"escape", Key::Escape},
        {"space", Key::Space},
        {"return", Key::Return},
        {"backspace", Key::Backspace},
        {"leftshift", Key::LeftShift},
        {"left", Key::Left},
        {"right", Key::Right},
        {"up", Key::Up},
        {"down", Key::Down},
        {"w", Key::W},
        {"a", Key::A},
        {"s", Key::S},
        {"d", Key::D},
    };
    for (const auto& [text, key] : names) {
        if (name == text)
            return key;
    }
    return std::nullopt;
}

std::vector<ScriptEvent> ScriptedInputSource::parse(const std::string& script) {
    std::vector<ScriptEvent> events;
    std::istringstream lines(script);
    std::string text;
    int number = 0;
    const std::string grammar =
        "AT_SECONDS followed by press X Y, move X Y, release, key KEY, keydown KEY, keyup KEY, "
        "secondary down|up, click BUTTON_NAME, focus on|off, slider SLIDER_NAME VALUE, "
        "type TEXT or quit";
    while (std::getline(lines, text)) {
        // Counted before blank lines and comments are skipped, so the numbers in messages match
        // those of a text editor.
        ++number;
        // For scripts with Windows line endings: a carriage return left in place would end up in
        // the text of `type`, and would make an empty line look like an event.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        std::istringstream in(text);
        ScriptEvent event;
        event.line = number;
        if (!readNumber(in, event.seconds) || event.seconds < 0.0)
            fail(number, grammar, text);
        // Events are applied in file order, so an earlier time after a later one could only
        // fire late: it is a mistake in the script, not a time.
        if (!events.empty() && event.seconds < events.back().seconds) {
            // A stream prints 1.5 as "1.5", where std::to_string would give "1.500000".
            std::ostringstream earliest;
            earliest << events.back().seconds;
            fail(number,
                 "a time of at least " + earliest.str() + " s (line " +
                     std::to_string(events.back().line) + "'s)",
                 text);
        }
        std::string verb;
        if (!(in >> verb))
            fail(number, grammar, text);
        if (verb == "press" || verb == "move") {
            double x = 0.0, y = 0.0;
            if (!readNumber(in, x) || !readNumber(in, y) || !atEnd(in)) {
                fail(number, "\"" + verb + " X Y\" with X and Y in pixels", text);
            }
            event.kind = verb == "press" ? ScriptEvent::Kind::Press : ScriptEvent::Kind::Move;
            event.position = Vec2(static_cast<float>(x), static_cast<float>(y));
        } else if (verb == "release") {
            if (!atEnd(in))
                fail(number, "\"release\" alone", text);
            event.kind = ScriptEvent::Kind::Release;
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            std::optional<Key> key;
            // The order matters: the word is read, then looked up, then the rest of the line is
            // checked. Passing all three means `key` holds a value when it is dereferenced below.
            if (!(in >> event.text) || !(key = keyNamed(event.text)) || !atEnd(in))
                fail(number, "\"" + verb + " KEY\" with KEY one of " + kKeyNames, text);
            event.kind = verb == "key"       ? ScriptEvent::Kind::Key
                         : verb == "keydown" ? ScriptEvent::Kind::KeyDown
                                             : ScriptEvent::Kind::KeyUp;
            event.key = *key;
        } else if (verb == "secondary") {
            std::string state;
            if (!(in >> state) || (state != "down" && state != "up") || !atEnd(in))
                fail(number, "\"secondary down\" or \"secondary up\"", text);
            event.kind = ScriptEvent::Kind::Secondary;
            event.on = state == "down";
        } else if (verb == "click") {
            if (!(in >> event.text) || !atEnd(in))
                fail(number, "\"click BUTTON_NAME\"", text);
            event.kind = ScriptEvent::Kind::Click;
        } else if (verb == "slider") {
            double value = 0.0;
            if (!(in >> event.text) || !readNumber(in, value) || !atEnd(in))
                fail(number, "\"slider SLIDER_NAME VALUE\" with VALUE a number", text);
            event.kind = ScriptEvent::Kind::Slider;
            event.value = static_cast<float>(value);
        } else if (verb == "focus") {
            std::string state;
            if (!(in >> state) || (state != "on" && state != "off") || !atEnd(in)) {
                fail(number, "\"focus on\" or \"focus off\"", text);
            }
            event.kind = ScriptEvent::Kind::Focus;
            event.on = state == "on";
        } else if (verb == "type") {
            // The rest of the line after one space, as it is written but for two escapes.
            std::string rest;
            std::getline(in, rest);
            // Reading the verb stops in front of the space, so `rest` still starts with it. "type"
            // with nothing after the space fails here, as does a tab in its place; a second space
            // belongs to the text.
            if (rest.size() < 2 || rest[0] != ' ')
                fail(number, "\"type TEXT\" with some text", text);
            for (std::size_t i = 1; i < rest.size(); ++i) {
                // The character after the backslash is consumed with it, so \\t gives a backslash
                // and a t, not a tab. A backslash before any other character, or at the end of the
                // line, is kept as it is.
                if (rest[i] == '\\' && i + 1 < rest.size() &&
                    (rest[i + 1] == 't' || rest[i + 1] == '\\')) {
                    event.text.push_back(rest[i + 1] == 't' ? '\t' : '\\');
                    ++i;
                } else {
                    event.text.push_back(rest[i]);
                }
            }
            event.kind = ScriptEvent::Kind::Type;
        } else if (verb == "quit") {
            if (!atEnd(in))
                fail(number, "\"quit\" alone", text);
            event.kind = ScriptEvent::Kind::Quit;
        } else {
            fail(number, grammar, text);
        }
        events.push_back(std::move(event));
    }
    return events;
}

// Moving the cursor to the end makes finished() true. A handler that calls this should then return
// true, since false steps the cursor back onto the last event.
void ScriptedInputSource::abandon(const std::string& why) {
    // applyDueEvents counts an event as applied before its handler runs.
    const int line = next_ > 0 && next_ <= events_.size() ? events_[next_ - 1].line : 0;
    failure_ = "input script line " + std::to_string(line) + ": " + why;
    next_ = events_.size();
}

void ScriptedInputSource::poll(Input& input, Scene& scene) {
    // Unscaled time, so the script keeps running when game time is slowed or stopped.
    elapsed_ += scene.time().unscaledDeltaTime;
    // Lifted before new events are applied, so a key tapped on two frames running goes up and then
    // down again on the second.
    for (Key key : tapped_)
        input.releaseKey(key);
    tapped_.clear();
    applyDueEvents(input);
    // Comes last so that the axes reflect this frame's key changes.
    input.setAxesFromKeys();
}

void ScriptedInputSource::applyDueEvents(Input& input) {
    bool pointerChanged = false, secondaryChanged = false;
    // The small margin absorbs rounding in the summed frame times: ten steps of 0.1 add up to just
    // under 1, and an event at 1 would otherwise come a frame late.
    while (next_ < events_.size() && events_[next_].seconds <= elapsed_ + 1e-9) {
        const ScriptEvent& event = events_[next_];
        const bool edge =
            event.kind == ScriptEvent::Kind::Press || event.kind == ScriptEvent::Kind::Release;
        // With a press and a release both at 2.0, the press is applied and the loop stops at the
        // release, which goes first on the next frame. Whatever follows it waits too, which keeps
        // file order.
        if ((edge && pointerChanged) ||
            (event.kind == ScriptEvent::Kind::Secondary && secondaryChanged))
            break;  // the next frame takes it
        // Advanced before the handler runs, because abandon() finds the current line one behind
        // the cursor; a held-back event undoes the step.
        ++next_;
        switch (event.kind) {
            case ScriptEvent::Kind::Press:
                input.pressPointer(event.position);
                pointerChanged = true;
                break;
            case ScriptEvent::Kind::Move:
                input.movePointer(event.position);
                break;
            case ScriptEvent::Kind::Release:
                input.releasePointer();
                pointerChanged = true;
                break;
            case ScriptEvent::Kind::Key:
                input.pressKey(event.key);
                tapped_.insert(event.key);
                break;
            case ScriptEvent::Kind::KeyDown:
                input.pressKey(event.key);
                break;
            case ScriptEvent::Kind::KeyUp:
                input.releaseKey(event.key);
                break;
            case ScriptEvent::Kind::Secondary:
                if (event.on)
                    input.pressSecondary();
                else
                    input.releaseSecondary();
                secondaryChanged = true;
                break;
            case ScriptEvent::Kind::Click:
                // With no handler set, the event counts as applied and is dropped. The clock runs
                // on during a hold: if a click due at 2.0 is accepted at 2.5, a move due at 2.2
                // follows it in that same poll.
                if (onClick && !onClick(event.text)) {
                    --next_;  // held back: it and every later event wait for the next frame
                    return;
                }
                break;
            case ScriptEvent::Kind::Slider:
                if (onSlider && !onSlider(event.text, event.value)) {
                    --next_;
                    return;
                }
                break;
            case ScriptEvent::Kind::Focus:
                if (onFocus)
                    onFocus(event.on);
                break;
            case ScriptEvent::Kind::Type:
                if (onType && !onType(event.text)) {
                    --next_;
                    return;
                }
                break;
            case ScriptEvent::Kind::Quit:
                // The loop does not stop here: later events already due are still applied in this
                // poll.
                if (onQuit)
                    onQuit();
                break;
        }
    }
}

}  // namespace engine
