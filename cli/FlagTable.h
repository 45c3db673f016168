#pragma once
// The flags a program takes, in one table that both reads the command line and writes the
// options part of its --help text, so the two cannot drift apart. Shared by the game's programs
// and the score server, and so free of the engine.
//
// A flag is `--name VALUE` or `--name=VALUE` when it takes a value, `--name` when it is a
// toggle. Flags are read in the order given, each one's reader called as it is met; a reader
// checks its value and throws UsageError with the line to print. Words that are not flags go
// to the positional handler, which by default refuses them. `--help` and `--manual` are in every
// table: reading stops there and reports which was asked for. `--manual` writes the same table as
// a manual page, so that the packages' man pages are made from the flags the program reads.

#include <functional>
#include <string>
#include <vector>

#include "cli/UsageError.h"

namespace volandra::cli {

class FlagTable {
  public:
    using ValueReader = std::function<void(const std::string& value)>;
    using ToggleReader = std::function<void()>;

    struct Flag {
        std::string name;         ///< "--scene"
        std::string valueName;    ///< "NAME" in the help text; empty for a toggle
        std::string help;         ///< one line, or several separated by '\n'
        ValueReader readValue;    ///< set for a flag with a value
        ToggleReader readToggle;  ///< set for a toggle
    };

    struct Result {
        bool helpAsked = false;
        bool manualAsked = false;  ///< --manual: write manualPage() instead of running
    };

    /// What a manual page says beside the flags.
    struct ManualText {
        std::string program;      ///< "volandra-headless"
        int section = 1;          ///< 1 for a command, 6 for a game
        std::string summary;      ///< the NAME line's words after the dash
        std::string synopsis;     ///< one usage form a line, each starting with the program
        std::string description;  ///< paragraphs separated by a blank line
    };

    /// Adds a flag that takes a value; `valueName` names it in the help text ("FILE").
    FlagTable& option(std::string name, std::string valueName, std::string help, ValueReader read);
    /// Adds a flag that takes no value.
    FlagTable& toggle(std::string name, std::string help, ToggleReader read);
    /// Where words that are not flags go, in their order among the flags. The default throws
    /// `unexpected argument "WORD" (see --help)`.
    FlagTable& positional(ValueReader read);

    /// Reads the arguments after the program's name. Throws UsageError on an unknown flag, a
    /// missing value, a value given to a toggle, or whatever a reader throws.
    Result parse(const std::vector<std::string>& arguments) const;
    Result parse(int argc, char** argv) const;

    /// The flags, one a line (continuation lines aligned under the first), `--help` and
    /// `--manual` last.
    std::string usage() const;

    /// The program's manual page in roff (man(7)): NAME, SYNOPSIS, DESCRIPTION and OPTIONS,
    /// one tagged paragraph a flag with its help's lines joined.
    std::string manualPage(const ManualText& text) const;

    const std::vector<Flag>& flags() const { return flags_; }

  private:
    const Flag* find(const std::string& name) const;

    std::vector<Flag> flags_;
    ValueReader positional_;
};

}  // namespace volandra::cli
