/*
 * Registers the shared game flags in a caller's table, each with a handler that stores its value
 * in the options struct. Nothing is opened or written while parsing; a GameProgram built later
 * acts on the options.
 */
#include "app/common/ProgramFlags.h"

#include <stdexcept>

#include "cli/FlagValues.h"

namespace volandra::app {

// The handlers capture program by reference and run during the parse, not here.
void addProgramFlags(cli::FlagTable& table, GameProgramOptions& program) {
    table.option("--seed", "N", "seed of the random source (default 1)",
                 [&program](const std::string& value) {
                     program.seed = cli::nonNegativeInteger("--seed", value);
                 });
    table.option("--prefs", "FILE",
                 "preferences file (default: $XDG_DATA_HOME/volandra/prefs.sqlite)",
                 [&program](const std::string& value) { program.prefsPath = value; });
    table.option("--pref", "KEY=VALUE",
                 "write a stored preference before the first scene (repeatable):\n"
                 "an integer, a float when VALUE has a decimal point, else a text",
                 [&program](const std::string& value) {
                     // checkPreference reports a bad assignment as std::invalid_argument, which is
                     // turned into the flag table's own usage error.
                     try {
                         checkPreference(value);
                     } catch (const std::invalid_argument& e) {
                         throw cli::UsageError(e.what());
                     }
                     // Assignments are kept in command-line order and applied in that order, so
                     // when a key is repeated the later one is written last.
                     program.prefWrites.push_back(value);
                 });
    table.option("--settings", "FILE", "settings file (default: the one shipped with the game)",
                 [&program](const std::string& value) { program.settingsPath = value; });
    table.option("--region", "NAME",
                 "the region's English name instead of the locale's (\"Spain\")",
                 [&program](const std::string& value) { program.region = value; });
    table.option("--language", "NAME", "the language's English name instead of the locale's",
                 [&program](const std::string& value) { program.language = value; });
    table.toggle("--quiet", "do not echo log lines on standard error",
                 [&program] { program.echoLog = false; });
}

}  // namespace volandra::app
