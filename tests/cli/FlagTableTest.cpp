/*
 * Feeds argument lists to a FlagTable and checks what its callbacks received, where reading stops
 * and which one-line UsageError a bad list gives. Flags are registered first with a callback each;
 * parse() then calls them in argument order, so anything read before an error or a --help has
 * already taken effect. The usage text and the manual page are compared whole, character for
 * character. The value readers from FlagValues are tested both inside a callback and on their own.
 */
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "cli/FlagTable.h"
#include "cli/FlagValues.h"

namespace volandra::cli {
namespace {

/// A table of two valued flags and a toggle, with what it read.
struct Reading {
    // Starts as a word no case passes, so a flag that was never read differs from "--scene=",
    // which sets an empty string.
    std::string scene = "unset";
    std::vector<std::string> prefs;
    bool bot = false;
    std::vector<std::string> words;
    FlagTable table;

    // The callbacks hold this object's address, so a Reading has to stay where it was built:
    // callbacks copied along with a table would still write to the first object.
    explicit Reading(bool takeWords = false) {
        table.option("--scene", "NAME", "scene to start in",
                     [this](const std::string& value) { scene = value; });
        table.option("--pref", "KEY=VALUE", "a preference (repeatable)",
                     [this](const std::string& value) { prefs.push_back(value); });
        table.toggle("--bot", "the built-in player plays", [this] { bot = true; });
        if (takeWords)
            table.positional([this](const std::string& word) { words.push_back(word); });
    }
};

// Both spellings must reach the callback with the same value. Only the first equals sign splits,
// so "--pref=b=2" yields "b=2". A repeated flag calls its callback again: scene keeps the last
// value because it is assigned, prefs keeps both because they are appended.
TEST(FlagTable, ReadsValuesAfterTheFlagOrAfterAnEqualsSign) {
    struct Case {
        std::vector<std::string> arguments;
        std::string scene;
        std::vector<std::string> prefs;
        bool bot;
    } cases[] = {
        {{}, "unset", {}, false},
        {{"--scene", "Juego"}, "Juego", {}, false},
        {{"--scene=Juego"}, "Juego", {}, false},
        {{"--scene="}, "", {}, false},
        {{"--scene", "--bot"}, "--bot", {}, false},  // a value is taken as it stands
        {{"--pref", "a=1", "--pref=b=2", "--bot"}, "unset", {"a=1", "b=2"}, true},
        {{"--scene", "A", "--scene", "B"}, "B", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Built anew for each case, since values left from the case before would hide a flag that
        // was not read.
        Reading reading;
        EXPECT_FALSE(reading.table.parse(c.arguments).helpAsked);
        EXPECT_EQ(reading.scene, c.scene);
        EXPECT_EQ(reading.prefs, c.prefs);
        EXPECT_EQ(reading.bot, c.bot);
    }
}

// The message names the flag without its value, so "--nope" and "--nope=3" read alike. A single
// dash or a bare "--" gets no special meaning: with no positional reader registered, both are
// refused as unexpected arguments.
TEST(FlagTable, RefusesWhatItCannotReadWithOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--nope"}, "unknown option --nope (see --help)"},
        {{"--nope=3"}, "unknown option --nope (see --help)"},
        {{"--scene"}, "--scene needs a value"},
        {{"--bot=1"}, "--bot takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"Juego"}, "unexpected argument \"Juego\" (see --help)"},
        {{"-x"}, "unexpected argument \"-x\" (see --help)"},
        {{"--"}, "unexpected argument \"--\" (see --help)"},
        {{"--bot", "--scene"}, "--scene needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        Reading reading;
        try {
            reading.table.parse(c.arguments);
            // Reached only when parse() did not throw. It records a failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(FlagTable, ReadersSeeFlagsInOrderAndTheirErrorsStopTheParse) {
    FlagTable table;
    std::vector<std::string> seen;
    // The range check sits inside the callback, so its UsageError has to travel out through
    // parse() to the caller.
    table.option("--n", "N", "a number", [&](const std::string& value) {
        seen.push_back("n " + std::to_string(integer("--n", value, 0, 9)));
    });
    table.toggle("--t", "a toggle", [&] { seen.push_back("t"); });
    table.positional([&](const std::string& word) { seen.push_back("word " + word); });
    // Words and flags are mixed to show one shared order: "admin" is reported between the toggle
    // and "--n=3", not gathered at the end.
    table.parse({"--t", "admin", "--n=3", "list", "--t"});
    EXPECT_EQ(seen, (std::vector<std::string>{"t", "word admin", "n 3", "word list", "t"}));

    seen.clear();
    // The first "--n" is recorded; 10 lies above the maximum of 9, so integer() throws before
    // push_back runs, and the "--t" behind it is never reached.
    EXPECT_THROW(table.parse({"--n", "1", "--n", "10", "--t"}), UsageError);
    EXPECT_EQ(seen, std::vector<std::string>{"n 1"}) << "nothing after the bad value is read";
}

TEST(FlagTable, HelpStopsTheReadingWhereItStands) {
    Reading reading;
    // "--nope" and "Juego" would each be an error here, so returning normally proves that nothing
    // after "--help" was looked at.
    EXPECT_TRUE(reading.table.parse({"--bot", "--help", "--nope", "Juego"}).helpAsked);
    EXPECT_TRUE(reading.bot);
    Reading early;
    // The order decides: an unknown flag in front of "--help" is met first and still throws.
    EXPECT_THROW(early.table.parse({"--nope", "--help"}), UsageError);
}

TEST(FlagTable, UsageListsEveryFlagAlignedWithHelpLast) {
    FlagTable table;
    table.option("--scene", "NAME", "scene to start in", [](const std::string&) {});
    table.toggle("--bot", "the built-in player plays;\nit never tires", [] {});
    table.option("--request-deadline", "SECONDS", "too wide for the column,\nso below it",
                 [](const std::string&) {});
    // Help text starts at column 16: two spaces, the 12 characters of "--scene NAME", two more
    // spaces. "--request-deadline SECONDS" has 26 characters, so its text begins on the next line
    // at that same column, as continuation lines do. The table adds --help and --manual itself,
    // after the registered flags.
    EXPECT_EQ(table.usage(),
              "  --scene NAME  scene to start in\n"
              "  --bot         the built-in player plays;\n"
              "                it never tires\n"
              "  --request-deadline SECONDS\n"
              "                too wide for the column,\n"
              "                so below it\n"
              "  --help        show this text\n"
              "  --manual      write this text as a manual page (roff)\n");
}

TEST(FlagTable, ManualStopsTheReadingAsHelpDoes) {
    Reading reading;
    const FlagTable::Result read = reading.table.parse({"--bot", "--manual", "--nope"});
    EXPECT_TRUE(read.manualAsked);
    // The two results are kept apart, so a caller can tell which text to print.
    EXPECT_FALSE(read.helpAsked);
    EXPECT_TRUE(reading.bot);
    EXPECT_THROW(reading.table.parse({"--manual=1"}), UsageError);
}

TEST(FlagTable, ManualPageHoldsEveryFlagWithRoffEscaped) {
    FlagTable table;
    // The second line begins with a dot, which roff would take for a request at the start of a
    // line. The page joins it to the line before and still puts "\&" in front of the dot.
    table.option("--scene", "NAME", "scene to start in;\n.a line that looks like a request",
                 [](const std::string&) {});
    // Indented lines keep their own line through ".br", while the unindented last line is joined
    // to the one before with a space. The single backslash in the text must come out as "\e", or
    // roff would read it as the start of an escape.
    table.toggle("--bot", "lines:\n  AT press X | quit\n  AT key KEY\nback\\slash", [] {});
    const std::string page =
        table.manualPage({"volandra-x", 6, "a test program",
                          "volandra-x [options]\nvolandra-x admin", "One.\n\nTwo."});
    // Dashes in names and flags become "\-", but the title line is only put in capitals. Each
    // synopsis line follows a ".br", and the blank line in the description starts a new ".PP"
    // paragraph.
    EXPECT_EQ(page,
              ".TH VOLANDRA-X 6\n"
              ".SH NAME\n"
              "volandra\\-x \\- a test program\n"
              ".SH SYNOPSIS\n"
              ".br\nvolandra\\-x [options]\n"
              ".br\nvolandra\\-x admin\n"
              ".SH DESCRIPTION\n"
              ".PP\nOne.\n"
              ".PP\nTwo.\n"
              ".SH OPTIONS\n"
              ".TP\n\\fB\\-\\-scene\\fR \\fINAME\\fR\n"
              "scene to start in; \\&.a line that looks like a request\n"
              ".TP\n\\fB\\-\\-bot\\fR\n"
              "lines:\n.br\nAT press X | quit\n.br\nAT key KEY back\\eslash\n"
              ".TP\n\\fB\\-\\-help\\fR\nshow this text\n"
              ".TP\n\\fB\\-\\-manual\\fR\nwrite this text as a manual page (roff)\n");
}

TEST(FlagValues, NumbersSizesAndSeedsInRangeOrAOneLineError) {
    EXPECT_DOUBLE_EQ(number("--dt", "0.25", 1e-6, 10), 0.25);
    // The upper bound itself is accepted.
    EXPECT_DOUBLE_EQ(number("--dt", "10", 1e-6, 10), 10.0);
    EXPECT_EQ(integer("--frames", "0", 0, 5), 0);
    // The largest unsigned 64-bit value, which a reader going through a signed integer or a double
    // could not return exactly.
    EXPECT_EQ(nonNegativeInteger("--seed", "18446744073709551615"), 18446744073709551615ULL);
    EXPECT_EQ(pixelSize("--size", "540x960"), (std::pair<int, int>{540, 960}));

    // Each case wraps its call in a function so that it throws inside the try below, not while the
    // table is being built. "nan" is listed because comparisons with it are false, so a plain
    // below-or-above test would let it through. "99999x10" passes no maximum, which shows that
    // pixelSize() has a limit of its own.
    struct Case {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[] { number("--dt", "0", 1e-6, 10); }, "--dt needs a number from"},
        {[] { number("--dt", "fast", 1e-6, 10); }, "got \"fast\""},
        {[] { number("--dt", "nan", 0, 10); }, "--dt needs a number"},
        {[] { number("--dt", "1x", 0, 10); }, "--dt needs a number"},
        {[] { integer("--frames", "2.5", 0, 9); }, "--frames needs a whole number"},
        {[] { integer("--frames", "-1", 0, 9); }, "--frames needs a whole number"},
        {[] { nonNegativeInteger("--seed", "-3"); }, "--seed needs a non-negative whole number"},
        {[] { nonNegativeInteger("--seed", "99999999999999999999"); }, "--seed needs a"},
        {[] { pixelSize("--size", "540"); }, "--size needs WIDTHxHEIGHT"},
        {[] { pixelSize("--size", "0x10"); }, "--size sizes go from 1"},
        {[] { pixelSize("--size", "540x8193", 8192); }, "--size sizes go from 1 to 8192 pixels"},
        {[] { pixelSize("--screen", "99999x10"); }, "--screen sizes go from 1"},
        {[] { pixelSize("--screen", "x10"); }, "--screen needs WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.read();
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            // Only a fragment is looked for, because the full message also holds the range or the
            // refused text.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace volandra::cli
