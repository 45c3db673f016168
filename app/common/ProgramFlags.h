#pragma once
// The flags that both game programs take for the game itself (seed, preferences, settings,
// quiet), read the same way, so that a bad value stops either program at once with its one line
// and exit status 2.

#include <string>

#include "app/common/CommandLine.h"
#include "app/common/GameProgram.h"

namespace volandra::app {

/// Reads `flag` (and its value) into `program` when it is one of --seed, --prefs, --pref,
/// --settings, --region, --language or --quiet; false for any other flag. A --pref assignment is
/// checked here, before anything is written. Throws CommandLineError on a bad value.
bool readProgramFlag(CommandLine& line, const std::string& flag, GameProgramOptions& program);

}  // namespace volandra::app
