// Reading input scripts: every kind of line, what is skipped, and malformed lines reported with
// their line number and what was expected there.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/input/ScriptedInputSource.h"

namespace {

using engine::ScriptedInputSource;
using engine::ScriptEvent;

/// An event as one readable word list: "<seconds> <kind> [arguments] @<line>".
std::string describe(const ScriptEvent& event) {
    // Default stream formatting drops trailing zeros and exponents of this size, so a script's
    // "2." reads back as "2" and "1e3" as "1000". The expected lists are written in that
    // normalized form.
    std::ostringstream out;
    out << event.seconds << ' ';
    // The kind decides which fields of the event are read: position for press and move, text for
    // keys, clicks, typing and slider names, on for two-state events, value for sliders. A kind
    // without a case would come out as just its time and line.
    switch (event.kind) {
        case ScriptEvent::Kind::Press:
            out << "press " << event.position.x << ' ' << event.position.y;
            break;
        case ScriptEvent::Kind::Move:
            out << "move " << event.position.x << ' ' << event.position.y;
            break;
        case ScriptEvent::Kind::Release:
            out << "release";
            break;
        case ScriptEvent::Kind::Key:
            out << "key " << event.text;
            break;
        case ScriptEvent::Kind::KeyDown:
            out << "keydown " << event.text;
            break;
        case ScriptEvent::Kind::KeyUp:
            out << "keyup " << event.text;
            break;
        case ScriptEvent::Kind::Secondary:
            // The same flag serves focus below, where it reads as on or off.
            out << "secondary " << (event.on ? "down" : "up");
            break;
        case ScriptEvent::Kind::Click:
            out << "click " << event.text;
            break;
        case ScriptEvent::Kind::Type:
            // Brackets show where the text begins and ends, so lost or added spaces at either end
            // would be noticed.
            out << "type [" << event.text << "]";
            break;
        case ScriptEvent::Kind::Quit:
            out << "quit";
            break;
        case ScriptEvent::Kind::Focus:
            out << "focus " << (event.on ? "on" : "off");
            break;
        case ScriptEvent::Kind::Slider:
            out << "slider " << event.text << ' ' << event.value;
            break;
    }
    out << " @" << event.line;
    return out.str();
}

// Keeps the order in which parse returns the events. A ScriptError is not caught here, so a good
// script that gets rejected fails its test.
std::vector<std::string> parsed(const std::string& script) {
    std::vector<std::string> described;
    for (const auto& event : ScriptedInputSource::parse(script))
        described.push_back(describe(event));
    return described;
}

struct GoodScript {
    const char* name;
    const char* script;
    // One entry per event in the form describe writes, and empty when the script holds no events.
    std::vector<std::string> events;
};

TEST(ScriptParse, WellFormedLines) {
    // Backslashes are read twice here: "\\t" in the source is a backslash and a t in the script,
    // while "\t" in an expected entry is a real tab. An unknown escape such as \x stays as typed.
    // The number after @ counts skipped lines too, so the press after four blank or comment lines
    // is @5.
    const std::vector<GoodScript> cases = {
        {"every kind of event",
         "0 press 540 960\n"
         "0.25 move 600.5 900\n"
         "0.5 release\n"
         "1 key escape\n"
         "1.5 click BotonPlay\n"
         "2 focus off\n"
         "2.5 focus on\n"
         "3 slider SliderMusica 0.25\n",
         {"0 press 540 960 @1", "0.25 move 600.5 900 @2", "0.5 release @3", "1 key escape @4",
          "1.5 click BotonPlay @5", "2 focus off @6", "2.5 focus on @7",
          "3 slider SliderMusica 0.25 @8"}},
        {"blank lines and comments are skipped but counted",
         "# a shot from the middle\n"
         "\n"
         "   \t\n"
         "  # indented comment\n"
         "0.1 press 10 20\n",
         {"0.1 press 10 20 @5"}},
        {"tabs, extra spaces, CRLF endings and no final newline",
         "  0.5\tpress   1   2  \r\n1 release\r\n1.5 click Boton",
         {"0.5 press 1 2 @1", "1 release @2", "1.5 click Boton @3"}},
        {"numbers in other spellings",
         "1e-1 press -5 +7.25\n2. move 0 1e3\n",
         {"0.1 press -5 7.25 @1", "2 move 0 1000 @2"}},
        {"events at the same time keep their order",
         "1 press 0 0\n1 release\n1 click A\n",
         {"1 press 0 0 @1", "1 release @2", "1 click A @3"}},
        {"typed text is the rest of the line, with \\t and \\\\ as escapes",
         "1 type Ana  & ñ\n2 type a\\tb\\\\c\\x\n3 quit\n",
         {"1 type [Ana  & ñ] @1", "2 type [a\tb\\c\\x] @2", "3 quit @3"}},
        {"keys tapped and held, and the secondary button",
         "0 key space\n0 keydown w\n0.5 keyup w\n1 keydown leftshift\n1 secondary down\n"
         "2 secondary up\n",
         {"0 key space @1", "0 keydown w @2", "0.5 keyup w @3", "1 keydown leftshift @4",
          "1 secondary down @5", "2 secondary up @6"}},
        {"an empty script", "", {}},
        {"only comments", "# nothing\n\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole lists catches missing, extra and reordered events as well as wrong ones.
        EXPECT_EQ(parsed(c.script), c.events);
    }
}

// One script that must be rejected, with the place and the hint its error has to give.
struct BadScript {
    const char* name;
    const char* script;
    // Counted from 1, with blank and comment lines included.
    int line;
    /// A piece of the message saying what was expected on that line.
    const char* expected;
};

TEST(ScriptParse, MalformedLineNamesItsNumberAndWhatWasExpected) {
    const std::vector<BadScript> cases = {
        {"no time", "press 1 2\n", 1, "AT_SECONDS"},
        {"a negative time", "-1 press 1 2\n", 1, "AT_SECONDS"},
        {"a time that is not a number", "soon release\n", 1, "AT_SECONDS"},
        {"a time with trailing letters", "1s release\n", 1, "AT_SECONDS"},
        {"nan as a time", "nan release\n", 1, "AT_SECONDS"},
        {"infinity as a time", "inf release\n", 1, "AT_SECONDS"},
        {"a time alone", "0 press 1 1\n2\n", 2, "AT_SECONDS followed by"},
        {"an unknown verb", "0 tap 1 2\n", 1, "press X Y"},
        {"a verb in capitals", "0 PRESS 1 2\n", 1, "press X Y"},
        {"press without coordinates", "0 press\n", 1, "\"press X Y\""},
        {"press with one coordinate", "0 press 12\n", 1, "\"press X Y\""},
        {"press with three coordinates", "0 press 1 2 3\n", 1, "\"press X Y\""},
        {"move with a word for a coordinate", "0 move left 2\n", 1, "\"move X Y\""},
        {"a coordinate that is not finite", "0 move 1 nan\n", 1, "\"move X Y\""},
        {"release with an argument", "0 release 1 2\n", 1, "\"release\" alone"},
        {"a key the game has no use for", "0 key f9\n", 1, "\"key KEY\" with KEY one of"},
        {"a held key in capitals", "0 keydown W\n", 1, "\"keydown KEY\""},
        {"keyup with two keys", "0 keyup w a\n", 1, "\"keyup KEY\""},
        {"the secondary button without a state", "0 secondary\n", 1,
         "\"secondary down\" or \"secondary up\""},
        {"a slider without a value", "0 slider SliderMusica\n", 1, "\"slider SLIDER_NAME VALUE\""},
        {"a slider value that is a word", "0 slider S loud\n", 1, "\"slider SLIDER_NAME VALUE\""},
        {"a slider value that is not finite", "0 slider S inf\n", 1,
         "\"slider SLIDER_NAME VALUE\""},
        {"key without a name", "0 key\n", 1, "\"key KEY\""},
        {"click without a button", "0 click\n", 1, "\"click BUTTON_NAME\""},
        {"click with two words", "0 click Boton Play\n", 1, "\"click BUTTON_NAME\""},
        {"focus with another word", "0 focus yes\n", 1, "\"focus on\" or \"focus off\""},
        {"focus alone", "0 focus\n", 1, "\"focus on\" or \"focus off\""},
        {"type with nothing to type", "0 type\n", 1, "\"type TEXT\""},
        {"quit with an argument", "0 quit now\n", 1, "\"quit\" alone"},
        {"a comment after an event", "0 release # up\n", 1, "\"release\" alone"},
        {"an error after comments and blank lines", "# header\n\n0 press 1 1\n\n0.5 jump\n", 5,
         "press X Y"},
        {"a time earlier than the line before's", "2 press 1 1\n\n1 release\n", 3,
         "at least 2 s (line 1's)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The result is dropped because only the exception matters.
            ScriptedInputSource::parse(c.script);
            // This failure does not leave the test, so the remaining rows still run. An exception
            // of another type is not caught below and would end the loop.
            ADD_FAILURE() << "parsed without an error";
        } catch (const engine::ScriptError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("line " + std::to_string(c.line) + ":"), std::string::npos)
                << message;
            // Only a piece is compared, which leaves the rest of the wording free to change
            // without touching the table.
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

// The table above checks pieces of messages; this test fixes one message in full, so a change to
// its wording has to be made here too. The first line is valid, which shows that the quoted text
// comes from the failing line and not from the start of the script.
TEST(ScriptParse, MessageQuotesTheOffendingLine) {
    try {
        ScriptedInputSource::parse("0 press 1 1\n0.5 press 1\n");
        // Leaves the test at once, as there is no message to compare.
        FAIL() << "parsed without an error";
    } catch (const engine::ScriptError& e) {
        // Compares characters, since what() returns a C string and plain equality would compare
        // pointers. The quoted line comes without its line break.
        EXPECT_STREQ(e.what(),
                     "input script line 2: expected \"press X Y\" with X and Y in pixels, got "
                     "\"0.5 press 1\"");
    }
}

}  // namespace
